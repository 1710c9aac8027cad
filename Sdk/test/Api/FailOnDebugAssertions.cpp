#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

namespace {

// A failed log-only check fails the running test unless the test declared it expected.
class FailOnDebugAssertions : public ::testing::Environment {
public:
    void SetUp() override { tavrin::test::ExpectedDebugAssertions::FailTestsOnDebugAssertions(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FailOnDebugAssertions());

}  // namespace
