// Transcoding one 720p I420 source into H.264 layers through the video transcoder: one layer, and the
// three layers of a multi-bit-rate publication (720, 360 and 180 lines high), each on its own
// "transcoder::Encoder" thread. One source frame at a time: each layer's last packet of the frame is
// awaited before the next frame goes in. Source frames per second (items per second).
#include "Support/GradientVideoFrames.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/IBuffer.h"
#include "Media/Stream/Transcoder/VideoFactory.h"
#include "Media/Stream/Transcoder/VideoOptions.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace tavrin;
using pipeline::MediaProtocol;
using pipeline::Payload;

// Measures how fast raw frames pass through one or three conversions that share a single input
// stream. The setup gives each layer its own output stream, subscription and packet handler, and
// makes the source frames before timing starts. The loop publishes one frame to the input, and the
// handlers report packets to a shared counter whose condition variable wakes the benchmark thread.
// As a round ends only when the slowest layer is done, the figure follows that layer and not the
// sum of them.
constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr int kTranscoderLayersBenchFrames = 30;
constexpr int64_t kFrameDurationUs = 33333;
// Equals 4660 in decimal, the number in the a=ssrc line of the input description; the two have to
// change together.
constexpr uint32_t kSsrc = 0x1234;

const bench::GradientVideoFrames kSource{kWidth,           kHeight, kTranscoderLayersBenchFrames,
                                         kFrameDurationUs, kSsrc,   MediaProtocol::kI420};

// Counts the frames whose last RTP packet has come out of every layer.
class FrameCounter {
public:
    explicit FrameCounter(size_t layers) : frames_(layers, 0) {}
    void Count(size_t layer, const Payload& packet) {
        // A frame may be split over many packets, so only the one marked as last adds to the
        // count.
        if (packet.GetMarker() != pipeline::MediaMarker::kLastPacketInFrame) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++frames_[layer];
        changed_.notify_all();
    }
    // Compares the slowest layer with the target: counts of 5, 5 and 4 do not satisfy WaitFor(5).
    // Returns false if ten seconds pass first, which keeps a lost frame from hanging the run.
    bool WaitFor(int64_t frames) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const int64_t count : frames_) {
                if (count < frames) {
                    return false;
                }
            }
            return true;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int64_t> frames_;
};

void BM_Transcode720pI420IntoH264Layers(benchmark::State& state) {
    struct Layer {
        uint64_t bitRate;
        uint64_t resolution;
    };
    // A resolution of 0 means that the option is left unset below, so this layer asks for no
    // scaling. The benchmark argument takes that many entries from the front, so it must lie
    // between 0 and 3.
    const std::vector<Layer> all = {{2500000, 0}, {1000000, 360}, {300000, 180}};
    const std::vector<Layer> layers(all.begin(), all.begin() + state.range(0));
    media::test::TranscoderTestServices services;
    const auto input = services.streams.streamFactory->CreateStreamOrigin(
        services.streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                              "m=video 9 RTP/AVPF 105\na=rtpmap:105 I420/90000\na=ssrc:4660 cname:bench\n"));
    FrameCounter counter(layers.size());
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> outputs;
    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> subscriptions;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (size_t index = 0; index < layers.size(); ++index) {
        media::stream::transcoder::VideoOptions options;
        options.outputMediaProtocol = MediaProtocol::kH264;
        options.encoderOptions.bitRate = system::BitsPerSecond(layers[index].bitRate);
        if (layers[index].resolution != 0) {
            options.encoderOptions.resolution = layers[index].resolution;
        }
        options.encoderOptions.optimizeForSpeed = true;
        options.encoderOptions.multiThreaded = true;
        outputs.push_back(services.videoFactory->ConvertStream(input, options));
        subscriptions.push_back(services.streams.streamFactory->CreateStreamSubscription(outputs.back()));
        // The handler takes the index by value, since the loop variable moves on, and the counter
        // by reference, so the counter has to outlive the registration.
        registrations.push_back(subscriptions.back()->RegisterRtpMessageHandler(
            [&counter, index](const std::shared_ptr<Payload>& packet) {
                counter.Count(index, *packet);
                return true;
            },
            "bench"));
    }
    const auto frames = kSource.Make(*services.bufferFactory);
    int64_t index = 0;
    for (auto _ : state) {
        // The 30 prepared frames are reused in a circle while the index passed along keeps
        // growing: round 31 takes picture 1 but is still frame 31.
        input->PublishRtpMessage(kSource.Frame(frames[index % kTranscoderLayersBenchFrames], index));
        // Raised before the wait, so that the index is now the number of frames published: after
        // the first one, the wait is for a count of 1.
        ++index;
        if (!counter.WaitFor(index)) {
            state.SkipWithError("a frame did not come out of every layer");
            break;
        }
    }
    // One item is one source frame, however many layers were encoded from it, so the results for
    // one and three layers compare directly.
    state.SetItemsProcessed(state.iterations());
    // The registrations go before the outputs are closed, because their handlers refer to the
    // local counter.
    registrations.clear();
    for (const auto& output : outputs) {
        output->Close();
    }
}
// Wall-clock time is used because the encoding happens on other threads, which the CPU time of the
// benchmark thread would leave out.
BENCHMARK(BM_Transcode720pI420IntoH264Layers)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
