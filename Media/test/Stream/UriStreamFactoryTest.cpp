/*
 * Tests a factory that turns a URI into a playing stream with one audio and one video origin, with
 * ffmpeg's own decode of a clip as the reference. The fixture builds the factory over its stream
 * manager, and FactoryOver builds another over a wrapped manager, so that a test can act after an
 * origin is made and before the factory gets it back. One test uses that moment to subscribe a
 * TrackCollector to each origin, another to throw in place of returning the video origin. Payloads
 * are delivered on other threads, so collectors keep them in a locked state on which the test
 * waits.
 */
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ScratchDirectory.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ProcessUtilities.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ThreadFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Media/IPayloadProvider.h"
#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Media/Stream/UriStream.h"
#include "Media/Stream/UriStreamFactory.h"
#include "Media/UriMediaSourceReaderFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using Bytes = std::vector<uint8_t>;

// The vector is sized from the buffer first, so an empty buffer gives an empty vector. The result
// is a copy and stays valid after the payload is released.
Bytes BytesOf(const Payload& payload) {
    const auto& data = payload.GetMediaData();
    Bytes bytes(data->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = data->GetUInt8(i);
    }
    return bytes;
}

// Collects the media payloads that reach a subscription of an origin, from any thread; what it
// collects outlives it, for a delivery still under way when it goes.
class TrackCollector {
public:
    void Subscribe(const webrtc::test::StreamTestServices& services,
                   const std::shared_ptr<webrtc::IStreamOrigin>& origin) {
        subscription_ = services.streamManager->SubscribeToStream(origin);
        // The handler captures the shared state by value and not `this`, so a delivery that runs
        // while the collector is being destroyed still has a mutex and a list to work on.
        registration_ = subscription_->RegisterRtpMessageHandler(
            [state = state_](const std::shared_ptr<Payload>& payload) {
                // Control payloads are left out so that positions in the list are positions in the
                // track: the tests compare payload i with decoded frame i.
                if (payload->GetMediaType() != MediaType::kControl) {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->payloads.push_back(payload);
                    state->condition.notify_all();
                }
                return true;
            },
            "UriStreamFactoryTest");
    }

    // The predicate is checked under the lock before the first wait, so payloads that came earlier
    // count and no notification can be missed. On a timeout the result is the predicate's last
    // value, false while fewer than `count` have come.
    bool WaitFor(size_t count, std::chrono::seconds timeout) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->condition.wait_for(lock, timeout, [&] { return state_->payloads.size() >= count; });
    }

    size_t Count() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->payloads.size();
    }

    // Copies the pointers under the lock, so the caller can read them while more payloads arrive.
    // The count is clamped: asking for 10 when 4 have come gives 4.
    std::vector<std::shared_ptr<Payload>> First(size_t count) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto& payloads = state_->payloads;
        return {payloads.begin(), payloads.begin() + static_cast<std::ptrdiff_t>(std::min(count, payloads.size()))};
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        std::vector<std::shared_ptr<Payload>> payloads;
    };

    // Declared before the subscription and the registration, and so destroyed after them: the
    // registration goes first, then the subscription it was made on, then this reference to the
    // state.
    const std::shared_ptr<State> state_ = std::make_shared<State>();
    std::shared_ptr<webrtc::IStreamSubscription> subscription_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

// The stream manager, telling the test of every origin it creates before the origin goes back.
class StreamManagerRecorder final : public webrtc::IStreamManager {
public:
    explicit StreamManagerRecorder(std::shared_ptr<webrtc::IStreamManager> inner) : inner_(std::move(inner)) {}

