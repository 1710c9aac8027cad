/*
 * Checks the converters that translate between the public kovra enumerations and the internal
 * pipeline and media ones, together with the stream printers on both sides. Accepted values run
 * through tables of pairs, and conversions that exist in both directions are checked as round
 * trips. Refused values are made with static_cast and converted inside FailureOf, whose returned
 * text is compared with the expected message, while a CapturingLogSink shows the level at which a
 * failure was logged. Message texts, printed names and some numbers are written out literally, so
 * changing one of those in a converter or printer means changing it here too.
 */
#include "Sdk/Api/Kovra/AspectRatioModeConverter.h"
#include "Sdk/Api/Kovra/AudioChannelLayoutConverter.h"
#include "Sdk/Api/Kovra/AudioChannelLayoutLexicalConverter.h"
#include "Sdk/Api/Kovra/AudioEchoCancelationModeConverter.h"
#include "Sdk/Api/Kovra/AutoFocusModeConverter.h"
#include "Sdk/Api/Kovra/DeviceCapabilityConverter.h"
#include "Sdk/Api/Kovra/FacingModeConverter.h"
#include "Sdk/Api/Kovra/FlashModeConverter.h"
#include "Sdk/Api/Kovra/HardwareAcceleratedDecodingModeConverter.h"
#include "Sdk/Api/Kovra/LocationConverter.h"
#include "Sdk/Api/Kovra/MediaTypeConverter.h"
#include "Sdk/Api/Kovra/PolarPatternConverter.h"
#include "Sdk/Api/Kovra/SourceDeviceTypeConverter.h"
#include "Sdk/Api/Kovra/VideoRenderDeviceTypeConverter.h"
#include "Sdk/Api/Kovra/VideoSourceRotationModeConverter.h"
#include "Sdk/Kovra/ConstraintType.h"
#include "Sdk/Kovra/VideoRenderDeviceType.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FailureOf.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <boost/optional/optional_io.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using tavrin::kovra::AspectRatioMode;
using tavrin::kovra::AudioChannelLayout;
using tavrin::kovra::AudioEchoCancelationMode;
using tavrin::kovra::AutoFocusMode;
using tavrin::kovra::DeviceCapability;
using tavrin::kovra::FacingMode;
using tavrin::kovra::FlashMode;
using tavrin::kovra::HardwareAcceleratedDecodingMode;
using tavrin::kovra::Location;
using tavrin::kovra::PolarPattern;
using tavrin::kovra::VideoSourceRotationMode;
using tavrin::media::SourceDeviceCapability;
using tavrin::media::SourceDeviceFlashMode;
using tavrin::pipeline::SourceDeviceFacingMode;
using tavrin::pipeline::SourceDeviceLocation;
using tavrin::sdk::api::kovra::AspectRatioModeConverter;
using tavrin::sdk::api::kovra::AudioChannelLayoutConverter;
using tavrin::sdk::api::kovra::AudioChannelLayoutLexicalConverter;
using tavrin::sdk::api::kovra::AudioEchoCancelationModeConverter;
using tavrin::sdk::api::kovra::AutoFocusModeConverter;
using tavrin::sdk::api::kovra::DeviceCapabilityConverter;
using tavrin::sdk::api::kovra::FacingModeConverter;
using tavrin::sdk::api::kovra::FlashModeConverter;
using tavrin::sdk::api::kovra::HardwareAcceleratedDecodingModeConverter;
using tavrin::sdk::api::kovra::LocationConverter;
using tavrin::sdk::api::kovra::PolarPatternConverter;
using tavrin::sdk::api::kovra::SourceDeviceTypeConverter;
using tavrin::sdk::api::kovra::VideoRenderDeviceTypeConverter;
using tavrin::sdk::api::kovra::VideoSourceRotationModeConverter;

using tavrin::test::FailureOf;

// Runs the value through its own operator<< and returns what was written. A printer that writes
// nothing gives an empty string, which the printer tests use to recognise public values outside
// their enumeration.
template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Each public value and what it converts to; the numbers are checked as well as the names.
template <typename Public, typename Internal>
void ExpectConversions(Internal (*convert)(const Public&), const std::vector<std::pair<Public, Internal>>& cases) {
    // The pairs are built as Internal before the loop starts, so a row may give boost::none or a
    // plain enumerator where the converter returns a boost::optional. An empty list would pass
    // without checking anything.
    for (const auto& testCase : cases) {
        // EXPECT_EQ rather than ASSERT_EQ lets the remaining rows run after a mismatch, and the
        // printed input tells which row failed, since the line number is the same for all of them.
        EXPECT_EQ(convert(testCase.first), testCase.second) << Printed(testCase.first);
    }
}

