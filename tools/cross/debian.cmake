# What the cross toolchains share: Debian's cross compiler for the target
# that the including file names (KOCKA_CROSS_TRIPLET), its C library in
# /usr/<triplet>, and qemu-user to run what the build makes there, so that
# the test discovery and ctest run the tests under it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KOCKA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KOCKA_CROSS_TRIPLET}-g++)

set(KOCKA_CROSS_SYSROOT /usr/${KOCKA_CROSS_TRIPLET})
# Libraries, headers and packages of the target only, never the machine's
# own; programs (qemu, pkg-config) of the machine.
list(APPEND CMAKE_FIND_ROOT_PATH ${KOCKA_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks among the target's libraries, where Debian's cross
# packages put theirs, never at the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${KOCKA_CROSS_SYSROOT}/lib/pkgconfig:/usr/lib/${KOCKA_CROSS_TRIPLET}/pkgconfig")

# qemu-user's name, or qemu-user-static's.
find_program(KOCKA_CROSS_QEMU NAMES ${KOCKA_CROSS_QEMU_NAME} ${KOCKA_CROSS_QEMU_NAME}-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KOCKA_CROSS_QEMU} -L ${KOCKA_CROSS_SYSROOT})
