# Windows on x86-64, cross-built with Debian's MinGW-w64 compiler in its
# POSIX-threads flavour (std::thread needs it). Test programs run under Wine
# through cmake/run-under-wine.sh, so that CTest starts them unchanged.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUARN_CROSS_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUARN_CROSS_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUARN_CROSS_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUARN_CROSS_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUARN_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../run-under-wine.sh)