// Automatic and Undefined must stay apart: Automatic becomes an empty optional, while Undefined
// becomes an optional that holds kUndefined. The two do not compare equal, so merging them on
// either side breaks a row of this table.
TEST(FacingModeConverterTest, ConvertsBothWaysWithAutomaticAsNoFacingMode) {
    struct Case {
        FacingMode kovra;
        // The converter returns an optional because the internal enumeration has no enumerator for
        // Automatic; the empty state carries that meaning.
        boost::optional<SourceDeviceFacingMode> internal;
    };
    const Case cases[] = {
        {FacingMode::Automatic, boost::none},
        {FacingMode::Undefined, SourceDeviceFacingMode::kUndefined},
        {FacingMode::User, SourceDeviceFacingMode::kUserFacing},
        {FacingMode::Environment, SourceDeviceFacingMode::kEnvironmentFacing},
    };
    // Each row is used in both directions, so the mapping has to be one to one. User, for example,
    // must give kUserFacing, and kUserFacing must give User back.
    for (const auto& testCase : cases) {
        EXPECT_EQ(FacingModeConverter::ConvertKovraFacingModeToInternal(testCase.kovra), testCase.internal);
        EXPECT_EQ(FacingModeConverter::ConvertInternalFacingModeToKovra(testCase.internal), testCase.kovra);
    }
}

// The first refused number differs by side: 4 for the public enumeration, which also counts
// Automatic, and 3 for the internal one. The two messages differ as well, with the bare number for
// a public value and the internal printer's text for an internal one.
TEST(FacingModeConverterTest, RefusesValuesOutsideEitherEnumeration) {
    // Has to exist before the conversions run, because the warning examined at the end is logged
    // during the failing call.
    tavrin::test::CapturingLogSink log;
    // Searches for the message instead of comparing the whole text, as the text may carry more
    // around it. The adjacent literals are joined by the compiler into one string.
    EXPECT_NE(FailureOf([] { FacingModeConverter::ConvertKovraFacingModeToInternal(static_cast<FacingMode>(4)); })
                  .find("Unable to map kovra"
                        "::FacingMode value [4] to pipeline::SourceDeviceFacingMode"),
              std::string::npos);
    // Converting the plain enumerator to the optional parameter happens implicitly, so the
    // converter receives a filled optional holding 3, not the empty one that stands for Automatic.
    const std::string internal = FailureOf(
        [] { FacingModeConverter::ConvertInternalFacingModeToKovra(static_cast<SourceDeviceFacingMode>(3)); });
    // The double brackets are expected: the outer pair belongs to the converter's message and the
    // inner pair to the printer's text for an unknown value.
    EXPECT_NE(internal.find("Unable to map pipeline::SourceDeviceFacingMode value [[Unknown "
                            "tavrin::pipeline::SourceDeviceFacingMode=3]] to kovra"
                            "::FacingMode"),
              std::string::npos)
        << internal;
    // Collects over all captured lines, so other lines may come before or after the one that
    // matters.
    bool warned = false;
    for (const auto& line : log.Lines()) {
        // Text and level must match on the same line. The second failure of this test cannot
        // satisfy the search, because its message continues with "value [[Unknown" and not with
        // "value [4]".
        warned |= line.message.find("FacingMode value [4]") != std::string::npos &&
                  line.level == static_cast<int>(tavrin::logging::LogLevel::Warn);
    }
    EXPECT_TRUE(warned) << "the formatted form logs at Warn";
}

// Both layouts are covered by name, and a layout outside the enumeration must throw instead of
// falling back to a channel count.
TEST(AudioChannelLayoutConverterTest, LayoutsBecomeChannelCounts) {
    EXPECT_EQ(AudioChannelLayoutConverter::ConvertKovraAudioChannelLayoutToInternal(AudioChannelLayout::Mono),
              tavrin::pipeline::audio::AudioChannels::kMono);
    EXPECT_EQ(AudioChannelLayoutConverter::ConvertKovraAudioChannelLayoutToInternal(AudioChannelLayout::Stereo),
              tavrin::pipeline::audio::AudioChannels::kStereo);
    // The expected text has nothing between the brackets for the value 5, and it names
    // AudioChannels on both sides of the mapping. Both are part of the literal that must be found.
    EXPECT_NE(
        FailureOf([] {
            AudioChannelLayoutConverter::ConvertKovraAudioChannelLayoutToInternal(static_cast<AudioChannelLayout>(5));
        }).find("Unable to map tavrin::kovra::AudioChannels value [] to pipeline::audio::AudioChannels"),
        std::string::npos);
}

