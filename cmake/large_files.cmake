# 64-bit file offsets, inode numbers and times on every target, for the game
# and everything built with it. Without them a 32-bit build lists directories
# and reads file status through the 32-bit calls, which fail with EOVERFLOW
# where the file system hands out inode numbers or directory offsets wider
# than 32 bits (a 32-bit program on a 64-bit kernel, XFS with inode64, btrfs)
# and for a file dated after 2038.
#
# glibc knows _FILE_OFFSET_BITS, and _TIME_BITS from 2.34 on, the latter only
# together with the former; a C library whose types have 64 bits anyway
# ignores both. Each is defined only where the library, given it, has the
# 64-bit types, so that a configure with any other C library goes on without.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_QUIET ON)
set(CMAKE_REQUIRED_DEFINITIONS -D_FILE_OFFSET_BITS=64)
check_cxx_source_compiles([[
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8);
int main() { return 0; }
]] KOCKA_HAVE_LARGE_FILES)
if(KOCKA_HAVE_LARGE_FILES)
  list(APPEND CMAKE_REQUIRED_DEFINITIONS -D_TIME_BITS=64)
  check_cxx_source_compiles([[
#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>
static_assert(sizeof(time_t) == 8);
int main() { return 0; }
]] KOCKA_HAVE_TIME64)
endif()
cmake_pop_check_state()

if(KOCKA_HAVE_LARGE_FILES)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
else()
  message(STATUS "No 64-bit off_t and ino_t: directories on large file systems may not be listed")
endif()
if(KOCKA_HAVE_TIME64)
  add_compile_definitions(_TIME_BITS=64)
else()
  message(STATUS "No 64-bit time_t: a file dated after 2038 cannot be examined")
endif()
