# What `cmake --install` puts into a prefix, so that other projects build on
# the component:
#
#   lib/libtovrel.a                          the component (target Tovrel::tovrel)
#   include/tovrel/tovrel.h                  the plain C++ interface (target Tovrel::tovrel)
#   include/tovrel/text.h                    helpers a host needs around a run
#   include/tovrel/component/, platform/     the COM-shaped facade, for hosts that want it
#   bin/tovrel                               the command-line tool
#   share/tovrel/definitions/*.xml           the bundled definitions
#   lib/cmake/Tovrel/TovrelConfig*.cmake     find_package(Tovrel)
#   lib/cmake/Tovrel/TovrelTargets*.cmake
#   lib/pkgconfig/tovrel.pc                  pkg-config --cflags --libs tovrel
#
# The library is installed static. Its interface is C++ with standard-library
# types in it (the text helpers take and return std::u16string), so a shared
# library would bind every host to this compiler's C++ ABI and to a soname we
# would have to keep; linked statically, the host carries its own copy and
# nothing of it is shared. It is compiled as the rest of the build is: a host
# that links it into a shared object of its own configures with
# -DCMAKE_POSITION_INDEPENDENT_CODE=ON (position-independent code costs the
# validation of the largest file about 8% and the code page conversion 10-40%).
#
# The in-tree targets keep their names: the tool, the tests and the benchmarks
# link tovrel_core (or its alias Tovrel::tovrel).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TOVREL_PACKAGE_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/package)
set(TOVREL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tovrel)
set(TOVREL_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# The tool looks for its bundled definitions in <its folder>/../share/tovrel/
# definitions, which is here with the usual bin and share.
set(TOVREL_INSTALL_DEFINITIONSDIR ${CMAKE_INSTALL_DATADIR}/tovrel/definitions)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "The installed tovrel tool finds its definitions only in "
    "<bindir>/../share/tovrel/definitions; with CMAKE_INSTALL_BINDIR "
    "${CMAKE_INSTALL_BINDIR} and CMAKE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR} "
    "it needs --definitions ${CMAKE_INSTALL_PREFIX}/${TOVREL_INSTALL_DEFINITIONSDIR}.")
endif()

# The public headers: the plain interface and the atomic writer, which include
# none of the others;
# and, for a host that opts in by including them, the facade and what a
# caller needs to drive it (the
# COM-shaped types, the callback interface, BSTR, VARIANT and SAFEARRAY, the
# task allocator, the holder of a COM reference, the text conversions of the
# caller's side, the wait for the worker threads). Every header these include must be in the list too: the
# package test compiles a consumer against the installed tree alone.
set(TOVREL_PUBLIC_HEADERS
  tovrel.h
  atomic_write.h
  text.h
  component/Converter.h
  component/CDICsvConvXML.h
  component/WorkerCount.h
  platform/BindStatusCallback.h
  platform/Bstr.h
  platform/CodePage932.h
  platform/ComRef.h
  platform/ComNamespace.h
  platform/ComRuntime.h
  platform/ComTypes.h
  platform/DispatchImpl.h
  platform/SafeArray.h
  platform/Unknown.h
  platform/UnknownImpl.h
  platform/Utf8.h
  platform/Variant.h
)
list(TRANSFORM TOVREL_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/include/tovrel/)
target_sources(tovrel_core PUBLIC
  FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/include FILES ${TOVREL_PUBLIC_HEADERS})

set_target_properties(tovrel_core PROPERTIES
  OUTPUT_NAME tovrel
  EXPORT_NAME tovrel)
# The plain interface and the facade's headers need C++17; the library
# itself is built as C++20 (CMAKE_CXX_STANDARD), which consumers do not need.
target_compile_features(tovrel_core PUBLIC cxx_std_17)
add_library(Tovrel::tovrel ALIAS tovrel_core)

install(TARGETS tovrel_core EXPORT TovrelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET tovrel)
  install(TARGETS tovrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/definitions/
  DESTINATION ${TOVREL_INSTALL_DEFINITIONSDIR}
  FILES_MATCHING PATTERN "*.xml")

install(EXPORT TovrelTargets
  NAMESPACE Tovrel::
  FILE TovrelTargets.cmake
  DESTINATION ${TOVREL_INSTALL_CMAKEDIR})
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/TovrelConfig.cmake.in
  ${TOVREL_PACKAGE_BINARY_DIR}/TovrelConfig.cmake
  INSTALL_DESTINATION ${TOVREL_INSTALL_CMAKEDIR}
  PATH_VARS TOVREL_INSTALL_DEFINITIONSDIR)
write_basic_package_version_file(
  ${TOVREL_PACKAGE_BINARY_DIR}/TovrelConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${TOVREL_PACKAGE_BINARY_DIR}/TovrelConfig.cmake
  ${TOVREL_PACKAGE_BINARY_DIR}/TovrelConfigVersion.cmake
  DESTINATION ${TOVREL_INSTALL_CMAKEDIR})

# tovrel.pc finds the prefix from its own place, so that the tree works
# wherever `cmake --install --prefix` put it (or it was moved to later).
function(tovrel_pc_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${TOVREL_INSTALL_PKGCONFIGDIR}")
  set(TOVREL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH TOVREL_PC_PREFIX "/${TOVREL_INSTALL_PKGCONFIGDIR}" "/")
  string(REGEX REPLACE "/$" "" TOVREL_PC_PREFIX "\${pcfiledir}/${TOVREL_PC_PREFIX}")
endif()
tovrel_pc_path(TOVREL_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
tovrel_pc_path(TOVREL_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
tovrel_pc_path(TOVREL_PC_DEFINITIONSDIR ${TOVREL_INSTALL_DEFINITIONSDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/tovrel.pc.in ${TOVREL_PACKAGE_BINARY_DIR}/tovrel.pc @ONLY)
install(FILES ${TOVREL_PACKAGE_BINARY_DIR}/tovrel.pc DESTINATION ${TOVREL_INSTALL_PKGCONFIGDIR})