    std::shared_ptr<webrtc::IStreamOrigin> CreateStream(const std::shared_ptr<protocol::sdp::Sdp>& sdp) override {
        auto origin = inner_->CreateStream(sdp);
        // Recorded before the callback runs, so the callback can tell origins apart by
        // `created.size()`: 1 for the first, 2 for the second. If the callback throws, the origin
        // stays in the list though the caller never receives it.
        created.push_back(origin);
        if (onCreated) {
            onCreated(origin);
        }
        return origin;
    }
    // This call and the two lookups below go straight to the inner manager and leave no record; an
    // origin inserted here does not appear in `created`.
    void InsertStream(const std::shared_ptr<webrtc::IStreamOrigin>& origin) override { inner_->InsertStream(origin); }
    std::shared_ptr<webrtc::IStreamSubscription> SubscribeToStream(
        const std::shared_ptr<webrtc::IStream>& stream) const override {
        return inner_->SubscribeToStream(stream);
    }
    bool TryGetStream(const protocol::rtp::StreamIdentifier& identifier,
                      std::shared_ptr<webrtc::IStreamOrigin>* origin) const override {
        return inner_->TryGetStream(identifier, origin);
    }

    // The pointer does not own the recorder, which lives on the test's stack, hence the empty
    // deleter. The recorder has to outlive everything that was given this pointer.
    std::shared_ptr<webrtc::IStreamManager> AsManager() {
        return std::shared_ptr<webrtc::IStreamManager>(this, [](webrtc::IStreamManager*) {});
    }

    // These are strong references: a recorded origin stays alive as long as the recorder does,
    // whoever else lets go of it.
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> created;
    std::function<void(const std::shared_ptr<webrtc::IStreamOrigin>&)> onCreated;

private:
    const std::shared_ptr<webrtc::IStreamManager> inner_;
};

// Members are initialised in the order of their declaration, and the later ones take the earlier
// ones as arguments, so a new member has to stand below whatever its initialiser reads.
class UriStreamFactoryTest : public testing::Test {
protected:
    // A factory like the fixture's over another stream manager.
    UriStreamFactory FactoryOver(const std::shared_ptr<webrtc::IStreamManager>& manager) const {
        // The readers, the workers and the disposable factory are the fixture's own, while the
        // SSRC, random string and SDP text helpers are made anew for each factory.
        return UriStreamFactory(
            manager, services_.disposableFactory, readers_, workers_, std::make_shared<protocol::sdp::SsrcGenerator>(),
            std::make_shared<random::AlphaNumericRandomStringGenerator>(),
            std::make_shared<protocol::sdp::SdpStringReaderWriter>(services_.sdpSupport.factory.GetReader(),
                                                                   services_.sdpSupport.factory.GetWriter()));
    }

    // The description of an origin as text, its CNAME replaced by "<cname>".
    std::string DescriptionOf(const webrtc::IStreamOrigin& origin) const {
        const auto text = services_.sdpSupport.Write(*origin.GetSdp());
        EXPECT_TRUE(text);
        // The pattern wants exactly 16 letters or digits up to the line's end. A CNAME of another
        // shape is not replaced, so the comparison with the expected text fails and the shape is
        // tested too.
        return std::regex_replace(text ? *text : "", std::regex("cname:[0-9A-Za-z]{16}\n"), "cname:<cname>\n");
    }

    static protocol::sdp::SdpMediaSsrc SsrcOf(const webrtc::IStreamOrigin& origin) {
        protocol::sdp::SdpMediaSsrc ssrc = 0;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that has a result.
        EXPECT_EQ(origin.GetSdp()->GetSdpMedias().size(), 1u);
        EXPECT_TRUE(protocol::sdp::SdpAccessHelper::TryGetSsrc(origin.GetSdp()->GetSdpMedias().front(), &ssrc));
        return ssrc;
    }

    static std::string CnameOf(const webrtc::IStreamOrigin& origin) {
        return protocol::sdp::SdpAccessHelper::GetCname(origin.GetSdp()->GetSdpMedias().front());
    }

