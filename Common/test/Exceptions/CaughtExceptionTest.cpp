/*
 * Checks the text that CaughtException::Describe gives for the exception being handled.
 * DescribeWhatThrows runs a callable and calls Describe inside the catch block, because outside a
 * handler the answer is "no exception".
 */
#include "Common/Exceptions/CaughtException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tavrin {
namespace exceptions {
namespace {

template <typename Throw>
std::string DescribeWhatThrows(Throw&& thrower) {
    try {
        thrower();
    } catch (...) {
        return CaughtException::Describe();
    }
    return "nothing thrown";
}

TEST(CaughtExceptionTest, DescribesStandardExceptionsByTheirTextAndAnythingElseByItsKind) {
    EXPECT_EQ(DescribeWhatThrows([] { throw std::runtime_error("boom"); }), "[boom]");
    EXPECT_EQ(DescribeWhatThrows([] { throw std::out_of_range(""); }), "[]");
    EXPECT_EQ(DescribeWhatThrows([] { throw 42; }), "an exception of unknown type");
    EXPECT_EQ(CaughtException::Describe(), "no exception");
}

TEST(CaughtExceptionTest, TheHandledExceptionStaysCurrentForARethrow) {
    try {
        try {
            throw std::logic_error("kept");
        } catch (...) {
            EXPECT_EQ(CaughtException::Describe(), "[kept]");
            // Rethrows the exception in flight; catching it as std::logic_error outside shows that
            // Describe neither consumed nor replaced it.
            throw;
        }
    } catch (const std::logic_error& exception) {
        EXPECT_STREQ(exception.what(), "kept");
    }
}

}  // namespace
}  // namespace exceptions
}  // namespace tavrin
