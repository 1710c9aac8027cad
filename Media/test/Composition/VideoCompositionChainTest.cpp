// The chain that composes the sources of one subscription: VP8 fragments of three sources go in, VP8
// of one picture-in-picture stream comes out, which ffprobe reads and ffmpeg decodes; the decoded
// picture is compared region by region with the sources scaled by libyuv.
#include "CompositionFrames.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/ISynchronizationService.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/VideoCompositionFiltersFactory.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Video/Vp8VideoCodecStrategy.h"
#include "Video/VpxVideoEncoder.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::I420Picture;
using test::MakeFrame;
using test::MakePattern;
using test::RegionPsnr;
using test::Scaled;

// Passes payloads through untouched and reports no contexts and no time base, so the timestamps
// chosen by the test reach the chain as they are.
class CompositionChainSynchronization final : public ISynchronizationService {
public:
    std::shared_ptr<pipeline::Payload> Synchronize(const std::shared_ptr<pipeline::Payload>& payload) override {
        return payload;
    }
    const ContextMap& GetContextMap() const override { return contexts_; }
    boost::optional<std::shared_ptr<const SynchronizationTimeBase>> GetTimeBase() const override { return boost::none; }

private:
    ContextMap contexts_;
};

// Appends the low bytes of a value in little-endian order, as IVF wants its numbers: 640 in two
// bytes becomes 0x80, 0x02. Higher bytes are dropped silently, so 70000 in two bytes would read
// back as 4464. The count must not exceed 8, the width of the value.
void CompositionChainPut(std::string* out, uint64_t value, int bytes) {
    for (int index = 0; index < bytes; ++index) {
        out->push_back(static_cast<char>(value >> (8 * index)));
    }
}

// Wraps encoded frames in an IVF container so that the external tools can read them. The fields
// before the first frame add up to the 32 bytes that the header states as its own length; a field
// added or resized would shift every frame behind it.
std::string CompositionChainIvf(uint64_t width, uint64_t height,
                                const std::vector<std::shared_ptr<pipeline::Payload>>& frames) {
    std::string file = "DKIF";
    CompositionChainPut(&file, 0, 2);
    CompositionChainPut(&file, 32, 2);
    file += "VP80";
    CompositionChainPut(&file, width, 2);
    CompositionChainPut(&file, height, 2);
    CompositionChainPut(&file, 30, 4);
    CompositionChainPut(&file, 1, 4);
    CompositionChainPut(&file, frames.size(), 4);
    CompositionChainPut(&file, 0, 4);
    for (size_t index = 0; index < frames.size(); ++index) {
        const auto picture = test::PictureOf(frames[index]);
        // Each frame is preceded by its byte length and an 8-byte timestamp. The index serves as
        // timestamp, counted in the header's 1/30 second units, so the payloads' own times do not
        // enter the file.
        CompositionChainPut(&file, picture.bytes.size(), 4);
        CompositionChainPut(&file, index, 8);
        file.append(picture.bytes.begin(), picture.bytes.end());
    }
    return file;
}

