/*
 * Checks the printed form and equality of the option records for user media, media tracks and
 * renderers. Printing nests: UserMediaOptions prints its two tracks, each track prints its
 * constraints grouped by capability, and each group prints its DeviceConstraint list. Flags follow
 * the stream's own bool format, so the same record can read 1 or true. The expected strings are
 * exact, which means that a renamed label, a changed default or a reordered field shows up here.
 */
#include "Sdk/Kovra/MediaTrackOptions.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using tavrin::kovra::ConstraintType;
using tavrin::kovra::DeviceCapability;
using tavrin::kovra::DeviceConstraint;
using tavrin::kovra::MediaTrackOptions;
using tavrin::kovra::RendererOptions;
using tavrin::kovra::UserMediaOptions;

// Each call uses a fresh stream, so boolalpha set for one value cannot leak into the next. With
// words set, nested records must honour the flag as well, which works as long as they write with
// the caller's stream settings.
template <typename T>
std::string Printed(const T& value, bool words = false) {
    std::ostringstream stream;
    if (words) {
        stream << std::boolalpha;
    }
    stream << value;
    return stream.str();
}

TEST(UserMediaOptionsTest, PrintsBothTracksWithTheirConstraintsInCapabilityOrder) {
    UserMediaOptions options;
    // The defaults are both tracks enabled and no constraints; the empty brackets are printed even
    // so.
    EXPECT_EQ(Printed(options),
              "UserMediaOptions[Audio=MediaTrackOptions[Enabled=1, CapabilityConstraints=CapabilityConstraints[]], "
              "Video=MediaTrackOptions[Enabled=1, CapabilityConstraints=CapabilityConstraints[]]]");

    // Naming a capability creates its entry in the video track; the audio part of the expected
    // text stays unchanged.
    options.video.capabilityConstraints[DeviceCapability::Width] = {DeviceConstraint(ConstraintType::Min, 640)};
    EXPECT_EQ(Printed(options),
              "UserMediaOptions[Audio=MediaTrackOptions[Enabled=1, CapabilityConstraints=CapabilityConstraints[]], "
              "Video=MediaTrackOptions[Enabled=1, CapabilityConstraints=CapabilityConstraints[{DeviceCapability=Width, "
              "Constraints=DeviceConstraint[Kind=Min, Value=640]}]]]");

    // Given frame rate first, printed after the width; two constraints of one capability in their order.
    MediaTrackOptions video;
    video.enabled = false;
    video.capabilityConstraints[DeviceCapability::FrameRate] = {DeviceConstraint(ConstraintType::Max, 30),
                                                                DeviceConstraint(ConstraintType::Ideal, 29.5)};
    video.capabilityConstraints[DeviceCapability::Width] = {DeviceConstraint(ConstraintType::Exact, 1280)};
    EXPECT_EQ(Printed(video, true),
              "MediaTrackOptions[Enabled=false, CapabilityConstraints=CapabilityConstraints[{DeviceCapability=Width, "
              "Constraints=DeviceConstraint[Kind=Exact, Value=1280]}, {DeviceCapability=FrameRate, "
              "Constraints=DeviceConstraint[Kind=Max, Value=30], DeviceConstraint[Kind=Ideal, Value=29.5]}]]");
}

// A copy must own its constraints. The change goes through the copy's map, and with shared storage
// the original would read mic-2 as well.
TEST(UserMediaOptionsTest, CopiesAreIndependent) {
    UserMediaOptions options;
    options.audio.capabilityConstraints[DeviceCapability::DeviceId] = {
        DeviceConstraint(ConstraintType::Exact, std::string("mic-1"))};
    UserMediaOptions copy = options;
    // Indexing with [0] relies on the key having been copied with its one constraint; for a
    // missing key the map would insert an empty list and there would be no element to assign.
    copy.audio.capabilityConstraints[DeviceCapability::DeviceId][0] =
        DeviceConstraint(ConstraintType::Exact, std::string("mic-2"));
    EXPECT_EQ(options.audio.capabilityConstraints[DeviceCapability::DeviceId][0].GetValueAsString(), "mic-1");
    EXPECT_NE(copy.audio, options.audio);
}