// Covers the accepted values of the simple enumerations. The point to watch is Automatic: some
// internal enumerations have an enumerator for it, while for others the converter returns an empty
// optional, and the Internal template argument shows which kind applies.
TEST(EnumerationConverterTest, EveryPublicValueMapsToItsInternalValue) {
    // Automatic has an internal enumerator of its own here, so the result is a plain value and not
    // an optional.
    ExpectConversions<AspectRatioMode, tavrin::media::video::AspectRatioMode>(
        &AspectRatioModeConverter::ConvertKovraAspectRatioModeToInternal,
        {{AspectRatioMode::Automatic, tavrin::media::video::AspectRatioMode::Automatic},
         {AspectRatioMode::Fill, tavrin::media::video::AspectRatioMode::Fill},
         {AspectRatioMode::Letterbox, tavrin::media::video::AspectRatioMode::Letterbox}});
    // The internal enumeration does have an Undefined value, but Automatic must not turn into it.
    // The expected result is an empty optional, which a receiver can tell apart from a mode that
    // was set.
    ExpectConversions<AudioEchoCancelationMode, boost::optional<tavrin::media::audio::AudioEchoCancelationMode>>(
        &AudioEchoCancelationModeConverter::ConvertKovraAudioEchoCancelationModeToInternal,
        {{AudioEchoCancelationMode::Automatic, boost::none},
         {AudioEchoCancelationMode::On, tavrin::media::audio::AudioEchoCancelationMode::On},
         {AudioEchoCancelationMode::Off, tavrin::media::audio::AudioEchoCancelationMode::Off}});
    ExpectConversions<AutoFocusMode, tavrin::media::video::AutoFocusMode>(
        &AutoFocusModeConverter::ConvertKovraAutoFocusModeToInternal,
        {{AutoFocusMode::Automatic, tavrin::media::video::AutoFocusMode::Automatic},
         {AutoFocusMode::Locked, tavrin::media::video::AutoFocusMode::Locked},
         {AutoFocusMode::AutoThenLocked, tavrin::media::video::AutoFocusMode::AutoThenLocked},
         {AutoFocusMode::Continuous, tavrin::media::video::AutoFocusMode::Continuous}});
    // Automatic has a value of its own on the capture side; undefined is never produced.
    ExpectConversions<FlashMode, SourceDeviceFlashMode>(&FlashModeConverter::ConvertKovraFlashModeToInternal,
                                                        {{FlashMode::Automatic, SourceDeviceFlashMode::kAutomatic},
                                                         {FlashMode::AlwaysOn, SourceDeviceFlashMode::kAlwaysOn},
                                                         {FlashMode::AlwaysOff, SourceDeviceFlashMode::kAlwaysOff}});
    // Pins the number of the internal value. The public enumeration refuses 3, as the table of
    // failures below shows, so AlwaysOff has a different number on the public side and a plain
    // cast could not replace the converter.
    EXPECT_EQ(static_cast<int>(FlashModeConverter::ConvertKovraFlashModeToInternal(FlashMode::AlwaysOff)), 3);
    ExpectConversions<HardwareAcceleratedDecodingMode, tavrin::media::HardwareAcceleratedDecodingMode>(
        &HardwareAcceleratedDecodingModeConverter::ConvertKovraHardwareAcceleratedDecodingModeToInternal,
        {{HardwareAcceleratedDecodingMode::Automatic, tavrin::media::HardwareAcceleratedDecodingMode::Automatic},
         {HardwareAcceleratedDecodingMode::On, tavrin::media::HardwareAcceleratedDecodingMode::On},
         {HardwareAcceleratedDecodingMode::Off, tavrin::media::HardwareAcceleratedDecodingMode::Off}});
    // Automatic gives an empty optional rather than the internal kUnknown, so "no choice made" and
    // "unknown" remain different results.
    ExpectConversions<Location, boost::optional<SourceDeviceLocation>>(
        &LocationConverter::ConvertKovraLocationToInternal, {{Location::Automatic, boost::none},
                                                             {Location::Upper, SourceDeviceLocation::kUpper},
                                                             {Location::Lower, SourceDeviceLocation::kLower}});
    // Follows the same rule as Location: the internal kUnknown exists, yet Automatic is expressed
    // by an empty optional.
    ExpectConversions<PolarPattern, boost::optional<tavrin::media::audio::PolarPattern>>(
        &PolarPatternConverter::ConvertKovraPolarPatternToInternal,
        {{PolarPattern::Automatic, boost::none},
         {PolarPattern::Omnidirectional, tavrin::media::audio::PolarPattern::kOmnidirectional},
         {PolarPattern::Cardioid, tavrin::media::audio::PolarPattern::kCardioid},
         {PolarPattern::Subcardioid, tavrin::media::audio::PolarPattern::kSubcardioid}});
    ExpectConversions<VideoSourceRotationMode, tavrin::media::video::VideoSourceRotationMode>(
        &VideoSourceRotationModeConverter::ConvertKovraVideoSourceRotationModeToInternal,
        {{VideoSourceRotationMode::Automatic, tavrin::media::video::VideoSourceRotationMode::Automatic},
         {VideoSourceRotationMode::FollowDeviceRotation,
          tavrin::media::video::VideoSourceRotationMode::FollowDeviceRotation},
         {VideoSourceRotationMode::FollowUiRotation, tavrin::media::video::VideoSourceRotationMode::FollowUiRotation}});
    ExpectConversions<tavrin::kovra::VideoRenderDeviceType, tavrin::media::video::VideoRenderDeviceType>(
        &VideoRenderDeviceTypeConverter::ConvertKovraVideoRenderDeviceTypeToInternal,
        {{tavrin::kovra::VideoRenderDeviceType::Automatic, tavrin::media::video::VideoRenderDeviceType::Automatic},
         {tavrin::kovra::VideoRenderDeviceType::OpenGLES, tavrin::media::video::VideoRenderDeviceType::OpenGles}});
    // The public enumeration has no undefined value, so every other value moves down by one.
    using InternalDeviceType = tavrin::pipeline::SourceDeviceType;
    using PublicDeviceType = tavrin::kovra::SourceDeviceType;
    // This call runs from internal to public, unlike the others in this test, so the template
    // parameter named Public holds the internal type and Internal the public one. kUndefined has
    // no row because converting it throws.
    ExpectConversions<InternalDeviceType, PublicDeviceType>(
        &SourceDeviceTypeConverter::ConvertInternalSourceDeviceTypeToKovra,
        {{InternalDeviceType::kNull, PublicDeviceType::Null},
         {InternalDeviceType::kPhysical, PublicDeviceType::Physical},
         {InternalDeviceType::kSystemOutput, PublicDeviceType::SystemOutput},
         {InternalDeviceType::kSynthetic, PublicDeviceType::Synthetic},
         {InternalDeviceType::kUri, PublicDeviceType::Uri},
         {InternalDeviceType::kMpegTsSocket, PublicDeviceType::MpegTsSocket},
         {InternalDeviceType::kDeckLink, PublicDeviceType::DeckLink}});
    // Pins the public number that goes with the shift by one: the internal kDeckLink is 7 and the
    // public DeckLink 6. Inserting an enumerator before DeckLink would leave the table of names
    // above intact but change this number.
    EXPECT_EQ(static_cast<int>(
                  SourceDeviceTypeConverter::ConvertInternalSourceDeviceTypeToKovra(InternalDeviceType::kDeckLink)),
              6);
}

