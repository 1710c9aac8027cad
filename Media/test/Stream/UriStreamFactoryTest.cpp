#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ScratchDirectory.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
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
#include "Webrtc/IStreamOrigin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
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

Bytes BytesOf(const Payload& payload) {
    const auto& data = payload.GetMediaData();
    Bytes bytes(data->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = data->GetUInt8(i);
    }
    return bytes;
}

class UriStreamFactoryTest : public testing::Test {
protected:
    // The description of an origin as text, its CNAME replaced by "<cname>".
    std::string DescriptionOf(const webrtc::IStreamOrigin& origin) const {
        const auto text = services_.sdpSupport.Write(*origin.GetSdp());
        EXPECT_TRUE(text);
        return std::regex_replace(text ? *text : "", std::regex("cname:[0-9A-Za-z]{16}\n"), "cname:<cname>\n");
    }

    static protocol::sdp::SdpMediaSsrc SsrcOf(const webrtc::IStreamOrigin& origin) {
        protocol::sdp::SdpMediaSsrc ssrc = 0;
        EXPECT_EQ(origin.GetSdp()->GetSdpMedias().size(), 1u);
        EXPECT_TRUE(protocol::sdp::SdpAccessHelper::TryGetSsrc(origin.GetSdp()->GetSdpMedias().front(), &ssrc));
        return ssrc;
    }

    static std::string CnameOf(const webrtc::IStreamOrigin& origin) {
        return protocol::sdp::SdpAccessHelper::GetCname(origin.GetSdp()->GetSdpMedias().front());
    }

    // Pulls from a provider until it has given the number of media payloads asked for.
    static std::vector<std::shared_ptr<Payload>> Pull(IPayloadProvider* provider, size_t count) {
        std::vector<std::shared_ptr<Payload>> payloads;
        while (payloads.size() < count) {
            auto payload = provider->GetNextFrame();
            if (payload->GetMediaType() == MediaType::kControl) {
                if (payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                    pipeline::control::ControlPayloadType::kEndOfStream) {
                    break;
                }
                continue;
            }
            payloads.push_back(payload);
        }
        return payloads;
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
    const std::shared_ptr<IUriStreamFactory> uris(&factory_, [](IUriStreamFactory*) {});
    const auto stream = uris->CreateUriStream("file://" + folder_.File("clip.mp4"));
    ASSERT_NE(stream, nullptr);
    const auto& audio = stream->GetAudio();
    const auto& video = stream->GetVideo();
    ASSERT_TRUE(audio.streamOrigin && audio.payloadProvider && video.streamOrigin && video.payloadProvider);
    EXPECT_EQ(stream->GetMediaFrameReaderWorkerFactory(), workers_);
    EXPECT_FALSE(stream->IsStarted());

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
    const auto last = before->GetVideo().streamOrigin->GetStreamId().GetValue();
    // Only an empty text leaves the media URI unset; any other text names a URI, of an unknown type
    // when its scheme is unknown, and fails when it is read.
    EXPECT_THAT(tavrin::test::FailureOf([&] { factory_.CreateUriStream(""); }), testing::EndsWith("Uri is not set"));
    // No identifier went to an origin of the failed calls.
    const auto after = factory_.CreateUriStream("file://" + folder_.File("after.mp4"));
    EXPECT_EQ(after->GetAudio().streamOrigin->GetStreamId().GetValue(), last + 1);
}

TEST_F(UriStreamFactoryTest, BothTracksReadOneDecodeOfTheUriAsFfmpegDecodesIt) {
    const std::string path = folder_.File("clip.mp4");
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
    const Bytes expectedAudio =
        decode({"-f", "s16le", "-ac", "1", "-ar", "8000", "-af", "aresample=async=1:first_pts=0"});

    const auto stream = factory_.CreateUriStream("file://" + path);
    // The decoder writes both pipes: the two tracks are read at once, as two workers would.
    std::vector<std::shared_ptr<Payload>> audio;
    std::thread audioThread([&] { audio = Pull(stream->GetAudio().payloadProvider.get(), 10); });
    const auto video = Pull(stream->GetVideo().payloadProvider.get(), 10);
    audioThread.join();

    ASSERT_EQ(video.size(), 10u);
    const size_t frameSize = 320 * 240 * 3 / 2;
    for (size_t i = 0; i < video.size(); ++i) {
        const Bytes bytes = BytesOf(*video[i]);
        ASSERT_EQ(bytes.size(), frameSize);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expectedVideo.begin() + i * frameSize)) << "frame " << i;
        EXPECT_EQ(video[i]->GetPayloadIdentifier().GetValue(), SsrcOf(*stream->GetVideo().streamOrigin));
    }
    // Mono 8 kHz in 40-ms frames: 320 samples each.
    ASSERT_EQ(audio.size(), 10u);
    Bytes audioBytes;
    for (const auto& payload : audio) {
        const Bytes bytes = BytesOf(*payload);
        ASSERT_EQ(bytes.size(), 640u);
        audioBytes.insert(audioBytes.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(), SsrcOf(*stream->GetAudio().streamOrigin));
    }
    EXPECT_TRUE(std::equal(audioBytes.begin(), audioBytes.end(), expectedAudio.begin()));
    stream->GetAudio().payloadProvider->Interrupt();
}

}  // namespace
}  // namespace stream
}  // namespace media
}  // namespace tavrin