TEST(MediaTrackOptionsTest, EqualWithEqualFlagsCapabilitiesAndConstraintLists) {
    MediaTrackOptions base;
    base.capabilityConstraints[DeviceCapability::Width] = {DeviceConstraint(ConstraintType::Min, 320),
                                                           DeviceConstraint(ConstraintType::Max, 1920)};
    base.capabilityConstraints[DeviceCapability::FacingMode] = {
        DeviceConstraint(ConstraintType::Ideal, tavrin::kovra::FacingMode::User)};

    struct Case {
        const char* what;
        MediaTrackOptions other;
        bool equal;
    };
    // Each row starts as a copy of base and is altered below by its index, so the order of the
    // rows and the numbers in the statements have to change together. Row 0 stays untouched as the
    // equal case.
    Case cases[] = {{"a copy", base, true},
                    {"other flag", base, false},
                    {"other constraint", base, false},
                    {"shorter list", base, false},
                    {"other capability", base, false},
                    {"extra capability with an empty list", base, false}};
    cases[1].other.enabled = false;
    cases[2].other.capabilityConstraints[DeviceCapability::Width][1] = DeviceConstraint(ConstraintType::Max, 1280);
    // This leaves a list that is a prefix of the one in base, so comparing common elements without
    // the lengths would wrongly find them equal.
    cases[3].other.capabilityConstraints[DeviceCapability::Width].pop_back();
    // Swapping one key for another keeps two capabilities and the same constraint lists, so the
    // keys themselves have to be compared.
    cases[4].other.capabilityConstraints.erase(DeviceCapability::FacingMode);
    cases[4].other.capabilityConstraints[DeviceCapability::Location] = {
        DeviceConstraint(ConstraintType::Ideal, tavrin::kovra::FacingMode::User)};
    // Indexing alone inserts Height with an empty list. That makes three entries against two, and
    // the records differ although the new entry constrains nothing.
    cases[5].other.capabilityConstraints[DeviceCapability::Height];
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.other == base, testCase.equal) << testCase.what;
        EXPECT_EQ(base != testCase.other, !testCase.equal) << testCase.what;
    }
}

TEST(RendererOptionsTest, PrintsEveryOptionWithTheTimeShiftOptionsLast) {
    RendererOptions options;
    // The defaults are pinned down here: mirroring on, null devices off, each mode Automatic and a
    // timeout of 0 ms. The time-shift options form a nested record with their own brackets.
    EXPECT_EQ(Printed(options, true),
              "RendererOptions[aspectRatioMode=Automatic, autoMirroringEnabled=true, useNullAudioDevice=false, "
              "useNullVideoDevice=false, audioEchoCancelationMode=Automatic, preferredVideoRenderDeviceType=Automatic, "
              "hardwareAcceleratedDecodingMode=Automatic, timeShiftOptions=TimeShiftOptions["
              "viewportSizeBasedRenditionSelectionEnabled=true, lowerBandwidthWhileSeekingEnabled=true, "
              "chunkRetrievalTimeout=0ms]]");

    // Audio before video whatever the record's order; unknown enumeration values print nothing.
    options.aspectRatioMode = tavrin::kovra::AspectRatioMode::Letterbox;
    options.autoMirroringEnabled = false;
    options.useNullAudioDevice = true;
    // 7 has no name in this enumeration, so the label is followed directly by the comma.
    options.audioEchoCancelationMode = static_cast<tavrin::kovra::AudioEchoCancelationMode>(7);
    options.preferredVideoRenderDeviceType = tavrin::kovra::VideoRenderDeviceType::OpenGLES;
    options.hardwareAcceleratedDecodingMode = tavrin::kovra::HardwareAcceleratedDecodingMode::Off;
    options.timeShiftOptions.lowerBandwidthWhileSeekingEnabled = false;
    options.timeShiftOptions.chunkRetrievalTimeout = std::chrono::milliseconds(1999);
    // Without words the flags print as 0 and 1, in the nested record too. The timeout is the plain
    // millisecond count with its unit, 1999ms, not rounded to seconds.
    EXPECT_EQ(Printed(options),
              "RendererOptions[aspectRatioMode=Letterbox, autoMirroringEnabled=0, useNullAudioDevice=1, "
              "useNullVideoDevice=0, audioEchoCancelationMode=, preferredVideoRenderDeviceType=OpenGLES, "
              "hardwareAcceleratedDecodingMode=Off, timeShiftOptions=TimeShiftOptions["
              "viewportSizeBasedRenditionSelectionEnabled=1, lowerBandwidthWhileSeekingEnabled=0, "
              "chunkRetrievalTimeout=1999ms]]");
}

}  // namespace
