# Linux on IBM Z (s390x, big-endian), cross-built with Debian's cross
# compiler. Test programs run under qemu-user with the target's C library
# from Debian's cross packages, so that CTest starts them unchanged.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(QUARN_CROSS_PREFIX s390x-linux-gnu)
set(CMAKE_C_COMPILER ${QUARN_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${QUARN_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QUARN_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QUARN_QEMU qemu-s390x REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARN_QEMU} -L /usr/${QUARN_CROSS_PREFIX})
