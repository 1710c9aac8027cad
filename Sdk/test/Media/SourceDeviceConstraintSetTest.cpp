#include "Sdk/Media/SourceDeviceConstraintSet.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace {

using tavrin::media::SourceDeviceConstraintSet;
using tavrin::media::SourceDeviceConstraintValue;

template <typename T>
boost::optional<SourceDeviceConstraintValue> Value(const T& value) {
    return SourceDeviceConstraintValue(value);
}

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
    auto original = std::make_unique<SourceDeviceConstraintSet>(
        boost::none, boost::none, Value(std::string("a device id longer than a small buffer")),
        Value(tavrin::media::video::VideoSourceRotationMode::Automatic));
    const SourceDeviceConstraintSet copy(*original);
    EXPECT_EQ(copy, *original);
    original.reset();
    EXPECT_EQ(Printed(copy),
              "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=a device id longer than a small buffer, "
              "Ideal=Automatic]");
    EXPECT_EQ(copy.GetExact()->which(), 2);
    EXPECT_EQ(copy.GetIdeal()->which(), 9);
}

}  // namespace