// The capabilities have equal numbers on both sides, so a single counter can drive both
// conversions and index both lists of names. Reordering one enumeration without the other breaks
// the mapping by number or by name.
TEST(EnumerationConverterTest, DeviceCapabilitiesKeepTheirNumberBothWays) {
    // The position in the list is the enumerator's number, so the order matters as much as the
    // words. Entry 10, for example, is "video source auto focus mode" here and "AutoFocusMode" in
    // the public list.
    const char* const internalNames[] = {"width",
                                         "height",
                                         "frame rate",
                                         "facing mode",
                                         "flash mode",
                                         "device id",
                                         "location",
                                         "polar pattern",
                                         "audio echo cancelation mode",
                                         "video source rotation mode",
                                         "video source auto focus mode",
                                         "audio channels"};
    // Must stay the same length and in the same order as the internal list, because one index
    // reads both.
    const char* const publicNames[] = {"Width",
                                       "Height",
                                       "FrameRate",
                                       "FacingMode",
                                       "FlashMode",
                                       "DeviceId",
                                       "Location",
                                       "PolarPattern",
                                       "AudioEchoCancelationMode",
                                       "VideoSourceRotationMode",
                                       "AutoFocusMode",
                                       "AudioChannelLayout"};
    // The bound 12 equals the length of both lists and has to grow with them; a larger bound alone
    // would read past their ends. It is also the first number the converter refuses in both
    // directions, as the table of failures shows.
    for (int number = 0; number < 12; ++number) {
        const auto kovra = static_cast<DeviceCapability>(number);
        const auto internal = DeviceCapabilityConverter::ConvertKovraDeviceCapabilityToInternal(kovra);
        // Compares the number separately from the name, so a swap of two internal enumerators is
        // noticed even if the converter follows it.
        EXPECT_EQ(static_cast<int>(internal), number);
        EXPECT_EQ(Printed(kovra), publicNames[number]);
        EXPECT_EQ(Printed(internal), internalNames[number]);
        // Completes the round trip with the value just produced, so the reverse conversion is
        // checked for all 12 numbers as well.
        EXPECT_EQ(DeviceCapabilityConverter::ConvertInternalDeviceCapabilityToKovra(internal), kovra);
    }
}