    tavrin::test::ScratchDirectory folder_;
    webrtc::test::StreamTestServices services_;
    tavrin::test::ThreadingTestServices threads_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("UriStreamTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<environment::TimeProvider> clock_ = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<UriMediaSourceReaderFactory> readers_ = std::make_shared<UriMediaSourceReaderFactory>(
        std::make_shared<pipeline::PayloadFactory>(),
        std::make_shared<pipeline::ControlPacketFactory>(buffers_, std::make_shared<pipeline::PayloadFactory>(),
                                                         clock_),
        buffers_, clock_, std::make_shared<const environment::ProcessUtilities>(), logger_);
    std::shared_ptr<const MediaFrameReaderWorkerFactory> workers_ =
        std::make_shared<const MediaFrameReaderWorkerFactory>(clock_, threads_.threadFactory);
    // Last, since it takes the services, readers and workers above; it is also the first of the
    // members to be destroyed.
    UriStreamFactory factory_{services_.streamManager,
                              services_.disposableFactory,
                              readers_,
                              workers_,
                              std::make_shared<protocol::sdp::SsrcGenerator>(),
                              std::make_shared<random::AlphaNumericRandomStringGenerator>(),
                              std::make_shared<protocol::sdp::SdpStringReaderWriter>(
                                  services_.sdpSupport.factory.GetReader(), services_.sdpSupport.factory.GetWriter())};
};

TEST_F(UriStreamFactoryTest, EachTrackGetsARegisteredOriginDescribingTheReadersFormat) {
    // The first stream is made through the interface, to show that the call works that way as
    // well. The empty deleter leaves the fixture in charge of its member.
    const std::shared_ptr<IUriStreamFactory> uris(&factory_, [](IUriStreamFactory*) {});
    // Nothing in this test writes a clip to this path. A stream, its origins and their
    // descriptions are expected all the same, so they cannot depend on the content of the file.
    const auto stream = uris->CreateUriStream("file://" + folder_.File("clip.mp4"));
    ASSERT_NE(stream, nullptr);
    const auto& audio = stream->GetAudio();
    const auto& video = stream->GetVideo();
    // Fatal, because the origins are dereferenced from here on.
    ASSERT_TRUE(audio.streamOrigin && audio.payloadProvider && video.streamOrigin && video.payloadProvider);
    EXPECT_EQ(stream->GetMediaFrameReaderWorkerFactory(), workers_);
    // Handed over playing.
    EXPECT_TRUE(stream->IsStarted());

    // Seven lines, no session lines, no channel count.
    const auto audioSsrc = std::to_string(SsrcOf(*audio.streamOrigin));
    EXPECT_EQ(DescriptionOf(*audio.streamOrigin),
              "m=audio 1 RTP/AVPF 0\na=mid:audio\na=rtpmap:0 PCM/8000\na=sendonly\na=x-origin\n"
              "a=x-sdp-origination:unknown\na=ssrc:" +
                  audioSsrc + " cname:<cname>\n");
    const auto videoSsrc = std::to_string(SsrcOf(*video.streamOrigin));
    EXPECT_EQ(DescriptionOf(*video.streamOrigin),
              "m=video 1 RTP/AVPF 105\na=mid:video\na=rtpmap:105 I420/90000\na=sendonly\na=x-origin\n"
              "a=x-sdp-origination:unknown\na=ssrc:" +
                  videoSsrc + " cname:<cname>\n");
    EXPECT_NE(audioSsrc, videoSsrc);
    EXPECT_NE(CnameOf(*audio.streamOrigin), CnameOf(*video.streamOrigin));

    // Both origins are findable through the stream manager.
    for (const auto* origin : {audio.streamOrigin.get(), video.streamOrigin.get()}) {
        std::shared_ptr<webrtc::IStreamOrigin> found;
        ASSERT_TRUE(services_.streamManager->TryGetStream(origin->GetStreamId(), &found));
        // Compares addresses: the manager has to return the same object that the stream holds, not
        // an equal one.
        EXPECT_EQ(found.get(), origin);
    }

    // A second stream of another URI draws its own SSRCs and CNAMEs.
    const auto other = factory_.CreateUriStream("file://" + folder_.File("other.mp4"));
    for (const auto* origin : {other->GetAudio().streamOrigin.get(), other->GetVideo().streamOrigin.get()}) {
        EXPECT_NE(std::to_string(SsrcOf(*origin)), audioSsrc);
        EXPECT_NE(std::to_string(SsrcOf(*origin)), videoSsrc);
        EXPECT_NE(CnameOf(*origin), CnameOf(*audio.streamOrigin));
        EXPECT_NE(CnameOf(*origin), CnameOf(*video.streamOrigin));
    }
}

