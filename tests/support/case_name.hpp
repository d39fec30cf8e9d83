#pragma once
// Names a table's case after its name field, for the test's name:
// INSTANTIATE_TEST_SUITE_P(Group, Test, ::testing::ValuesIn(kCases), CaseName{}).

#include <gtest/gtest.h>

#include <string>

namespace kocka::testing {

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace kocka::testing
