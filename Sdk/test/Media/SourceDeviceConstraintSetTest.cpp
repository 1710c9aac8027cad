/*
 * Checks a set of four optional constraint roles, min, max, exact and ideal, where each present
 * role holds one alternative of a variant: a number, a text or an enumeration. Printing and
 * equality work on the stored alternatives, while the reading functions convert them to the type a
 * caller asks for. Number types convert into each other, but texts and enumerations do not turn
 * into numbers. Mismatches can be reported as debug assertions, which the tests count with an
 * ExpectedDebugAssertions object that must exist before the call. A lookup by capability falls
 * back to a set with no roles.
 */
#include "Sdk/Media/SourceDeviceConstraintSet.h"

#include "Media/SourceDeviceConstraintsHelper.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <cmath>

#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace {

using tavrin::media::SourceDeviceConstraintSet;
using tavrin::media::SourceDeviceConstraintValue;

// The argument's type picks the variant alternative, so the suffix in a call matters: 30UL is
// stored as unsigned, 30.0 as double, and texts are passed as std::string.
template <typename T>
boost::optional<SourceDeviceConstraintValue> Value(const T& value) {
    return SourceDeviceConstraintValue(value);
}

// The constructor takes the roles in the order min, max, exact, ideal.
SourceDeviceConstraintSet ExactOnly(const SourceDeviceConstraintValue& value) {
    return SourceDeviceConstraintSet(boost::none, boost::none, value, boost::none);
}

std::string Printed(const SourceDeviceConstraintSet& set) {
    std::ostringstream stream;
    stream << set;
    return stream.str();
}

TEST(SourceDeviceConstraintSetTest, PrintsEachRoleByItsValueAndAbsentOnesAsNotAvailable) {
    EXPECT_EQ(Printed(ExactOnly(30UL)), "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=30, Ideal=N/A]");
    EXPECT_EQ(Printed(SourceDeviceConstraintSet(boost::none, boost::none, boost::none, boost::none)),
              "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=N/A, Ideal=N/A]");
    // Doubles with the stream's six significant digits; texts unquoted; enumerations by name.
    EXPECT_EQ(Printed(SourceDeviceConstraintSet(SourceDeviceConstraintValue(29.97), SourceDeviceConstraintValue(30.0),
                                                SourceDeviceConstraintValue(std::string("back camera")),
                                                SourceDeviceConstraintValue(1.0 / 3))),
              "SourceDeviceConstraintSet[Min=29.97, Max=30, Exact=back camera, Ideal=0.333333]");
    // Names come from each enumeration's own printer, so their styles differ: user-facing,
    // always-on, kStereo. A value without a name, here AutoFocusMode 9, prints its type and number
    // instead of an empty text.
    EXPECT_EQ(Printed(SourceDeviceConstraintSet(
                  SourceDeviceConstraintValue(tavrin::pipeline::SourceDeviceFacingMode::kUserFacing),
                  SourceDeviceConstraintValue(tavrin::media::SourceDeviceFlashMode::kAlwaysOn),
                  SourceDeviceConstraintValue(tavrin::pipeline::audio::AudioChannels::kStereo),
                  SourceDeviceConstraintValue(static_cast<tavrin::media::video::AutoFocusMode>(9)))),
              "SourceDeviceConstraintSet[Min=user-facing, Max=always-on, Exact=kStereo, "
              "Ideal=[Unknown tavrin::media::video::AutoFocusMode=9]]");
}