// What each converter throws for a value outside its table, and at which level it logs it.
TEST(EnumerationConverterTest, ValuesOutsideTheTablesThrowWithTheConvertersMessage) {
    // One refused conversion. The file and the message describe the two ends of the expected text,
    // and the level is the one at which that same text must appear in the log.
    struct Case {
        const char* file;
        // Type-erased because every lambda in the table has a type of its own, and the array needs
        // one common type.
        std::function<void()> convert;
        std::string message;
        // Belongs to the row because the converters differ: the flash mode and video source
        // rotation mode rows expect Warn, the others Error.
        tavrin::logging::LogLevel level;
    };
    const auto error = tavrin::logging::LogLevel::Error;
    const auto warn = tavrin::logging::LogLevel::Warn;
    // The public printer writes nothing for an unknown value, so those brackets stay empty.
    const Case cases[] = {
        {"AspectRatioModeConverter.cpp",
         [] { AspectRatioModeConverter::ConvertKovraAspectRatioModeToInternal(static_cast<AspectRatioMode>(3)); },
         "Unable to map kovra"
         "::AspectRatioMode value [] to media::video::AspectRatioMode",
         error},
        {"AudioEchoCancelationModeConverter.cpp",
         [] {
             // The public printer writes nothing for this value, yet the message contains 3. This
             // converter therefore puts the number itself into the text, and switching it to the
             // printer would empty the brackets.
             AudioEchoCancelationModeConverter::ConvertKovraAudioEchoCancelationModeToInternal(
                 static_cast<AudioEchoCancelationMode>(3));
         },
         "Unable to map kovra"
         "::AudioEchoCancelationMode value [3] to media::audio::AudioEchoCancelationMode",
         error},
        {"AutoFocusModeConverter.cpp",
         [] { AutoFocusModeConverter::ConvertKovraAutoFocusModeToInternal(static_cast<AutoFocusMode>(4)); },
         "Unable to map kovra"
         "::AutoFocusMode value [] to media::video::AutoFocusMode",
         error},
        {"DeviceCapabilityConverter.cpp",
         [] { DeviceCapabilityConverter::ConvertKovraDeviceCapabilityToInternal(static_cast<DeviceCapability>(12)); },
         "Unable to map kovra"
         "::DeviceCapability value [] to media::SourceDeviceCapability",
         error},
        {"DeviceCapabilityConverter.cpp",
         [] {
             // Reverse direction of the same converter. Here the value is internal, so the
             // printer's own bracketed text with type and number appears inside the brackets of
             // the message.
             DeviceCapabilityConverter::ConvertInternalDeviceCapabilityToKovra(static_cast<SourceDeviceCapability>(12));
         },
         "Unable to map media::SourceDeviceCapability value [[Unknown tavrin::media::SourceDeviceCapability=12]] to "
         "kovra"
         "::DeviceCapability",
         error},
        {"DeviceCapabilityConverter.cpp",
         [] { DeviceCapabilityConverter::ConvertKovraDeviceCapabilityToInternal(static_cast<DeviceCapability>(-1)); },
         "Unable to map kovra"
         "::DeviceCapability value [] to media::SourceDeviceCapability",
         error},
        {"FlashModeConverter.cpp",
         [] { FlashModeConverter::ConvertKovraFlashModeToInternal(static_cast<FlashMode>(3)); },
         "Unknown kovra"
         "::FlashMode value [3] in FlashModeConverter",
         warn},
        {"FlashModeConverter.cpp",
         [] { FlashModeConverter::ConvertKovraFlashModeToInternal(static_cast<FlashMode>(-2)); },
         "Unknown kovra"
         "::FlashMode value [-2] in FlashModeConverter",
         warn},
        {"HardwareAcceleratedDecodingModeConverter.cpp",
         [] {
             // Another message that carries the number, although the public printer gives an empty
             // string for 3.
             HardwareAcceleratedDecodingModeConverter::ConvertKovraHardwareAcceleratedDecodingModeToInternal(
                 static_cast<HardwareAcceleratedDecodingMode>(3));
         },
         "Unable to map kovra"
         "::HardwareAcceleratedDecodingMode value [3] to media::HardwareAcceleratedDecodingMode",
         error},
        {"LocationConverter.cpp", [] { LocationConverter::ConvertKovraLocationToInternal(static_cast<Location>(7)); },
         "Unable to map kovra"
         "::Location value [7] to pipeline::SourceDeviceLocation",
         error},
        {"PolarPatternConverter.cpp",
         [] { PolarPatternConverter::ConvertKovraPolarPatternToInternal(static_cast<PolarPattern>(4)); },
         "Unable to map kovra"
         "::PolarPattern value [4] to media::audio::PolarPattern",
         error},
        {"VideoSourceRotationModeConverter.cpp",
         [] {
             VideoSourceRotationModeConverter::ConvertKovraVideoSourceRotationModeToInternal(
                 static_cast<VideoSourceRotationMode>(3));
         },
         "Unable to map kovra"
         "::VideoSourceRotationMode value [3] to media::video::VideoSourceRotationMode",
         warn},
        {"VideoSourceRotationModeConverter.cpp",
         [] {
             // The number is written as an unsigned 32-bit value, so -1 appears as 2^32 - 1 =
             // 4294967295. The flash mode converter differs: its row for -2 expects the signed
             // form [-2].
             VideoSourceRotationModeConverter::ConvertKovraVideoSourceRotationModeToInternal(
                 static_cast<VideoSourceRotationMode>(-1));
         },
         "Unable to map kovra"
         "::VideoSourceRotationMode value [4294967295] to media::video::VideoSourceRotationMode",
         warn},
        // The public printer writes nothing for a value outside the enumeration.
        {"VideoRenderDeviceTypeConverter.cpp",
         [] {
             VideoRenderDeviceTypeConverter::ConvertKovraVideoRenderDeviceTypeToInternal(
                 static_cast<tavrin::kovra::VideoRenderDeviceType>(2));
         },
         "Unable to map kovra"
         "::VideoRenderDeviceType value [] to media::video::VideoRenderDeviceType",
         error},
        // The internal printer writes the value, so undefined and unknown values name themselves.
        {"SourceDeviceTypeConverter.cpp",
         [] {
             // kUndefined is a named internal enumerator and still has to throw, since the public
             // side offers nothing to map it to. Its printed name stands in single brackets,
             // unlike the number 9 in the next row.
             SourceDeviceTypeConverter::ConvertInternalSourceDeviceTypeToKovra(
                 tavrin::pipeline::SourceDeviceType::kUndefined);
         },
         "Unable to map pipeline::SourceDeviceType value [undefined] to kovra"
         "::SourceDeviceType",
         error},
        {"SourceDeviceTypeConverter.cpp",
         [] {
             SourceDeviceTypeConverter::ConvertInternalSourceDeviceTypeToKovra(
                 static_cast<tavrin::pipeline::SourceDeviceType>(9));
         },
         "Unable to map pipeline::SourceDeviceType value [[Unknown tavrin::pipeline::SourceDeviceType=9]] to kovra"
         "::SourceDeviceType",
         error},
    };
    for (const auto& testCase : cases) {
        // A fresh sink for each row keeps a line logged by an earlier one from satisfying the
        // check. That matters for the two public DeviceCapability rows, 12 and -1, whose messages
        // are identical.
        tavrin::test::CapturingLogSink log;
        const std::string text = FailureOf(testCase.convert);
        // The text must begin with the source path of the converter that threw, followed by a
        // colon. Moving or renaming a converter's source file therefore changes the expected text.
        const std::string source = std::string("Sdk/src/Api/Kovra/") + testCase.file + ":";
        // Comparing just the first source.size() characters makes this a prefix test. A shorter
        // text simply compares unequal, so no length check is needed beforehand.
        EXPECT_EQ(text.compare(0, source.size(), source), 0) << text;
        // Path and message are anchored at the two ends of the text, and whatever stands between
        // them is left open. The leading ": " makes sure the message starts right after a
        // separator and is not the end of a longer one.
        const std::string tail = ": " + testCase.message;
        // Protects the subtraction in the next check: the sizes are unsigned, so a text shorter
        // than the tail would wrap to a huge position and substr would throw std::out_of_range.
        // ASSERT leaves the test here, so later rows do not run.
        ASSERT_GE(text.size(), tail.size()) << text;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
        bool logged = false;
        for (const auto& line : log.Lines()) {
            // The log line must contain the complete failure text, path included, at the level
            // given in the row. An empty text would be found in any line, but the ASSERT above has
            // already ended the test in that case.
            logged |= line.message.find(text) != std::string::npos && line.level == static_cast<int>(testCase.level);
        }
        EXPECT_TRUE(logged) << text;
    }
}

