// Stands in for the end-to-end tests where libvterm is not installed, so
// that the test run says they were skipped and what to install.

#include <gtest/gtest.h>

TEST(EndToEnd, NeedsLibvterm) {
  GTEST_SKIP() << "the end-to-end tests need libvterm: install libvterm-dev";
}
