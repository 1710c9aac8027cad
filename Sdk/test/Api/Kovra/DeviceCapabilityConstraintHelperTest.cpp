/*
 * Checks the conversion of the public device capability constraints into the constraint sets of
 * the capture side. The tests climb from small to large: one constraint to a variant value, a list
 * of constraints to a set with min, max, exact and ideal roles, a lookup of one capability in a
 * map, and finally a whole map. Expected results are compared as values or, for the role rules, in
 * printed form. The last test feeds in numbers outside the enumerations and looks for the
 * converter's message in the failure text.
 */
#include "Sdk/Api/Kovra/DeviceCapabilityConstraintHelper.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FailureOf.h"

#include "Common/System/TavrinException.h"

#include <boost/optional/optional_io.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

using tavrin::kovra::ConstraintType;
using tavrin::kovra::DeviceCapability;
using tavrin::kovra::DeviceCapabilityConstraints;
using tavrin::kovra::DeviceConstraint;
using tavrin::media::SourceDeviceCapability;
using tavrin::media::SourceDeviceConstraintSet;
using tavrin::media::SourceDeviceConstraintValue;
using tavrin::sdk::api::kovra::DeviceCapabilityConstraintHelper;

// The constructor takes the roles in the order min, max, exact, ideal, which the expected sets
// below depend on.
const SourceDeviceConstraintSet kEmptySet(boost::none, boost::none, boost::none, boost::none);

// Prints a set so that a table row can state all four roles in one string, with N/A for an empty
// role.
std::string Printed(const SourceDeviceConstraintSet& set) {
    std::ostringstream stream;
    stream << set;
    return stream.str();
}

using tavrin::test::FailureOf;

TEST(DeviceCapabilityConstraintHelperTest, ConvertsEachKindOfValueToItsAlternative) {
    // Pairs a constraint with its expected value and with the index of the variant alternative
    // holding it. Since which() counts from 0, -1 is free to mean that there is no value.
    struct Case {
        DeviceConstraint constraint;
        boost::optional<SourceDeviceConstraintValue> value;
        int alternative;
    };
    using tavrin::kovra::AudioChannelLayout;
    using tavrin::kovra::AudioEchoCancelationMode;
    using tavrin::kovra::AutoFocusMode;
    using tavrin::kovra::FacingMode;
    using tavrin::kovra::FlashMode;
    using tavrin::kovra::Location;
    using tavrin::kovra::PolarPattern;
    using tavrin::kovra::VideoSourceRotationMode;
    // The constraint type stays the same in every row; only the value varies. For example, the
    // integer 30 must become the double 30.0 in alternative 1, while the text "cam-7" lands in
    // alternative 2.
    const auto exact = ConstraintType::Exact;
    // Automatic gives no value where the capture side has none for it (facing mode, location, polar
    // pattern, echo cancellation) and a value of its own elsewhere.
    const Case cases[] = {
        {DeviceConstraint(exact), boost::none, -1},
        {DeviceConstraint(exact, 30), SourceDeviceConstraintValue(30.0), 1},
        {DeviceConstraint(exact, std::string("cam-7")), SourceDeviceConstraintValue(std::string("cam-7")), 2},
        {DeviceConstraint(exact, FacingMode::Automatic), boost::none, -1},
        {DeviceConstraint(exact, FacingMode::Undefined),
         SourceDeviceConstraintValue(tavrin::pipeline::SourceDeviceFacingMode::kUndefined), 3},
        {DeviceConstraint(exact, FacingMode::Environment),
         SourceDeviceConstraintValue(tavrin::pipeline::SourceDeviceFacingMode::kEnvironmentFacing), 3},
        {DeviceConstraint(exact, FlashMode::Automatic),
         SourceDeviceConstraintValue(tavrin::media::SourceDeviceFlashMode::kAutomatic), 4},
        {DeviceConstraint(exact, Location::Automatic), boost::none, -1},
        {DeviceConstraint(exact, Location::Upper),
         SourceDeviceConstraintValue(tavrin::pipeline::SourceDeviceLocation::kUpper), 5},
        {DeviceConstraint(exact, PolarPattern::Automatic), boost::none, -1},
        {DeviceConstraint(exact, PolarPattern::Subcardioid),
         SourceDeviceConstraintValue(tavrin::media::audio::PolarPattern::kSubcardioid), 6},
        {DeviceConstraint(exact, AudioEchoCancelationMode::Automatic), boost::none, -1},
        {DeviceConstraint(exact, AudioEchoCancelationMode::Off),
         SourceDeviceConstraintValue(tavrin::media::audio::AudioEchoCancelationMode::Off), 7},
        {DeviceConstraint(exact, AudioChannelLayout::Stereo),
         SourceDeviceConstraintValue(tavrin::pipeline::audio::AudioChannels::kStereo), 8},
        {DeviceConstraint(exact, VideoSourceRotationMode::Automatic),
         SourceDeviceConstraintValue(tavrin::media::video::VideoSourceRotationMode::Automatic), 9},
        {DeviceConstraint(exact, AutoFocusMode::AutoThenLocked),
         SourceDeviceConstraintValue(tavrin::media::video::AutoFocusMode::AutoThenLocked), 10},
    };
    for (const auto& testCase : cases) {
        const auto value = DeviceCapabilityConstraintHelper::ConvertToVariant(testCase.constraint);
        EXPECT_EQ(value, testCase.value) << testCase.constraint;
        // Equal values already share an alternative; this pins the index itself, so reordering the
        // variant's types fails the test. The condition avoids dereferencing an empty optional.
        EXPECT_EQ(value ? value->which() : -1, testCase.alternative) << testCase.constraint;
    }
}