// Internal printers give every value some text, and the converter messages above depend on that.
// The spelling differs by type: some print the enumerator with its k prefix, as in "kUpper",
// others use lower case words, as in "always-on".
TEST(EnumerationPrinterTest, InternalValuesPrintTheirNamesAndUnknownOnesTheirTypeAndNumber) {
    // Both halves are strings, since Printed runs while the array is built, which lets different
    // enumerations share one table. The value 65 is a telling choice for a one-byte type: streamed
    // as a character it would come out as "A" in ASCII.
    const std::pair<std::string, std::string> cases[] = {
        {Printed(tavrin::media::video::AspectRatioMode::Automatic), "Automatic"},
        {Printed(tavrin::media::video::AspectRatioMode::Fill), "Fill"},
        {Printed(tavrin::media::video::AspectRatioMode::Letterbox), "Letterbox"},
        {Printed(static_cast<tavrin::media::video::AspectRatioMode>(3)),
         "[Unknown tavrin::media::video::AspectRatioMode=3]"},
        {Printed(tavrin::media::audio::AudioEchoCancelationMode::Undefined), "Undefined"},
        {Printed(tavrin::media::audio::AudioEchoCancelationMode::On), "On"},
        {Printed(tavrin::media::audio::AudioEchoCancelationMode::Off), "Off"},
        {Printed(static_cast<tavrin::media::audio::AudioEchoCancelationMode>(3)),
         "[Unknown tavrin::media::audio::AudioEchoCancelationMode=3]"},
        {Printed(tavrin::media::video::AutoFocusMode::Automatic), "Automatic"},
        {Printed(tavrin::media::video::AutoFocusMode::Locked), "Locked"},
        {Printed(tavrin::media::video::AutoFocusMode::AutoThenLocked), "AutoThenLocked"},
        {Printed(tavrin::media::video::AutoFocusMode::Continuous), "Continuous"},
        {Printed(static_cast<tavrin::media::video::AutoFocusMode>(4)),
         "[Unknown tavrin::media::video::AutoFocusMode=4]"},
        {Printed(static_cast<SourceDeviceCapability>(12)), "[Unknown tavrin::media::SourceDeviceCapability=12]"},
        {Printed(tavrin::media::HardwareAcceleratedDecodingMode::Automatic), "Automatic"},
        {Printed(tavrin::media::HardwareAcceleratedDecodingMode::On), "On"},
        {Printed(tavrin::media::HardwareAcceleratedDecodingMode::Off), "Off"},
        {Printed(static_cast<tavrin::media::HardwareAcceleratedDecodingMode>(3)),
         "[Unknown tavrin::media::HardwareAcceleratedDecodingMode=3]"},
        {Printed(SourceDeviceLocation::kUnknown), "kUnknown"},
        {Printed(SourceDeviceLocation::kUpper), "kUpper"},
        {Printed(SourceDeviceLocation::kLower), "kLower"},
        {Printed(static_cast<SourceDeviceLocation>(3)), "[Unknown tavrin::pipeline::SourceDeviceLocation=3]"},
        {Printed(SourceDeviceFlashMode::kUndefined), "undefined"},
        {Printed(SourceDeviceFlashMode::kAutomatic), "automatic"},
        {Printed(SourceDeviceFlashMode::kAlwaysOn), "always-on"},
        {Printed(SourceDeviceFlashMode::kAlwaysOff), "always-off"},
        // One byte wide: written as a number, not as a character.
        {Printed(static_cast<SourceDeviceFlashMode>(65)), "[Unknown tavrin::media::SourceDeviceFlashMode=65]"},
        {Printed(tavrin::media::audio::PolarPattern::kUnknown), "kUnknown"},
        {Printed(tavrin::media::audio::PolarPattern::kOmnidirectional), "kOmnidirectional"},
        {Printed(tavrin::media::audio::PolarPattern::kCardioid), "kCardioid"},
        {Printed(tavrin::media::audio::PolarPattern::kSubcardioid), "kSubcardioid"},
        {Printed(static_cast<tavrin::media::audio::PolarPattern>(4)), "[Unknown tavrin::media::audio::PolarPattern=4]"},
        {Printed(tavrin::pipeline::SourceDeviceType::kUndefined), "undefined"},
        {Printed(tavrin::pipeline::SourceDeviceType::kNull), "null"},
        {Printed(tavrin::pipeline::SourceDeviceType::kPhysical), "physical"},
        {Printed(tavrin::pipeline::SourceDeviceType::kSystemOutput), "system-output"},
        {Printed(tavrin::pipeline::SourceDeviceType::kSynthetic), "synthetic"},
        {Printed(tavrin::pipeline::SourceDeviceType::kUri), "uri"},
        {Printed(tavrin::pipeline::SourceDeviceType::kMpegTsSocket), "mpegts-socket"},
        {Printed(tavrin::pipeline::SourceDeviceType::kDeckLink), "decklink"},
        // One byte wide: written as a number, not as a character.
        {Printed(static_cast<tavrin::pipeline::SourceDeviceType>(8)), "[Unknown tavrin::pipeline::SourceDeviceType=8]"},
        {Printed(static_cast<tavrin::media::audio::PolarPattern>(5)), "[Unknown tavrin::media::audio::PolarPattern=5]"},
        {Printed(tavrin::media::video::VideoSourceRotationMode::Automatic), "Automatic"},
        {Printed(tavrin::media::video::VideoSourceRotationMode::FollowDeviceRotation), "FollowDeviceRotation"},
        {Printed(tavrin::media::video::VideoSourceRotationMode::FollowUiRotation), "FollowUiRotation"},
        {Printed(static_cast<tavrin::media::video::VideoSourceRotationMode>(3)),
         "[Unknown tavrin::media::video::VideoSourceRotationMode=3]"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.first, testCase.second);
    }
}

