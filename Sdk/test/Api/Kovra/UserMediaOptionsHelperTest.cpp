/*
 * Tests two rules about user-media options: when the audio constraints amount to a choice of
 * microphone, and when two sets of track options are equal. The first runs a table of constraint
 * maps through the helper; the second changes one copy at a time and compares it with the
 * original. Each test builds its options from scratch, so neither depends on the other.
 */
#include "Sdk/Api/Kovra/UserMediaOptionsHelper.h"

#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavrin::kovra::ConstraintType;
using tavrin::kovra::DeviceCapability;
using tavrin::kovra::DeviceCapabilityConstraints;
using tavrin::kovra::DeviceConstraint;
using tavrin::kovra::FacingMode;
using tavrin::kovra::Location;
using tavrin::kovra::PolarPattern;
using tavrin::kovra::UserMediaOptions;
using tavrin::sdk::api::kovra::UserMediaOptionsHelper;

TEST(UserMediaOptionsHelperTest, OnlyAnAudioFacingModeOrLocationChoosesTheMicrophone) {
    struct Case {
        // Printed when a case fails, as the table has no other label.
        const char* what;
        DeviceCapabilityConstraints audio;
        DeviceCapabilityConstraints video;
        bool expected;
    };
    // One usable value is enough: in the second case the facing mode decides although the location
    // is Automatic, which on its own counts as no value. The constraint type matters too, since a
    // Min constraint on a valid facing mode gives false, while Exact and Ideal can give true.
    const Case cases[] = {
        {"no constraints", {}, {}, false},
        {"an exact environment-facing mode, whatever the location",
         {{DeviceCapability::FacingMode, {DeviceConstraint(ConstraintType::Exact, FacingMode::Environment)}},
          {DeviceCapability::Location, {DeviceConstraint(ConstraintType::Exact, Location::Automatic)}}},
         {},
         true},
        {"an ideal lower location",
         {{DeviceCapability::Location, {DeviceConstraint(ConstraintType::Ideal, Location::Lower)}}},
         {},
         true},
        {"a location without value",
         {{DeviceCapability::Location, {DeviceConstraint(ConstraintType::Ideal, Location::Automatic)}}},
         {},
         false},
        {"an undefined facing mode",
         {{DeviceCapability::FacingMode, {DeviceConstraint(ConstraintType::Exact, FacingMode::Undefined)}}},
         {},
         false},
        {"a minimum only, which resolves to nothing",
         {{DeviceCapability::FacingMode, {DeviceConstraint(ConstraintType::Min, FacingMode::User)}}},
         {},
         false},
        {"a polar pattern alone",
         {{DeviceCapability::PolarPattern, {DeviceConstraint(ConstraintType::Exact, PolarPattern::Cardioid)}}},
         {},
         false},
        {"the camera's facing mode does not count",
         {},
         {{DeviceCapability::FacingMode, {DeviceConstraint(ConstraintType::Exact, FacingMode::User)}}},
         false},
    };
    for (const auto& c : cases) {
        UserMediaOptions options;
        // Audio is off even in the cases that expect true, so the answer must come from the
        // constraints alone.
        options.audio.enabled = false;  // not consulted
        options.audio.capabilityConstraints = c.audio;
        // Filled so that the last case can show a facing mode on the video side being ignored.
        options.video.capabilityConstraints = c.video;
        EXPECT_EQ(UserMediaOptionsHelper::HasCustomMicrophoneLocationOrOrientationOptions(options), c.expected)
            << c.what;
    }
}

// Track options are equal when flags and whole maps are: constraint lists in their order, capabilities
// whatever order they were added in.
TEST(MediaTrackOptionsTest, EqualityComparesFlagsAndOrderedConstraintLists) {
    using tavrin::kovra::MediaTrackOptions;
    // The two facing constraints differ, otherwise swapping them below would prove nothing.
    const DeviceConstraint user(ConstraintType::Exact, FacingMode::User);
    const DeviceConstraint environment(ConstraintType::Ideal, FacingMode::Environment);
    const DeviceConstraint width(ConstraintType::Min, 640.0);
    MediaTrackOptions first;
    first.capabilityConstraints[DeviceCapability::FacingMode] = {user, environment};
    first.capabilityConstraints[DeviceCapability::Width] = {width};
    MediaTrackOptions second;
    // Width goes in before FacingMode here and after it in the first object; the two must still be
    // equal.
    second.capabilityConstraints[DeviceCapability::Width] = {width};
    second.capabilityConstraints[DeviceCapability::FacingMode] = {user, environment};
    EXPECT_TRUE(first == second);

    MediaTrackOptions reordered = second;
    // Same two constraints, other order: the list ranks them, so this counts as a difference.
    reordered.capabilityConstraints[DeviceCapability::FacingMode] = {environment, user};
    EXPECT_FALSE(first == reordered);
    MediaTrackOptions disabled = second;
    // Only the flag changes. The comparison can fail only because enabled is true by default.
    disabled.enabled = false;
    EXPECT_FALSE(first == disabled);
    MediaTrackOptions extra = second;
    // An empty list still adds a key, giving three capabilities against two, so it is not the same
    // as leaving Height out.
    extra.capabilityConstraints[DeviceCapability::Height] = {};
    EXPECT_FALSE(first == extra);
    EXPECT_TRUE(MediaTrackOptions{} == MediaTrackOptions{});
}

}  // namespace