TEST_F(UriStreamFactoryTest, AnEmptyUriFailsBeforeAnyOriginIsMade) {
    const auto before = factory_.CreateUriStream("file://" + folder_.File("before.mp4"));
    // The video origin is made after the audio one, so its identifier is the last one given out so
    // far.
    const auto last = before->GetVideo().streamOrigin->GetStreamId().GetValue();
    // Only an empty text leaves the media URI unset; any other text names a URI, of an unknown type
    // when its scheme is unknown, and fails when it is read.
    EXPECT_THAT(tavrin::test::FailureOf([&] { factory_.CreateUriStream(""); }), testing::EndsWith("Uri is not set"));
    // No identifier went to an origin of the failed calls.
    const auto after = factory_.CreateUriStream("file://" + folder_.File("after.mp4"));
    // Identifiers are expected to be consecutive. If the first stream took 7 and 8, this audio
    // origin must get 9; had the empty URI cost an audio origin, that one would have taken 9 and
    // this one 10.
    EXPECT_EQ(after->GetAudio().streamOrigin->GetStreamId().GetValue(), last + 1);
}

TEST_F(UriStreamFactoryTest, BothTracksReadOneDecodeOfTheUriAsFfmpegDecodesIt) {
    const std::string path = folder_.File("clip.mp4");
    // Makes a one-second clip with 25 pictures of 320x240 and a 440 Hz tone at 44.1 kHz. The audio
    // has to be resampled to reach the 8 kHz of the track, so the resampling is under test as
    // well.
    ASSERT_EQ(tavrin::test::ExternalProcess::Run({"ffmpeg",    "-hide_banner",
                                                  "-loglevel", "error",
                                                  "-f",        "lavfi",
                                                  "-i",        "testsrc=size=320x240:rate=25",
                                                  "-f",        "lavfi",
                                                  "-i",        "sine=frequency=440:sample_rate=44100",
                                                  "-c:v",      "libx264",
                                                  "-c:a",      "aac",
                                                  "-t",        "1",
                                                  "-y",        path})
                  .exitCode,
              0);
    // Decodes the clip with the given output options and returns the raw bytes. Both calls write
    // the same file, which works because each reads it fully into memory before the next
    // overwrites it.
    auto decode = [&](const std::vector<std::string>& output) {
        const std::string raw = folder_.File("reference.raw");
        std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path};
        command.insert(command.end(), output.begin(), output.end());
        command.insert(command.end(), {"-y", raw});
        EXPECT_EQ(tavrin::test::ExternalProcess::Run(command).exitCode, 0);
        std::ifstream stream(raw, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    };
    const Bytes expectedVideo = decode({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-r", "25/1"});
    // Mono 16-bit samples at 8 kHz, the format the audio origin describes. The filter lines the
    // samples up with their time stamps and starts them at time zero, so that byte 0 of the
    // reference is the start of the track.
    const Bytes expectedAudio =
        decode({"-f", "s16le", "-ac", "1", "-ar", "8000", "-af", "aresample=async=1:first_pts=0"});

    // Subscribed before the stream plays, so that no payload goes past unseen.
    TrackCollector audio;
    TrackCollector video;
    StreamManagerRecorder recorder(services_.streamManager);
    // The recorder has already stored the origin when this runs, so a size of 1 means the audio
    // origin and a size of 2 the video one.
    recorder.onCreated = [&](const std::shared_ptr<webrtc::IStreamOrigin>& origin) {
        (recorder.created.size() == 1 ? audio : video).Subscribe(services_, origin);
    };
    // The factory is a temporary and is gone after this statement, while the stream plays on. The
    // stream is declared after the recorder and the collectors, so it is destroyed before them.
    const auto stream = FactoryOver(recorder.AsManager()).CreateUriStream("file://" + path);
    // The stream's own workers read both tracks at once into their origins, paced by their time stamps.
    ASSERT_TRUE(audio.WaitFor(10, std::chrono::seconds(20))) << "audio payloads: " << audio.Count();
    ASSERT_TRUE(video.WaitFor(10, std::chrono::seconds(20))) << "video payloads: " << video.Count();
    const auto audioPayloads = audio.First(10);
    const auto videoPayloads = video.First(10);

    // In yuv420p the two chroma planes have a quarter of the luma samples each: 76800 + 2 * 19200
    // = 115200 bytes.
    const size_t frameSize = 320 * 240 * 3 / 2;
    for (size_t i = 0; i < videoPayloads.size(); ++i) {
        const Bytes bytes = BytesOf(*videoPayloads[i]);
        ASSERT_EQ(bytes.size(), frameSize);
        // Picture i starts at i * 115200 in the reference, picture 2 at 230400, so a picture that
        // was lost, repeated or out of order shows up as a difference.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expectedVideo.begin() + i * frameSize)) << "frame " << i;
        EXPECT_EQ(videoPayloads[i]->GetPayloadIdentifier().GetValue(), SsrcOf(*stream->GetVideo().streamOrigin));
    }
    // Mono 8 kHz in 40-ms frames: 320 samples each.
    Bytes audioBytes;
    for (const auto& payload : audioPayloads) {
        const Bytes bytes = BytesOf(*payload);
        // Two bytes for each of the 320 samples.
        ASSERT_EQ(bytes.size(), 640u);
        audioBytes.insert(audioBytes.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(), SsrcOf(*stream->GetAudio().streamOrigin));
    }
    // The ten frames are joined into 6400 bytes and compared with the start of the reference, so a
    // gap or an overlap between two frames fails too.
    EXPECT_TRUE(std::equal(audioBytes.begin(), audioBytes.end(), expectedAudio.begin()));
}

// The video origin fails after the audio one was made: the call fails with the failure's text, and
// the audio origin is no longer registered.
TEST_F(UriStreamFactoryTest, AFailedVideoOriginReleasesTheAudioOrigin) {
    StreamManagerRecorder recorder(services_.streamManager);
    recorder.onCreated = [&](const std::shared_ptr<webrtc::IStreamOrigin>&) {
        // The second origin is the video one. It exists in the inner manager by now, but the throw
        // keeps it from reaching the factory.
        if (recorder.created.size() == 2) {
            throw system::TavrinException("video origin refused", __FILE__, __LINE__);
        }
    };
    // Only the end is compared, so the test does not depend on what the exception's text puts in
    // front of the message.
    EXPECT_THAT(tavrin::test::FailureOf(
                    [&] { FactoryOver(recorder.AsManager()).CreateUriStream("file://" + folder_.File("v.mp4")); }),
                testing::EndsWith("video origin refused"));
    // Shows that the call got as far as the video origin, and makes the access to the first entry
    // below valid.
    ASSERT_EQ(recorder.created.size(), 2u);
    const auto audio = recorder.created.front();
    std::shared_ptr<webrtc::IStreamOrigin> found;
    // The recorder still holds the audio origin, so the lookup cannot fail merely because the
    // origin has died: it must have been taken out of the manager.
    EXPECT_FALSE(services_.streamManager->TryGetStream(audio->GetStreamId(), &found));
}

}  // namespace
}  // namespace stream
}  // namespace media
}  // namespace tavrin
