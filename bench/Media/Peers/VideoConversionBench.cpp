// Converting 720p NV12 frames to H.264 RTP: through a video stream conversion (raw stream in, the
// conversion's encoding pipeline on its own threads, RTP out of the new stream) against the same
// encoding chain and packetizer called directly on the benchmark's thread. One frame at a time in both:
// each frame's last packet is awaited before the next frame goes in. Frames per second (items per second).
#include "Support/GradientVideoFrames.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/IBuffer.h"
#include "Media/Video/EncoderOptions.h"
#include "Media/Video/VideoPipelineFiltersFactory.h"
#include "MediaTest/VideoConversionTestServices.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Protocol/Rtp/RtpEncoderFilter.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace tavrin;
using pipeline::MediaProtocol;
using pipeline::Payload;

// Times the same NV12 to H.264 work along two paths, so that their difference shows what the
// stream and thread machinery around the encoder costs. The first benchmark publishes frames to an
// origin and counts packets in a handler on the converted stream. The second builds the filter
// chain itself and pushes each payload through it by recursion. Both use the same source pictures,
// payload type and frame counter, and both hold back the next frame until the current one is
// complete, so they measure one frame in flight and not a filled pipeline.
constexpr uint32_t kVideoConversionBenchWidth = 1280;
constexpr uint32_t kVideoConversionBenchHeight = 720;
constexpr int kVideoConversionBenchFrames = 30;
constexpr int64_t kVideoConversionBenchFrameDurationUs = 33333;
// The same number as 4660 in the a=ssrc lines of the origin's description. The direct benchmark
// passes it to the encoder filters as the payload identifier.
constexpr uint32_t kVideoConversionBenchSsrc = 0x1234;

const bench::GradientVideoFrames kVideoConversionBenchSource{
    kVideoConversionBenchWidth,           kVideoConversionBenchHeight, kVideoConversionBenchFrames,
    kVideoConversionBenchFrameDurationUs, kVideoConversionBenchSsrc,   MediaProtocol::kNv12};

// Counts the frames whose last RTP packet has come out.
class VideoConversionBenchFrameCounter {
public:
    void Count(const Payload& packet) {
        if (packet.GetMarker() != pipeline::MediaMarker::kLastPacketInFrame) {
            return;
        }
        // Packets may be delivered on another thread than the one that waits, so the count changes
        // only under the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        ++frames_;
        changed_.notify_all();
    }
    // Checks the count before sleeping, so a frame that was finished before this call costs no
    // wait. After ten seconds without reaching the target it returns false, and the caller ends
    // the run with an error.
    bool WaitFor(int64_t frames) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return frames_ >= frames; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t frames_ = 0;
};