// The public printers behave differently from the internal ones: a value outside the enumeration
// yields an empty string, with no type and no number. That is why some converter messages above
// have empty brackets.
TEST(EnumerationPrinterTest, PublicValuesPrintTheirNamesAndNothingOutsideTheEnumeration) {
    // A selection of values and not a full list of names. DeviceCapability appears just with the
    // refused 12, because its names are compared in the test that walks through all 12 numbers.
    const std::pair<std::string, std::string> cases[] = {
        {Printed(AspectRatioMode::Letterbox), "Letterbox"},
        {Printed(static_cast<AspectRatioMode>(3)), ""},
        {Printed(AudioEchoCancelationMode::Automatic), "Automatic"},
        {Printed(static_cast<AudioEchoCancelationMode>(3)), ""},
        {Printed(AutoFocusMode::AutoThenLocked), "AutoThenLocked"},
        {Printed(static_cast<AutoFocusMode>(4)), ""},
        {Printed(static_cast<DeviceCapability>(12)), ""},
        {Printed(FlashMode::AlwaysOn), "AlwaysOn"},
        {Printed(static_cast<FlashMode>(3)), ""},
        {Printed(HardwareAcceleratedDecodingMode::Off), "Off"},
        {Printed(static_cast<HardwareAcceleratedDecodingMode>(3)), ""},
        {Printed(Location::Upper), "Upper"},
        {Printed(static_cast<Location>(3)), ""},
        {Printed(PolarPattern::Subcardioid), "Subcardioid"},
        {Printed(static_cast<PolarPattern>(4)), ""},
        {Printed(VideoSourceRotationMode::FollowUiRotation), "FollowUiRotation"},
        {Printed(static_cast<VideoSourceRotationMode>(3)), ""},
        {Printed(tavrin::kovra::ConstraintType::Ideal), "Ideal"},
        {Printed(static_cast<tavrin::kovra::ConstraintType>(4)), ""},
        {Printed(tavrin::kovra::VideoRenderDeviceType::OpenGLES), "OpenGLES"},
        {Printed(static_cast<tavrin::kovra::VideoRenderDeviceType>(2)), ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.first, testCase.second);
    }
}

