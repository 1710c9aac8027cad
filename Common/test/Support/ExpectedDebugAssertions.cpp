#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/System/TavrinDebugAssert.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tavrin {
namespace test {
namespace {

std::atomic<int> declarations{0};
std::atomic<size_t> expectedFailures{0};

void OnDebugAssertion(const std::string& text) {
    if (declarations.load() > 0) {
        ++expectedFailures;
        return;
    }
    ADD_FAILURE() << "Debug assertion failed: " << text;
}

}  // namespace

ExpectedDebugAssertions::ExpectedDebugAssertions() : countAtStart_(expectedFailures.load()) {
    ++declarations;
}

ExpectedDebugAssertions::~ExpectedDebugAssertions() {
    --declarations;
}

size_t ExpectedDebugAssertions::Count() const {
    return expectedFailures.load() - countAtStart_;
}

void ExpectedDebugAssertions::FailTestsOnDebugAssertions() {
    system::TavrinDebugAssert::failureObserver.store(&OnDebugAssertion);
}

}  // namespace test
}  // namespace tavrin
