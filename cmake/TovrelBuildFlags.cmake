# tovrel_build_flags: the warnings, -Werror and the sanitizers of this
# project's own targets. Every target of the tree links it PRIVATE; nothing
# is set directory-wide, so that a host that adds the tree with
# add_subdirectory keeps its own flags, and the project's flags never reach
# the host's targets.
#
# The library links it as $<BUILD_INTERFACE:...>: the installed package does
# not carry it. A static library's private links still reach the programs
# that link it, so a sanitizer build's runtime is linked into every program
# of the build, the host's included.
add_library(tovrel_build_flags INTERFACE)

# -Wshadow: a local or parameter that hides a member or an outer name;
# -Wconversion: an implicit conversion that can change a value (sizes into
# ints, ints into characters). clang counts signedness changes as such
# conversions too; GCC asks for them separately, and neither build does.
target_compile_options(tovrel_build_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(tovrel_build_flags INTERFACE -Wno-sign-conversion)
endif()
if(NOT WIN32)
  # Not for the Windows build: the system's COM interfaces have no virtual
  # destructor, as the COM binary layout fixes their tables; their objects
  # end through Release, never through a delete of an interface pointer.
  target_compile_options(tovrel_build_flags INTERFACE -Wnon-virtual-dtor)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Checks the lock annotations where the sources carry them.
  target_compile_options(tovrel_build_flags INTERFACE -Wthread-safety)
endif()
if(TOVREL_WERROR)
  target_compile_options(tovrel_build_flags INTERFACE -Werror)
endif()

if(TOVREL_SANITIZE)
  target_compile_options(tovrel_build_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tovrel_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TOVREL_TSAN)
  target_compile_options(tovrel_build_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tovrel_build_flags INTERFACE -fsanitize=thread)
endif()
if(TOVREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOVREL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Every target is instrumented for coverage; only the fuzz targets link
  # libFuzzer's main (tests/fuzz).
  target_compile_options(tovrel_build_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(tovrel_build_flags INTERFACE -fsanitize=address,undefined)
endif()
