#pragma once

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <cstddef>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// The log-only checks a test provokes on purpose: declared expected, and captured unthrottled so the test
// can check their texts.
class ExpectedWarnings {
public:
    bool Contains(const std::string& text) const { return captured_.Contains(text); }
    size_t Count() const { return captured_.Count(); }
    size_t Count(const std::string& text) const { return captured_.Count(text); }

private:
    tavrin::test::ExpectedDebugAssertions expected_;
    tavrin::test::CapturedWarnings captured_;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
