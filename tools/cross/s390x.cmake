# Cross build for Debian's s390x (64-bit, big-endian), run under qemu-s390x:
#   cmake -S . -B build-s390x --toolchain tools/cross/s390x.cmake ...
# tools/cross/test builds and tests with it.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KOCKA_CROSS_TRIPLET s390x-linux-gnu)
set(KOCKA_CROSS_QEMU_NAME qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
