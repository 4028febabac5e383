# TOVREL_COMMIT: the commit the tool is built from, as git describes it when
# the build is configured; "unknown" outside a git checkout.
execute_process(
  COMMAND git describe --always --dirty
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE TOVREL_COMMIT
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE TOVREL_COMMIT_RESULT)
if(NOT TOVREL_COMMIT_RESULT EQUAL 0 OR TOVREL_COMMIT STREQUAL "")
  set(TOVREL_COMMIT "unknown")
endif()
