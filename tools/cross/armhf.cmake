# Cross build for Debian's armhf (32-bit ARM, hard float), run under qemu-arm:
#   cmake -S . -B build-armhf --toolchain tools/cross/armhf.cmake ...
# tools/cross/test builds and tests with it.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KOCKA_CROSS_TRIPLET arm-linux-gnueabihf)
set(KOCKA_CROSS_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
