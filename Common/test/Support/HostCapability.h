#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tavrin {
namespace test {

// Continuous integration sets the environment variable CI; its hosts must offer every capability the
// tests need (network namespaces, a multicast interface, the right to capture packets ...).
inline bool RunsInContinuousIntegration() {
    return std::getenv("CI") != nullptr;
}

}  // namespace test
}  // namespace tavrin

// For a test that this host cannot run (in the test's body, like GTEST_SKIP): skips it with the reason,
// but fails it in continuous integration, where a missing capability would otherwise hide the test for good.
#define TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY(reason)                                                          \
    do {                                                                                                     \
        const std::string tavrinSkipReason_ = (reason);                                                      \
        if (::tavrin::test::RunsInContinuousIntegration()) {                                                 \
            GTEST_FAIL() << "CI is set, so the host must allow what this test needs: " << tavrinSkipReason_; \
        }                                                                                                    \
        GTEST_SKIP() << tavrinSkipReason_;                                                                   \
    } while (false)