// Reading ignores case but nothing else: surrounding blanks, extra letters and empty text are
// refused, so "sTeReO" is read while "mono " and "stereos" are not. A refused text must also leave
// the caller's variable as it was.
TEST(AudioChannelLayoutLexicalConverterTest, ReadsWholeWordsInAnyCaseAndWritesTheNames) {
    struct Case {
        const char* text;
        bool read;
        // Has a meaning just for rows that are read. In the refused rows it is a filler, and the
        // check below compares with 7 instead.
        AudioChannelLayout layout;
    };
    const Case cases[] = {
        {"mono", true, AudioChannelLayout::Mono},     {"Mono", true, AudioChannelLayout::Mono},
        {"STEREO", true, AudioChannelLayout::Stereo}, {"sTeReO", true, AudioChannelLayout::Stereo},
        {"", false, AudioChannelLayout::Stereo},      {"mono ", false, AudioChannelLayout::Stereo},
        {" mono", false, AudioChannelLayout::Stereo}, {"stereos", false, AudioChannelLayout::Stereo},
    };
    for (const auto& testCase : cases) {
        AudioChannelLayout layout = AudioChannelLayout::Stereo;
        if (!testCase.read) {
            // Starts refused rows from 7, which is neither Mono nor Stereo. If TryFromString wrote
            // a default layout before failing, the comparison below would see it.
            layout = static_cast<AudioChannelLayout>(7);
        }
        EXPECT_EQ(AudioChannelLayoutLexicalConverter::TryFromString(testCase.text, &layout), testCase.read)
            << "[" << testCase.text << "]";
        // Covers both outcomes: the parsed layout after success, and the untouched 7 after a
        // refusal.
        EXPECT_EQ(layout, testCase.read ? testCase.layout : static_cast<AudioChannelLayout>(7)) << testCase.text;
    }
    // Starts with text in it to show that TryToString replaces the content and does not append to
    // it.
    std::string text = "left over";
    EXPECT_TRUE(AudioChannelLayoutLexicalConverter::TryToString(AudioChannelLayout::Stereo, &text));
    EXPECT_EQ(text, "Stereo");
    EXPECT_TRUE(AudioChannelLayoutLexicalConverter::TryToString(AudioChannelLayout::Mono, &text));
    EXPECT_EQ(text, "Mono");
    // An unknown layout also returns true, and it clears the "Mono" left by the previous call. The
    // return value therefore does not tell whether a name was written; the caller has to look at
    // the string.
    EXPECT_TRUE(AudioChannelLayoutLexicalConverter::TryToString(static_cast<AudioChannelLayout>(5), &text));
    EXPECT_EQ(text, "");
}

// Audio and video are the two media types with a counterpart on both sides. The internal
// enumeration has more, so a valid internal value can be refused as well as an unknown number.
TEST(MediaTypeConverterTest, AudioAndVideoMapBothWaysAndNothingElseDoes) {
    using tavrin::sdk::api::kovra::MediaTypeConverter;
    using PipelineMediaType = tavrin::pipeline::MediaType;
    // The braces form a std::initializer_list, which needs elements of one type; make_pair gives
    // both the same pair type. The structured binding then names the two sides for the round trip.
    for (const auto& [internal, kovra] : {std::make_pair(PipelineMediaType::kAudio, tavrin::kovra::MediaType::Audio),
                                          std::make_pair(PipelineMediaType::kVideo, tavrin::kovra::MediaType::Video)}) {
        EXPECT_EQ(MediaTypeConverter::ConvertInternalMediaTypeToKovra(internal), kovra);
        EXPECT_EQ(MediaTypeConverter::ConvertKovraMediaTypeToInternal(kovra), internal);
    }
    EXPECT_NE(FailureOf([] {
                  // kRtp is a proper internal enumerator with the printed name "RTP", but it has
                  // no public counterpart, so the conversion must throw and not choose one of the
                  // two public types.
                  MediaTypeConverter::ConvertInternalMediaTypeToKovra(PipelineMediaType::kRtp);
              }).find("Unable to map pipeline::MediaType value [RTP] to kovra::MediaType"),
              std::string::npos);
    EXPECT_NE(FailureOf([] { MediaTypeConverter::ConvertInternalMediaTypeToKovra(static_cast<PipelineMediaType>(7)); })
                  .find("Unable to map pipeline::MediaType value [[Unknown tavrin::pipeline::MediaType=7]] to "
                        "kovra::MediaType"),
              std::string::npos);
    // For a public value the message shows the bare number 7, whereas the internal value 7 above
    // appears as the printer's text with type and number.
    EXPECT_NE(FailureOf([] {
                  MediaTypeConverter::ConvertKovraMediaTypeToInternal(static_cast<tavrin::kovra::MediaType>(7));
              }).find("Unable to map kovra::MediaType value [7] to pipeline::MediaType"),
              std::string::npos);
}

}  // namespace