TEST(DeviceCapabilityConstraintHelperTest, TheLastConstraintOfEachTypeDecidesItsRole) {
    using tavrin::kovra::FacingMode;
    // The constraints are applied in list order, and set is the printed form of the result.
    struct Case {
        const char* what;
        std::vector<DeviceConstraint> constraints;
        std::string set;
    };
    // Each constraint overwrites the role of its type, whatever the order of types in the list.
    // Exact 640 followed by Exact 1280 gives Exact=1280. A constraint without a value overwrites
    // as well: Ideal User followed by Ideal Automatic leaves Ideal=N/A instead of keeping User. An
    // unknown type, here 4, is dropped without an error and leaves Min=5 alone.
    const Case cases[] = {
        {"no constraints", {}, "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=N/A, Ideal=N/A]"},
        {"one of each type",
         {DeviceConstraint(ConstraintType::Ideal, 720), DeviceConstraint(ConstraintType::Exact, 600),
          DeviceConstraint(ConstraintType::Max, 1080), DeviceConstraint(ConstraintType::Min, 480)},
         "SourceDeviceConstraintSet[Min=480, Max=1080, Exact=600, Ideal=720]"},
        {"a later exact replaces an earlier one",
         {DeviceConstraint(ConstraintType::Exact, 640), DeviceConstraint(ConstraintType::Exact, 1280)},
         "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=1280, Ideal=N/A]"},
        {"a later value-less ideal empties the role",
         {DeviceConstraint(ConstraintType::Ideal, FacingMode::User),
          DeviceConstraint(ConstraintType::Ideal, FacingMode::Automatic)},
         "SourceDeviceConstraintSet[Min=N/A, Max=N/A, Exact=N/A, Ideal=N/A]"},
        {"an unknown constraint type is skipped",
         {DeviceConstraint(ConstraintType::Min, 5), DeviceConstraint(static_cast<ConstraintType>(4), 9)},
         "SourceDeviceConstraintSet[Min=5, Max=N/A, Exact=N/A, Ideal=N/A]"},
    };
    for (const auto& testCase : cases) {
        // Whole numbers print without a fraction although they are held as doubles, hence Min=480
        // and not 480.0.
        EXPECT_EQ(Printed(DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(testCase.constraints)),
                  testCase.set)
            << testCase.what;
    }
}

TEST(DeviceCapabilityConstraintHelperTest, LooksUpOneCapabilityByTheSameNumber) {
    // The map is keyed by the public enumeration and the lookup by the capture side's, so the key
    // has to be translated. Names may differ between the two: AudioChannelLayout is found as
    // kAudioChannels, and AutoFocusMode as kVideoSourceAutoFocusMode.
    DeviceCapabilityConstraints constraints;
    constraints[DeviceCapability::AudioChannelLayout] = {
        DeviceConstraint(ConstraintType::Ideal, tavrin::kovra::AudioChannelLayout::Mono)};
    constraints[DeviceCapability::AutoFocusMode] = {
        DeviceConstraint(ConstraintType::Exact, tavrin::kovra::AutoFocusMode::Locked)};

    EXPECT_EQ(DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(constraints,
                                                                             SourceDeviceCapability::kAudioChannels),
              SourceDeviceConstraintSet(boost::none, boost::none, boost::none,
                                        SourceDeviceConstraintValue(tavrin::pipeline::audio::AudioChannels::kMono)));
    EXPECT_EQ(DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(
                  constraints, SourceDeviceCapability::kVideoSourceAutoFocusMode),
              SourceDeviceConstraintSet(boost::none, boost::none,
                                        SourceDeviceConstraintValue(tavrin::media::video::AutoFocusMode::Locked),
                                        boost::none));
    // A capability missing from the map gives a set with four empty roles, not an exception, so
    // callers need not check for presence first.
    EXPECT_EQ(
        DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(constraints, SourceDeviceCapability::kWidth),
        kEmptySet);
    // The same holds when the map has no entries at all.
    EXPECT_EQ(DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(DeviceCapabilityConstraints(),
                                                                             SourceDeviceCapability::kDeviceId),
              kEmptySet);
}

