# Cross compilation for Windows with Debian's mingw-w64 toolchain, the -posix
# thread variant (std::thread and std::mutex need it). Included by the two
# toolchain files, which set TOVREL_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TOVREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVREL_MINGW_TRIPLE}-windres)
set(TOVREL_WIDL ${TOVREL_MINGW_TRIPLE}-widl)

set(CMAKE_FIND_ROOT_PATH /usr/${TOVREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
