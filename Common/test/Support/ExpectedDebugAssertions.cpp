/*
 * Routes each failed debug assertion either to a running count or to a test failure, depending on
 * whether a declaration is held. The count and the texts are process-wide and only grow; a
 * declaration notes the count at its start and reports what came after it, so nested declarations
 * both see the same failure.
 */
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/System/TavrinDebugAssert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace tavrin {
namespace test {
namespace {

std::atomic<int> declarations{0};
std::atomic<size_t> expectedFailures{0};
std::mutex textsMutex;
// The text of each expected failure, in the order counted.
std::vector<std::string> texts;

void OnDebugAssertion(const std::string& text) {
    if (declarations.load() > 0) {
        std::lock_guard<std::mutex> lock(textsMutex);
        // The text goes in before the count rises, so a count noted as countAtStart_ is also a
        // valid start index into texts.
        texts.push_back(text);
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

size_t ExpectedDebugAssertions::CountContaining(const std::string& text) const {
    std::lock_guard<std::mutex> lock(textsMutex);
    size_t count = 0;
    for (size_t index = countAtStart_; index < texts.size(); ++index) {
        count += texts[index].find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

void ExpectedDebugAssertions::FailTestsOnDebugAssertions() {
    system::TavrinDebugAssert::failureObserver.store(&OnDebugAssertion);
}

}  // namespace test
}  // namespace tavrin
