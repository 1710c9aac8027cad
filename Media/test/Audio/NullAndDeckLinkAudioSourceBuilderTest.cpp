// The null audio source builder, which builds a silent paced source for null devices only, and the
// DeckLink one, which stands for capture cards this platform does not have.
#include "OpusTestStreams.h"

#include "CommonTest/FailureOf.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/Audio/DeckLinkAudioSourceBuilder.h"
#include "Media/Audio/NullAudioSourceBuilder.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/MediaStatus.h"
#include "Media/RenderDeviceSink.h"
#include "Media/RenderDeviceState.h"
#include "Media/SourceDeviceInfo.h"
#include "Pipeline/PayloadFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;
using pipeline::Payload;
using pipeline::audio::AudioChannels;

// The zero value of MediaStatus, which Start must return here for the test to go on.
constexpr auto kMediaStatusOk = static_cast<MediaStatus>(0);

class NullAndDeckLinkAudioSourceBuilderTest : public ::testing::Test {
protected:
    // Each call makes a builder with its own payload factory and clock, while the buffer factory
    // and the thread factory are shared through the fixture.
    std::shared_ptr<NullAudioSourceBuilder> NullBuilder() const {
        return std::make_shared<NullAudioSourceBuilder>(bufferFactory_, std::make_shared<pipeline::PayloadFactory>(),
                                                        std::make_shared<environment::TimeProvider>(),
                                                        threading_.threadFactory);
    }

    // Only the device type varies between the tests; the refusal message names it.
    static std::shared_ptr<const SourceDeviceInfo> Device(pipeline::SourceDeviceType type) {
        return std::make_shared<const SourceDeviceInfo>("device", pipeline::MediaType::kAudio, "own", type);
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    tavrin::test::ThreadingTestServices threading_;
};

TEST_F(NullAndDeckLinkAudioSourceBuilderTest, ANullDeviceGetsSilentFramesOfTheBuildersSettings) {
    const auto builder = NullBuilder();
    builder->WithAudioChannels(AudioChannels::kMono).WithAudioSampleRate(16000);
    // At 50 frames per second and 16 kHz a frame lasts 1000000 / 50 = 20000 us and holds 16000 /
    // 50 = 320 samples, which the checks below expect.
    builder->WithFramesPerSecond(50).WithMediaSourceIdentifier(pipeline::PayloadIdentifier(31));
    builder->WithSourceDevice(Device(pipeline::SourceDeviceType::kNull));
    const auto source = builder->BuildMediaSource();
    ASSERT_NE(source, nullptr);

    // The source delivers payloads while the test thread waits, so each access to the vector takes
    // this lock.
    std::mutex mutex;
    std::vector<std::shared_ptr<Payload>> received;
    const auto device = std::make_shared<RenderDeviceSink>(
        std::make_shared<RenderDeviceState>(threading_.eventHandlerFactory),
        pipeline::SharedPayloadSinkHandler([&](const std::shared_ptr<Payload>& payload) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(payload);
        }));
    // The sink is attached before the start, so the first frames are not missed.
    source->Attach(device);
    ASSERT_EQ(source->GetControls()->Start(), kMediaStatusOk);
    // Frames are paced in real time, so three of them take tens of milliseconds. The lock is taken
    // anew for each poll, which lets the handler add payloads in between.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return received.size() >= 3;
    }));
    // The source is declared before the mutex and the vector, so it is destroyed after them.
    // Stopping and detaching here ends delivery while both still exist.
    source->GetControls()->Stop();
    source->Detach();
    std::lock_guard<std::mutex> lock(mutex);
    // More than three frames may have arrived by now; the first three are enough to show that the
    // settings hold from frame to frame.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& payload = *received[i];
        EXPECT_EQ(payload.GetMediaProtocol(), MediaProtocol::kPcm);
        EXPECT_EQ(payload.GetPayloadIdentifier().GetValue(), 31u);
        EXPECT_EQ(payload.GetDuration().count(), 20000);
        EXPECT_EQ(payload.GetPayloadInfo().GetAudioInfo().samples, 320u);
        EXPECT_EQ(payload.GetPayloadInfo().GetAudioInfo().channels, AudioChannels::kMono);
        const auto samples = test::Samples(payload);
        // The size is checked as well because all_of is true for an empty range.
        EXPECT_EQ(samples.size(), 320u);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; }));
    }
}

TEST_F(NullAndDeckLinkAudioSourceBuilderTest, OtherDevicesAreRefusedByName) {
    const auto builder = NullBuilder();
    builder->WithSourceDevice(Device(pipeline::SourceDeviceType::kPhysical));
    // The refusal comes when the source is built, not when the device is set. EndsWith ignores
    // whatever text the exception puts before the message.
    EXPECT_THAT(tavrin::test::FailureOf([&] { builder->BuildMediaSource(); }),
                ::testing::EndsWith(": NullAudioSourceBuilder called to build [physical] source"));
}

TEST_F(NullAndDeckLinkAudioSourceBuilderTest, DeckLinkRefusesEveryBuildAndAnEmptySetOfSampleTypes) {
    // Every dependency is null, so the setters and the refusal tested here must work without them.
    DeckLinkAudioSourceBuilder builder(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
    builder.WithAcceptableOutputSampleTypes({MediaProtocol::kPcm});
    // The set is checked in the setter itself, after a set with one type was accepted, so the
    // failure is due to the empty set alone.
    EXPECT_THAT(tavrin::test::FailureOf([&] { builder.WithAcceptableOutputSampleTypes({}); }),
                ::testing::EndsWith(": There needs to be at least one acceptable output sample type"));
    builder.WithAudioSampleRate(48000).WithAudioChannels(AudioChannels::kStereo);
    // The build fails even though sample types, rate and channels were all set, so no missing
    // setting is the cause.
    EXPECT_THAT(tavrin::test::FailureOf([&] { builder.BuildMediaSource(); }),
                ::testing::EndsWith(": DeckLink is not available"));
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
