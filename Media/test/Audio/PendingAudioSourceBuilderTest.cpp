#include "Media/MpegTs/MpegTsSocketAudioSourceBuilder.h"
#include "Media/SourceDeviceInfo.h"

#include "MediaTest/RecordingSourceBuilders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace audio {
namespace {

// A build these builders cannot make is refused, never faked.
TEST(PendingAudioSourceBuilderTest, EveryBuilderTakesItsSettingsAndRefusesToBuildByName) {
    struct Case {
        std::shared_ptr<IAudioSourceBuilder> builder;
        std::string name;
        std::string refusal;
    };
    const Case cases[] = {
        // Builds once given the identifier of its stream.
        {std::make_shared<mpegts::MpegTsSocketAudioSourceBuilder>(nullptr, nullptr), "MpegTsSocketAudioSourceBuilder",
         "outputPayloadIdentifier_ should be set"},
    };
    for (const auto& c : cases) {
        const auto& builder = c.builder;
        builder->WithAudioSampleRate(48000);
        builder->WithSourceDevice(
            std::make_shared<const SourceDeviceInfo>("device", pipeline::MediaType::kAudio, "own"));
        EXPECT_THAT(tavrin::test::FailureOf([&] { builder->BuildMediaSource(); }),
                    ::testing::EndsWith(": " + c.refusal))
            << c.name;
    }
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