TEST(DeviceCapabilityConstraintHelperTest, ConvertsAWholeMapUnderTheInternalCapabilities) {
    DeviceCapabilityConstraints constraints;
    constraints[DeviceCapability::Width] = {DeviceConstraint(ConstraintType::Min, 320)};
    constraints[DeviceCapability::DeviceId] = {DeviceConstraint(ConstraintType::Exact, std::string("camera-2"))};
    // An empty list is not the same as no entry: the capability must still appear in the result,
    // with an empty set.
    constraints[DeviceCapability::Height] = {};

    const auto sets = DeviceCapabilityConstraintHelper::GetSourceDeviceConstraints(constraints);
    // Three entries go in and three come out, counting the one with the empty list. Stopping here
    // on a mismatch keeps the at() calls below from throwing on a missing key.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets.at(SourceDeviceCapability::kWidth),
              SourceDeviceConstraintSet(SourceDeviceConstraintValue(320.0), boost::none, boost::none, boost::none));
    EXPECT_EQ(sets.at(SourceDeviceCapability::kDeviceId),
              SourceDeviceConstraintSet(boost::none, boost::none, SourceDeviceConstraintValue(std::string("camera-2")),
                                        boost::none));
    EXPECT_EQ(sets.at(SourceDeviceCapability::kHeight), kEmptySet);
    EXPECT_TRUE(DeviceCapabilityConstraintHelper::GetSourceDeviceConstraints(DeviceCapabilityConstraints()).empty());
}

// An unknown capability or enumeration value ends the whole conversion with the converter's failure.
TEST(DeviceCapabilityConstraintHelperTest, UnknownCapabilitiesAndValuesThrow) {
    tavrin::test::CapturingLogSink log;
    struct Case {
        const char* what;
        // Wraps the conversion without running it, so that FailureOf can call it and turn the
        // exception into text.
        std::function<void()> convert;
        // Only a part of the failure text, found by substring search, so the wording around it may
        // vary.
        std::string message;
    };
    // Unlike an unknown constraint type, which is skipped, an unknown capability or enumeration
    // value has to throw. The rows cover the whole-map conversion, the lookup, the list conversion
    // and the single value, so the failure is seen to pass through each level.
    const Case cases[] = {
        {"capability 12 in the map",
         [] {
             // Width is valid and stands beside the unknown capability 12. The call must still
             // throw, so the caller never gets a map with only the good entries.
             DeviceCapabilityConstraints constraints;
             constraints[DeviceCapability::Width] = {DeviceConstraint(ConstraintType::Min, 320)};
             constraints[static_cast<DeviceCapability>(12)] = {DeviceConstraint(ConstraintType::Min, 1)};
             DeviceCapabilityConstraintHelper::GetSourceDeviceConstraints(constraints);
         },
         "::DeviceCapability value [] to media::SourceDeviceCapability"},
        {"capability 12 looked up",
         [] {
             // Throws even though the map is empty. The key is therefore translated whether or not
             // there is anything to find, in contrast to a known but absent capability, which
             // gives an empty set.
             DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(DeviceCapabilityConstraints(),
                                                                            static_cast<SourceDeviceCapability>(12));
         },
         "[[Unknown tavrin::media::SourceDeviceCapability=12]] to kovra"
         "::DeviceCapability"},
        {"a location outside its enumeration",
         [] {
             // The bad value sits in a list, so the failure of the single conversion has to pass
             // through the set conversion. The message shows the raw number, [7].
             DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(
                 {DeviceConstraint(ConstraintType::Ideal, static_cast<tavrin::kovra::Location>(7))});
         },
         "::Location value [7] to pipeline::SourceDeviceLocation"},
        {"a polar pattern outside its enumeration",
         [] {
             DeviceCapabilityConstraintHelper::ConvertToVariant(
                 DeviceConstraint(ConstraintType::Ideal, static_cast<tavrin::kovra::PolarPattern>(4)));
         },
         "::PolarPattern value [4] to media::audio::PolarPattern"},
        {"a rotation mode outside its enumeration",
         [] {
             // Uses Min where the rows above use Ideal; a value outside its enumeration throws
             // with either type.
             DeviceCapabilityConstraintHelper::ConvertToVariant(
                 DeviceConstraint(ConstraintType::Min, static_cast<tavrin::kovra::VideoSourceRotationMode>(3)));
         },
         "::VideoSourceRotationMode value [3] to media::video::VideoSourceRotationMode"},
    };
    for (const auto& testCase : cases) {
        const std::string text = FailureOf(testCase.convert);
        // The full failure text is printed on a mismatch, since the search result alone would not
        // show what was thrown.
        EXPECT_NE(text.find(testCase.message), std::string::npos) << testCase.what << ": " << text;
    }
}

}  // namespace