TEST(VideoCompositionChainTest, ThreeSourcesOfOneStreamBecomeOnePictureInPictureVp8Stream) {
    media::test::TranscoderTestServices services;
    // Three a=ssrc lines under a single video section make three sources of one stream, so one
    // subscription covers them all.
    const auto origin = services.streams.streamFactory->CreateStreamOrigin(
        services.streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                              "m=video 9 UDP/TLS/RTP/SAVPF 100\nc=IN IP4 0.0.0.0\na=rtpmap:100 VP8/90000\n"
                              "a=ssrc:11 cname:chain\na=ssrc:22 cname:chain\na=ssrc:33 cname:chain\n"));
    const auto subscription = services.streams.streamFactory->CreateStreamSubscription(origin);
    const VideoCompositionFiltersFactory factory(
        services.codecs, services.payloadPipelineFactory, services.bufferFactory, services.payloadFactory,
        services.controlPackets, services.timeProvider, services.threads, nullptr, nullptr,
        std::make_shared<AncillaryDataManagerFactory>(services.timeProvider, services.bufferFactory, nullptr, nullptr,
                                                      services.logger),
        services.logger);

    // Shared with the collector: the multiplexing thread may still deliver after the chain is released.
    struct Collected {
        std::mutex mutex;
        std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    };
    const auto collected = std::make_shared<Collected>();
    {
        const auto filters = factory.CreateVideoCompositionFilters(
            std::make_shared<CompositionChainSynchronization>(), subscription, std::chrono::microseconds(500000),
            {"WebM"}, std::chrono::microseconds(100000), {pipeline::MediaProtocol::kVp8});
        const auto builder = services.payloadPipelineFactory->CreatePayloadPipelineBuilder();
        // Filters run in the order they are added, so the collector has to come last to see the
        // composed and encoded output.
        for (const auto& filter : filters) {
            builder->AddFilter(filter);
        }
        // Captures the shared pointer by value, which keeps the list and its mutex alive for late
        // deliveries. Nothing is handed to the next sink; the chain ends here.
        builder->AddFilter(std::make_shared<pipeline::GenericFilter>(
            [collected](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler&) {
                if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
                    std::lock_guard<std::mutex> lock(collected->mutex);
                    collected->payloads.push_back(payload);
                }
            },
            "collector"));
        const auto chain = builder->BuildPayloadPipeline();

        // Each source encoded and fragmented as a sender would, numbered per source.
        const std::vector<std::pair<uint64_t, I420Picture>> sources = {
            {11, MakePattern(320, 240, 1)}, {22, MakePattern(320, 240, 2)}, {33, MakePattern(640, 480, 3)}};
        // One encoder for each source, because VP8 predicts a frame from earlier ones; a shared
        // encoder would mix the three pictures.
        std::vector<std::shared_ptr<VpxVideoEncoder>> encoders;
        for (const auto& source : sources) {
            encoders.push_back(std::make_shared<VpxVideoEncoder>(services.bufferFactory, services.payloadFactory,
                                                                 pipeline::PayloadIdentifier(source.first),
                                                                 std::make_shared<Vp8VideoCodecStrategy>(), boost::none,
                                                                 true, false, system::BitsPerSecond(2000000), true));
            encoders.back()->Initialize();
        }
        const auto fragmentizers = services.codecs->CreateFragmentizerFilters(pipeline::MediaProtocol::kVp8);
        // The loop below sends everything through the front filter alone, so the list must hold
        // exactly one.
        ASSERT_EQ(fragmentizers.size(), 1u);
        // Counts fragments, not frames: if the first frame of a source splits into three, they get
        // 0 to 2 and its next frame starts at 3.
        std::vector<uint64_t> sequence(sources.size(), 0);
        constexpr int kFrames = 20;
        for (int frame = 0; frame < kFrames; ++frame) {
            for (size_t s = 0; s < sources.size(); ++s) {
                // The three sources share the timestamp of each round, from 1000000 up to 1633327
                // for the twentieth frame, so their pictures belong together in time.
                const auto raw = MakeFrame(services.bufferFactory, sources[s].second, sources[s].first, 33333,
                                           1000000 + frame * 33333);
                // Encoder, fragmentizer and chain are nested through sinks that capture the loop
                // variables by reference. This depends on the sinks being called before
                // ApplyFilter returns; a later call would find other values of s or none.
                encoders[s]->ApplyFilter(
                    raw, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow encoded) {
                        fragmentizers.front()->ApplyFilter(
                            encoded, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow fragment) {
                                // Starts from the fragment and sets only its number and SSRC, so
                                // the chain can tell the sources apart and order the fragments of
                                // each.
                                pipeline::PayloadBuilder numbered(fragment);
                                chain->ApplyFilters(
                                    numbered.WithSequenceNumber(sequence[s]++)
                                        .WithPayloadIdentifier(pipeline::PayloadIdentifier(sources[s].first))
                                        .BuildPayload());
                            }));
                    }));
            }
            // Keeps the rounds close to real time, matching the timestamp step of 33333
            // microseconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        for (const auto& encoder : encoders) {
            encoder->Deinitialize();
        }
        // The multiplexing thread holds frames for two seconds before composing them.
        for (int wait = 0; wait < 100; ++wait) {
            {
                // Locked in a scope of its own so that the mutex is free during the sleep;
                // otherwise the collector could not add frames while this thread waits.
                std::lock_guard<std::mutex> lock(collected->mutex);
                // Ten frames end the wait early. Without them it gives up after 100 rounds of 100
                // ms, about ten seconds, and the check further down still accepts five.
                if (collected->payloads.size() >= 10) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // The test goes on with a copy taken under the lock, since the shared list may still grow
    // after the chain has been released.
    std::vector<std::shared_ptr<pipeline::Payload>> encoded;
    {
        std::lock_guard<std::mutex> lock(collected->mutex);
        encoded = collected->payloads;
    }
    ASSERT_GE(encoded.size(), 5u);
    for (const auto& payload : encoded) {
        EXPECT_EQ(payload->GetMediaProtocol(), pipeline::MediaProtocol::kVp8);
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(), 33u) << "the last SSRC names the composed stream";
    }

    ::tavrin::test::ScratchDirectory scratch("composition-chain");
    const std::string file = scratch.WriteFile("composed.ivf", CompositionChainIvf(640, 480, encoded));
    // Needs ffprobe on the machine. The csv writer with p=0 leaves out the section name, so the
    // output is just the codec, width and height.
    const auto probe = ::tavrin::test::ExternalProcess::Run(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0", file});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    EXPECT_EQ(probe.output, "vp8,640,480\n");
    // Writes bare planar 4:2:0 frames one after another with no headers, so frames are found by
    // size alone.
    const auto decode = ::tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-y", scratch.File("out.yuv")});
    ASSERT_EQ(decode.exitCode, 0) << decode.errors;
    const std::string decoded = scratch.ReadFile("out.yuv");
    // 307200 luma bytes plus two chroma planes of 76800 each: 460800 bytes for one frame.
    const size_t frameSize = 640 * 480 * 3 / 2;
    ASSERT_GE(decoded.size(), frameSize);
    // Cut from the end of the file, so the number of decoded frames need not be known.
    I420Picture last{640, 480, std::vector<uint8_t>(decoded.end() - frameSize, decoded.end())};

    // The last SSRC fills the background; 11 and 22 form the row in the bottom-right corner, at most
    // 0.33 of the height: 158 pixels high, 210 wide, 2 apart.
    const auto thumbnail11 = Scaled(MakePattern(320, 240, 1), 210, 158);
    const auto thumbnail22 = Scaled(MakePattern(320, 240, 2), 210, 158);
    const auto backgroundCorner = Scaled(MakePattern(640, 480, 3), 640, 480);
    // Only the top-left 200 x 200 of the background is compared. The thumbnails begin at row 322,
    // so this area shows source 33 alone.
    I420Picture topLeft{200, 200, std::vector<uint8_t>(200 * 200 * 3 / 2)};
    for (int plane = 0; plane < 3; ++plane) {
        // The chroma planes have half the luma resolution in both directions, so 200 x 200 pixels
        // need 100 x 100 samples there.
        const uint64_t size = plane == 0 ? 200 : 100;
        for (uint64_t y = 0; y < size; ++y) {
            for (uint64_t x = 0; x < size; ++x) {
                topLeft.Plane(plane)[y * topLeft.Stride(plane) + x] = backgroundCorner.At(plane, x, y);
            }
        }
    }
    const double background = RegionPsnr(last, topLeft, 0, 0);
    // Counted back from the right edge: 640 - 210 = 430 for source 22, and 430 - 2 - 210 = 218 for
    // source 11. Both begin at row 480 - 158 = 322.
    const double first = RegionPsnr(last, thumbnail11, 218, 322);
    const double second = RegionPsnr(last, thumbnail22, 430, 322);
    // A control measurement: the picture of source 22 compared at the place of source 11.
    const double swapped = RegionPsnr(last, thumbnail22, 218, 322);
    // The pictures went through lossy VP8 twice, once on the way in and once on the way out, so
    // only a close likeness can be asked for, not a near-exact match.
    EXPECT_GT(background, 25.0);
    EXPECT_GT(first, 25.0);
    EXPECT_GT(second, 25.0);
    // The wrong picture must score at least 5 dB lower; with the right one at 32 dB, it has to
    // stay below 27. This shows that the measurement really tells the two patterns apart.
    EXPECT_LT(swapped, first - 5.0) << "the row follows ascending SSRCs";
    std::cout << "PSNR background " << background << " dB, thumbnails " << first << " and " << second << " dB, swapped "
              << swapped << " dB\n";
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