TEST(SourceDeviceConstraintSetTest, EqualWhenEveryRoleHoldsTheSameAlternativeAndValue) {
    struct Case {
        const char* what;
        SourceDeviceConstraintSet left;
        SourceDeviceConstraintSet right;
        bool equal;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The alternative counts as well as the value: 30UL and 30.0 are unequal although both print
    // as 30, and two enumerations with one number differ by type. The role counts too, so 30 as
    // min is not 30 as max. A NaN makes a set unequal even to one built the same way.
    const Case cases[] = {
        {"same unsigned", ExactOnly(30UL), ExactOnly(30UL), true},
        {"unsigned and double", ExactOnly(30UL), ExactOnly(30.0), false},
        {"NaN", ExactOnly(nan), ExactOnly(nan), false},
        {"texts by content", ExactOnly(std::string("a")), ExactOnly(std::string("a")), true},
        {"other texts", ExactOnly(std::string("a")), ExactOnly(std::string("b")), false},
        {"enumerations of one number but other types", ExactOnly(tavrin::media::audio::PolarPattern::kOmnidirectional),
         ExactOnly(tavrin::media::audio::AudioEchoCancelationMode::On), false},
        {"present and absent", ExactOnly(30UL),
         SourceDeviceConstraintSet(boost::none, boost::none, boost::none, Value(30UL)), false},
        {"one value in another role", SourceDeviceConstraintSet(Value(30UL), boost::none, boost::none, boost::none),
         SourceDeviceConstraintSet(boost::none, Value(30UL), boost::none, boost::none), false},
        {"all four", SourceDeviceConstraintSet(Value(1.0), Value(2.0), Value(3.0), Value(std::string("x"))),
         SourceDeviceConstraintSet(Value(1.0), Value(2.0), Value(3.0), Value(std::string("x"))), true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.left == testCase.right, testCase.equal) << testCase.what;
        EXPECT_EQ(testCase.left != testCase.right, !testCase.equal) << testCase.what;
    }
}

TEST(SourceDeviceConstraintSetTest, CopiesHoldTheirOwnValues) {
    // The original lives on the heap so that it can be destroyed before the copy is read. Its long
    // text would not fit a small in-object buffer, so a copy sharing the original's storage would
    // be left with a dangling text.
    auto original = std::make_unique<SourceDeviceConstraintSet>(
        boost::none, boost::none, Value(std::string("a device id longer than a small buffer")),
        Value(tavrin::media::video::VideoSourceRotationMode::Automatic));
    const SourceDeviceConstraintSet copy(*original);
    EXPECT_EQ(copy, *original);
    original.reset();
    EXPECT_EQ(Printed(copy),
              "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=a device id longer than a small buffer, "
              "Ideal=Automatic]");
    // which() is the zero-based position of the alternative in the variant: 2 for the text and 9
    // for the rotation mode. Reordering or inserting alternatives there changes these numbers.
    EXPECT_EQ(copy.GetExact()->which(), 2);
    EXPECT_EQ(copy.GetIdeal()->which(), 9);
}

using tavrin::media::SourceDeviceCapability;
using tavrin::media::SourceDeviceConstraintsHelper;
using tavrin::media::SourceDeviceFlashMode;
using tavrin::pipeline::SourceDeviceFacingMode;
using tavrin::test::ExpectedDebugAssertions;
using Role = boost::optional<SourceDeviceConstraintValue>;

// Exact, else ideal, else the default; a role of the wrong type is reported and gives the default,
// and a wrong exact value is not replaced by the ideal one. Min and max play no part.
TEST(SourceDeviceConstraintSetTest, ReadsTheExactThenTheIdealValueElseTheDefault) {
    struct Case {
        const char* name;
        Role min, max, exact, ideal;
        unsigned long expected;
        size_t reports;
    };
    // The default is 25. A text cannot be converted and gives that default, but a double that does
    // not fit is reported and still yields a number: 29.97 is cut to 29, -4.0 and NaN become 0,
    // and 1e20 is held at 2^64 - 1. A whole double such as 30.0 loses nothing and is not reported.
    const Case cases[] = {
        {"ideal only", boost::none, boost::none, boost::none, Value(30UL), 30, 0},
        {"exact wins", boost::none, boost::none, Value(60UL), Value(30UL), 60, 0},
        {"nothing", boost::none, boost::none, boost::none, boost::none, 25, 0},
        {"range only", Value(10UL), Value(20UL), boost::none, boost::none, 25, 0},
        {"exact of another type", boost::none, boost::none, Value(std::string("abc")), Value(30UL), 25, 1},
        {"exact double", boost::none, boost::none, Value(29.97), boost::none, 29, 1},
        {"exact whole double", boost::none, boost::none, Value(30.0), boost::none, 30, 0},
        {"negative double", boost::none, boost::none, Value(-4.0), boost::none, 0, 1},
        {"not a number", boost::none, boost::none, Value(std::nan("")), boost::none, 0, 1},
        {"beyond 64 bits", boost::none, boost::none, Value(1e20), boost::none, 18446744073709551615UL, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new counter for each case, created before the read, so reports from an earlier case do
        // not add up.
        const ExpectedDebugAssertions reports;
        EXPECT_EQ(SourceDeviceConstraintSet(c.min, c.max, c.exact, c.ideal).GetExactIdealOrDefault<unsigned long>(25),
                  c.expected);
        EXPECT_EQ(reports.Count(), c.reports);
    }
    const ExpectedDebugAssertions reports;
    // An enumeration of another type is not converted through its number: a flash mode read as a
    // facing mode gives the default.
    EXPECT_EQ(SourceDeviceConstraintSet(boost::none, boost::none, boost::none, Value(SourceDeviceFlashMode(2)))
                  .GetExactIdealOrDefault(SourceDeviceFacingMode::kUndefined),
              SourceDeviceFacingMode::kUndefined);
    // The report names the type that was stored, which tells the reader of the log which
    // constraint was set wrongly.
    EXPECT_EQ(reports.CountContaining("tavrin::media::SourceDeviceFlashMode"), 1U);
}

// TryGetValue answers boost::none when it cannot convert. The text "30" is not parsed as a number,
// the number 1 does not become a facing mode, and an absent role gives none as well.
TEST(SourceDeviceConstraintSetTest, NumbersConvertBetweenEachOtherAndNothingIntoAnEnumeration) {
    EXPECT_EQ(SourceDeviceConstraintSet::TryGetValue<double>(Value(30UL)), 30.0);
    EXPECT_EQ(SourceDeviceConstraintSet::TryGetValue<double>(Value(std::string("30"))), boost::none);
    EXPECT_EQ(SourceDeviceConstraintSet::TryGetValue<double>(boost::none), boost::none);
    EXPECT_EQ(SourceDeviceConstraintSet::TryGetValue<SourceDeviceFacingMode>(Value(1UL)), boost::none);
    EXPECT_EQ(SourceDeviceConstraintSet::TryGetValue<std::string>(Value(std::string("front"))), std::string("front"));
}

TEST(SourceDeviceConstraintSetTest, TypedConstraintsFollowTheFirstPresentRole) {
    struct Case {
        const char* name;
        Role min, max, exact, ideal;
        boost::optional<double> typedMin, typedMax, typedExact, typedIdeal;
        size_t reports;
    };
    // The first present role decides whether the set can be read as numbers. In the second row min
    // is a number, so the text in ideal is dropped without a report. In the fourth row max is a
    // text and comes before exact, so even the valid 30 is dropped and one report is made. An
    // enumeration ends the same way, while a set with no roles is empty without any report.
    const Case cases[] = {
        {"numbers of both kinds", Value(15UL), Value(30.0), boost::none, boost::none, 15.0, 30.0, boost::none,
         boost::none, 0},
        {"a string beside a number", Value(15UL), boost::none, boost::none, Value(std::string("abc")), 15.0,
         boost::none, boost::none, boost::none, 0},
        {"an enumeration", boost::none, boost::none, boost::none, Value(tavrin::media::video::AutoFocusMode(3)),
         boost::none, boost::none, boost::none, boost::none, 1},
        {"a string first", boost::none, Value(std::string("abc")), Value(30UL), boost::none, boost::none, boost::none,
         boost::none, boost::none, 1},
        {"nothing", boost::none, boost::none, boost::none, boost::none, boost::none, boost::none, boost::none,
         boost::none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExpectedDebugAssertions reports;
        const auto typed = SourceDeviceConstraintSet(c.min, c.max, c.exact, c.ideal).GetTypedConstraints();
        // The typed roles are doubles whatever number type was stored, so 15UL is read back as
        // 15.0.
        EXPECT_EQ(typed.min, c.typedMin);
        EXPECT_EQ(typed.max, c.typedMax);
        EXPECT_EQ(typed.exact, c.typedExact);
        EXPECT_EQ(typed.ideal, c.typedIdeal);
        EXPECT_EQ(reports.Count(), c.reports);
    }
}

// A capability missing from the map means no constraints, so callers can read the result without
// checking for the key first. CreateFromExact fills the exact role and leaves the other three
// absent.
TEST(SourceDeviceConstraintSetTest, AMissingCapabilityGivesAnEmptySet) {
    const std::unordered_map<SourceDeviceCapability, SourceDeviceConstraintSet> constraints{
        {SourceDeviceCapability::kWidth, SourceDeviceConstraintSet::CreateFromExact(640UL)}};
    EXPECT_EQ(Printed(SourceDeviceConstraintsHelper::GetConstraints(constraints, SourceDeviceCapability::kHeight)),
              "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=N/A, Ideal=N/A]");
    EXPECT_EQ(Printed(SourceDeviceConstraintsHelper::GetConstraints(constraints, SourceDeviceCapability::kWidth)),
              "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=640, Ideal=N/A]");
}

}  // namespace
