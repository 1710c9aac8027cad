#include "Sdk/Api/Kovra/AudioChannelLayoutConverter.h"
#include "Sdk/Api/Kovra/AudioChannelLayoutLexicalConverter.h"
#include "Sdk/Api/Kovra/FacingModeConverter.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <boost/optional/optional_io.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using tavrin::kovra::AudioChannelLayout;
using tavrin::kovra::FacingMode;
using tavrin::pipeline::SourceDeviceFacingMode;
using tavrin::sdk::api::kovra::AudioChannelLayoutConverter;
using tavrin::sdk::api::kovra::AudioChannelLayoutLexicalConverter;
using tavrin::sdk::api::kovra::FacingModeConverter;

std::string FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const tavrin::system::TavrinException& exception) {
        return exception.what();
    }
    return "no exception";
}

TEST(FacingModeConverterTest, ConvertsBothWaysWithAutomaticAsNoFacingMode) {
    struct Case {
        FacingMode kovra;
        boost::optional<SourceDeviceFacingMode> internal;
    };
    const Case cases[] = {
        {FacingMode::Automatic, boost::none},
        {FacingMode::Undefined, SourceDeviceFacingMode::kUndefined},
        {FacingMode::User, SourceDeviceFacingMode::kUserFacing},
        {FacingMode::Environment, SourceDeviceFacingMode::kEnvironmentFacing},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(FacingModeConverter::ConvertKovraFacingModeToInternal(testCase.kovra), testCase.internal);
        EXPECT_EQ(FacingModeConverter::ConvertInternalFacingModeToKovra(testCase.internal), testCase.kovra);
    }
}

TEST(FacingModeConverterTest, RefusesValuesOutsideEitherEnumeration) {
    tavrin::test::CapturingLogSink log;
    EXPECT_NE(FailureOf([] { FacingModeConverter::ConvertKovraFacingModeToInternal(static_cast<FacingMode>(4)); })
                  .find("Unable to map kovra"
                        "::FacingMode value [4] to pipeline::SourceDeviceFacingMode"),
              std::string::npos);
    const std::string internal = FailureOf(
        [] { FacingModeConverter::ConvertInternalFacingModeToKovra(static_cast<SourceDeviceFacingMode>(3)); });
    EXPECT_NE(internal.find("Unable to map pipeline::SourceDeviceFacingMode value [[Unknown "
                            "tavrin::pipeline::SourceDeviceFacingMode=3]] to kovra"
                            "::FacingMode"),
              std::string::npos)
        << internal;
    bool warned = false;
    for (const auto& line : log.Lines()) {
        warned |= line.message.find("FacingMode value [4]") != std::string::npos &&
                  line.level == static_cast<int>(tavrin::logging::LogLevel::Warn);
    }
    EXPECT_TRUE(warned) << "the formatted form logs at Warn";
}

TEST(AudioChannelLayoutConverterTest, LayoutsBecomeChannelCounts) {
    EXPECT_EQ(AudioChannelLayoutConverter::ConvertKovraAudioChannelLayoutToInternal(AudioChannelLayout::Mono),
              tavrin::pipeline::audio::AudioChannels::kMono);
    EXPECT_EQ(AudioChannelLayoutConverter::ConvertKovraAudioChannelLayoutToInternal(AudioChannelLayout::Stereo),
              tavrin::pipeline::audio::AudioChannels::kStereo);
    EXPECT_NE(
        FailureOf([] {
            AudioChannelLayoutConverter::ConvertKovraAudioChannelLayoutToInternal(static_cast<AudioChannelLayout>(5));
        }).find("Unable to map tavrin::kovra::AudioChannels value [] to pipeline::audio::AudioChannels"),
        std::string::npos);
}

TEST(AudioChannelLayoutLexicalConverterTest, ReadsWholeWordsInAnyCaseAndWritesTheNames) {
    struct Case {
        const char* text;
        bool read;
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
            layout = static_cast<AudioChannelLayout>(7);
        }
        EXPECT_EQ(AudioChannelLayoutLexicalConverter::TryFromString(testCase.text, &layout), testCase.read)
            << "[" << testCase.text << "]";
        EXPECT_EQ(layout, testCase.read ? testCase.layout : static_cast<AudioChannelLayout>(7)) << testCase.text;
    }
    std::string text = "left over";
    EXPECT_TRUE(AudioChannelLayoutLexicalConverter::TryToString(AudioChannelLayout::Stereo, &text));
    EXPECT_EQ(text, "Stereo");
    EXPECT_TRUE(AudioChannelLayoutLexicalConverter::TryToString(AudioChannelLayout::Mono, &text));
    EXPECT_EQ(text, "Mono");
    EXPECT_TRUE(AudioChannelLayoutLexicalConverter::TryToString(static_cast<AudioChannelLayout>(5), &text));
    EXPECT_EQ(text, "");
}

}  // namespace