void BM_Convert720pNv12ToH264RtpThroughConversion(benchmark::State& state) {
    media::test::VideoConversionTestServices services;
    // The origin is described as raw NV12 under payload type 96; the conversion target below is
    // H.264 under 101.
    const auto origin = services.streams.streamManager->CreateStream(services.streams.Read(
        webrtc::test::StreamTestServices::SessionLines() +
        "m=video 9 RTP/AVPF 96\na=rtpmap:96 NV12/90000\na=x-sdp-origination:get-user-media\na=ssrc:4660 "
        "cname:bench\na=ssrc:4660 label:bench\n"));
    const auto input = services.streams.streamManager->SubscribeToStream(origin);
    const auto media = services.streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                                             "m=video 9 RTP/AVPF 101\na=rtpmap:101 H264/90000\n");
    // The same media section is passed for both description arguments. The payload type 101 has to
    // agree with the rtpmap line above and is also the one the direct benchmark gives its RTP
    // filter.
    auto output = services.Strategy(MediaProtocol::kH264, 101)
                      ->Convert(input, services.dispatcher, media->GetSdpMedias().front(),
                                media->GetSdpMedias().front(), services.logger);
    VideoConversionBenchFrameCounter counter;
    // The handler refers to the local counter, so the registration must be released while the
    // counter still exists.
    auto registration = output->RegisterRtpMessageHandler(
        [&counter](const std::shared_ptr<Payload>& packet) {
            counter.Count(*packet);
            return true;
        },
        "bench");
    const auto frames = kVideoConversionBenchSource.Make(*services.bufferFactory);
    int64_t index = 0;
    for (auto _ : state) {
        origin->PublishRtpMessage(
            kVideoConversionBenchSource.Frame(frames[index % kVideoConversionBenchFrames], index));
        // From here on the index is the number of frames sent, which is the total the counter has
        // to reach.
        ++index;
        if (!counter.WaitFor(index)) {
            state.SkipWithError("a frame did not come out");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Teardown runs from the consumer back: first the handler that uses the counter, then the
    // converted stream, and the services are drained once both have been let go.
    registration.reset();
    output.reset();
    services.Drain();
}
BENCHMARK(BM_Convert720pNv12ToH264RtpThroughConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

using Filters = media::video::CodecFiltersFactory::Filters;

// Sends one payload through the filters from the given index on, and hands what leaves the last
// one to the output function. Each filter's callback starts the rest of the chain for the payload
// it receives, so a filter that emits five payloads runs the later filters five times, and one
// that emits nothing ends that branch. With three filters the indexes go 0, 1, 2, and at 3 the
// output is called; an empty chain passes the payload straight on.
void RunThrough(const Filters& filters, size_t index, const std::shared_ptr<Payload>& payload,
                const std::function<void(const std::shared_ptr<Payload>&)>& out) {
    if (index == filters.size()) {
        out(payload);
        return;
    }
    // The filter list and output function are captured by reference, so both must outlive any
    // callback a filter makes. The index is captured by value, as each level of the recursion has
    // its own.
    filters[index]->ApplyFilter(payload, [&filters, index, &out](const std::shared_ptr<Payload>& next) {
        RunThrough(filters, index + 1, next, out);
    });
}

void BM_Convert720pNv12ToH264RtpDirectly(benchmark::State& state) {
    media::test::VideoConversionTestServices services;
    // The settings the conversion's video pipeline gives the encoder.
    media::video::EncoderOptions options;
    // Reads the pipeline's own constant instead of repeating a number, so a changed bit rate there
    // reaches this benchmark too.
    options.bitRate = system::BitsPerSecond(media::video::VideoPipelineFiltersFactory::kEncoderBitRate);
    options.optimizeForSpeed = true;
    options.multiThreaded = true;
    options.generateRtpTimeStamps = true;
    Filters filters = services.codecs->CreateVideoEncoderFilters(nullptr, MediaProtocol::kNv12, MediaProtocol::kH264,
                                                                 pipeline::PayloadIdentifier(kVideoConversionBenchSsrc),
                                                                 options, boost::none);
    const auto fragmentizer = services.codecs->CreateFragmentizerFilters(MediaProtocol::kH264);
    // Order matters: the encoder's output has to be cut into fragments before the RTP filter,
    // added last, can wrap each of them into a packet.
    filters.insert(filters.end(), fragmentizer.begin(), fragmentizer.end());
    filters.push_back(std::make_shared<protocol::rtp::RtpEncoderFilter>(101, services.payloadFactory));
    VideoConversionBenchFrameCounter counter;
    // Kept as a named std::function because the callbacks hold a reference to it. A lambda passed
    // directly would become a temporary that is gone once the outermost call returns.
    const std::function<void(const std::shared_ptr<Payload>&)> count = [&counter](const std::shared_ptr<Payload>& out) {
        // Payloads of other media types that reach the end of the chain are left out, so that
        // their markers cannot add to the frame count.
        if (out->GetMediaType() == pipeline::MediaType::kRtp) {
            counter.Count(*out);
        }
    };
    const auto frames = kVideoConversionBenchSource.Make(*services.bufferFactory);
    int64_t index = 0;
    for (auto _ : state) {
        RunThrough(filters, 0, kVideoConversionBenchSource.Frame(frames[index % kVideoConversionBenchFrames], index),
                   count);
        ++index;
        if (!counter.WaitFor(index)) {
            state.SkipWithError("a frame did not come out");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Uses wall-clock time like the conversion benchmark; otherwise the two figures could not be
// compared, and work on encoder threads would be missed.
BENCHMARK(BM_Convert720pNv12ToH264RtpDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
