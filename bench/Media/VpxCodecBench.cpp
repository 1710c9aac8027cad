// VP8 and VP9 at 720p: frames per second of our encoder and decoder filters against libvpx called
// directly with the same settings, and of the whole encoding chain (BGRA in, colour conversion,
// frame-rate detection, encoder, on its encoder thread) against libyuv and libvpx called directly.
#include "Media/Video/CodecFiltersFactory.h"
#include "Video/Vp8VideoCodecStrategy.h"
#include "Video/Vp9VideoCodecStrategy.h"
#include "Video/VpxVideoDecoder.h"
#include "Video/VpxVideoEncoder.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <benchmark/benchmark.h>
#include <libyuv/convert.h>
#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_encoder.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace tavrin;
using pipeline::MediaProtocol;

// Measures a codec path in pairs, one benchmark through the filters and one straight on libvpx or
// libyuv, with the same synthetic pictures on both sides. I420Frames makes 30 pictures, BgraFrames
// turns them into input for the chain benchmarks, and CodedFrames encodes them with DirectEncoder
// so that both decoder benchmarks read the same stream. Setup happens before the timed loop, and
// one iteration handles one frame. The pictures repeat by modulo while the index that gives
// sequence numbers or presentation times keeps rising, because encoder and decoder carry state
// from frame to frame.
constexpr int kVpxCodecBenchWidth = 1280;
constexpr int kVpxCodecBenchHeight = 720;
constexpr size_t kVpxCodecBenchFrames = 30;
// libvpx takes its target in kilobits per second, so DirectEncoder uses this value as it is; the
// filters take bits per second and get 1500 * 1000 = 1500000.
constexpr unsigned int kKilobits = 1500;

// A moving gradient with a little noise, so that every frame has something new to code.
std::vector<std::vector<uint8_t>> I420Frames() {
    std::vector<std::vector<uint8_t>> frames;
    // The fixed seed makes repeated calls return identical pixels, so the two sides of a pair code
    // the same material.
    uint32_t noise = 12345;
    for (size_t f = 0; f < kVpxCodecBenchFrames; ++f) {
        // I420 holds a full-size Y plane and two quarter-size chroma planes: 921600 + 2 * 230400 =
        // 1382400 bytes.
        std::vector<uint8_t> frame(kVpxCodecBenchWidth * kVpxCodecBenchHeight * 3 / 2);
        for (int y = 0; y < kVpxCodecBenchHeight; ++y) {
            for (int x = 0; x < kVpxCodecBenchWidth; ++x) {
                // A linear congruential step; unsigned arithmetic wraps without undefined
                // behaviour. The state runs on across frames, so the noise differs from picture to
                // picture.
                noise = noise * 1103515245 + 12345;
                // The gradient gains 8 / 4 = 2 levels per frame and the noise adds 0 to 7, taken
                // from the higher bits because the low bits of such a generator repeat quickly.
                // The cast wraps modulo 256: x = 1279, y = 719, f = 29 gives 2230 / 4 = 557,
                // stored as 45 when the noise is 0.
                frame[y * kVpxCodecBenchWidth + x] = static_cast<uint8_t>((x + y + 8 * f) / 4 + ((noise >> 16) & 7));
            }
        }
        for (size_t i = kVpxCodecBenchWidth * kVpxCodecBenchHeight; i < frame.size(); ++i) {
            // Chroma stays within 128 to 159 and shifts by one byte per frame: the first U byte is
            // 128 in frame 0 and 129 in frame 1, since 921600 is a multiple of 32.
            frame[i] = static_cast<uint8_t>(128 + (i + f) % 32);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<std::vector<uint8_t>> BgraFrames(const std::vector<std::vector<uint8_t>>& i420) {
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& frame : i420) {
        std::vector<uint8_t> bgra(kVpxCodecBenchWidth * kVpxCodecBenchHeight * 4);
        // U starts after the 921600 luma bytes and V at 921600 * 5 / 4 = 1152000. libyuv names
        // ARGB after the little-endian word, so the bytes lie in memory as B, G, R, A.
        libyuv::I420ToARGB(frame.data(), kVpxCodecBenchWidth, frame.data() + kVpxCodecBenchWidth * kVpxCodecBenchHeight,
                           kVpxCodecBenchWidth / 2, frame.data() + kVpxCodecBenchWidth * kVpxCodecBenchHeight * 5 / 4,
                           kVpxCodecBenchWidth / 2, bgra.data(), kVpxCodecBenchWidth * 4, kVpxCodecBenchWidth,
                           kVpxCodecBenchHeight);
        frames.push_back(std::move(bgra));
    }
    return frames;
}

// Wraps raw or coded bytes in a video payload. The bytes are copied into a new buffer, so the
// source vector need not outlive the payload. The dimensions are fixed at the bench size, so only
// pictures of that size, or streams coded from them, may be passed.
std::shared_ptr<pipeline::Payload> Frame(const memory::BufferFactory& factory, const std::vector<uint8_t>& bytes,
                                         MediaProtocol protocol, uint64_t index, bool key = false) {
    auto buffer = factory.CreateBuffer(bytes.size(), bytes.size());
    std::memcpy(buffer->GetDirectPointer()->GetPointer(), bytes.data(), bytes.size());
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = {kVpxCodecBenchWidth, kVpxCodecBenchHeight};
    info.storageDimensions = {kVpxCodecBenchWidth, kVpxCodecBenchHeight};
    // The marker comes from the caller, not from the bytes; the decoder benchmark sets it for the
    // first coded frame.
    info.marker = key ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithSequenceNumber(index)
        .WithTimeStamp(std::chrono::microseconds(33333 * static_cast<int64_t>(index)))
        .WithDuration(std::chrono::microseconds(33333))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// Any value other than 9 selects VP8; the benchmarks are registered with 8 and 9.
std::shared_ptr<const media::video::IVpxVideoCodecStrategy> Strategy(int64_t codec) {
    if (codec == 9) {
        return std::make_shared<media::video::Vp9VideoCodecStrategy>();
    }
    return std::make_shared<media::video::Vp8VideoCodecStrategy>();
}

// libvpx set up as the encoder filter sets it up: real time, CBR, one pass, one thread, speed 4.
struct DirectEncoder {
    explicit DirectEncoder(int64_t codec) {
        vpx_codec_iface_t* iface = codec == 9 ? vpx_codec_vp9_cx() : vpx_codec_vp8_cx();
        vpx_codec_enc_cfg_t config;
        // This fills the whole structure, so it has to come before the assignments below, which it
        // would overwrite. Fields not set here keep the libvpx defaults for the chosen codec.
        vpx_codec_enc_config_default(iface, &config, 0);
        config.g_threads = 1;
        config.g_w = kVpxCodecBenchWidth;
        config.g_h = kVpxCodecBenchHeight;
        // One tick is one frame at 30 frames a second, so callers can pass the plain frame index
        // as the presentation time and Encode a duration of 1.
        config.g_timebase = {1, 30};
        config.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
        config.g_pass = VPX_RC_ONE_PASS;
        // With no lookahead the encoder holds no pictures back, so Encode can collect a frame's
        // output right after submitting it and no flush is needed at the end.
        config.g_lag_in_frames = 0;
        config.rc_resize_allowed = 0;
        config.rc_end_usage = VPX_CBR;
        config.rc_target_bitrate = kKilobits;
        config.rc_min_quantizer = 2;
        config.rc_max_quantizer = 56;
        config.rc_undershoot_pct = 100;
        config.rc_overshoot_pct = 15;
        // The three buffer sizes are milliseconds of stream at the target rate: 1000 is 1500 kbit,
        // the initial 500 is 750 kbit and the optimal 600 is 900 kbit.
        config.rc_buf_sz = 1000;
        config.rc_buf_initial_sz = 500;
        config.rc_buf_optimal_sz = 600;
        // No key frames are placed automatically after the first one. CodedFrames relies on this
        // when the decoder benchmark marks frame 0 alone as a key frame.
        config.kf_mode = VPX_KF_DISABLED;
        vpx_codec_enc_init(&codec_, iface, &config, 0);
        // Controls act on an initialised context, so they follow the init call. The VP8E_ names
        // used here are accepted by the VP9 encoder as well.
        vpx_codec_control(&codec_, VP8E_SET_STATIC_THRESHOLD, 1);
        // A percentage of the average frame budget: 1500 kbit/s at 30 frames a second is 50 kbit,
        // so an intra frame may take up to 500 kbit.
        vpx_codec_control(&codec_, VP8E_SET_MAX_INTRA_BITRATE_PCT, 1000);
        vpx_codec_control(&codec_, VP8E_SET_CPUUSED, 4);
    }
    ~DirectEncoder() { vpx_codec_destroy(&codec_); }

    // The coded frames, copied out as the filter copies them into payloads.
    std::vector<std::vector<uint8_t>> Encode(const uint8_t* i420, vpx_codec_pts_t pts) {
        vpx_image_t image;
        // Wrapping copies nothing: the image points into the caller's bytes, which must stay alive
        // during the call, and it needs no freeing. Alignment 1 gives strides of 1280 and 640,
        // matching the tightly packed planes. The const_cast is there because the API takes a
        // non-const pointer.
        vpx_img_wrap(&image, VPX_IMG_FMT_I420, kVpxCodecBenchWidth, kVpxCodecBenchHeight, 1,
                     const_cast<uint8_t*>(i420));
        vpx_codec_encode(&codec_, &image, pts, 1, 0, VPX_DL_REALTIME);
        std::vector<std::vector<uint8_t>> out;
        vpx_codec_iter_t iterator = nullptr;
        // The iterator must start at null, and the loop drains the packets until libvpx returns
        // null. Packet memory belongs to the codec and is valid only until its next call, hence
        // the copy. Packets of other kinds are skipped, so the result is empty if no frame was
        // produced.
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec_, &iterator)) {
            if (packet->kind == VPX_CODEC_CX_FRAME_PKT) {
                const auto* data = static_cast<const uint8_t*>(packet->data.frame.buf);
                out.emplace_back(data, data + packet->data.frame.sz);
            }
        }
        return out;
    }

    vpx_codec_ctx_t codec_{};
};

void BM_VpxEncoderFilter(benchmark::State& state) {
    const auto frames = I420Frames();
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    media::video::VpxVideoEncoder encoder(bufferFactory, std::make_shared<pipeline::PayloadFactory>(),
                                          pipeline::PayloadIdentifier(1), Strategy(state.range(0)), boost::none, true,
                                          false, system::BitsPerSecond(kKilobits * 1000), false);
    encoder.Initialize();
    // Input payloads are built ahead so that copying 1.4 MB per picture stays out of the measured
    // time.
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    for (size_t i = 0; i < kVpxCodecBenchFrames; ++i) {
        payloads.push_back(Frame(*bufferFactory, frames[i], MediaProtocol::kI420, i));
    }
    size_t bytes = 0;
    const pipeline::SharedPayloadSinkHandler sink(
        [&bytes](pipeline::SharedPayloadFlow out) { bytes += out->GetMediaData()->GetSize(); });
    uint64_t index = 0;
    for (auto _ : state) {
        const auto& source = payloads[index % kVpxCodecBenchFrames];
        // The 30 pictures are reused under new numbers, so the encoder sees one continuous stream:
        // iteration 30 takes picture 0 again with sequence number 30 and time stamp 999990. This
        // rebuilding is part of the measured time.
        pipeline::PayloadBuilder builder(source);
        encoder.ApplyFilter(builder.WithSequenceNumber(index)
                                .WithTimeStamp(std::chrono::microseconds(33333 * static_cast<int64_t>(index)))
                                .BuildPayload(),
                            sink);
        ++index;
    }
    encoder.Deinitialize();
    state.SetItemsProcessed(state.iterations());
    // Average coded size, to compare with the libvpx run; speeds are comparable only at similar
    // sizes. The target rate corresponds to 50 kbit, or 6250 bytes, per frame.
    state.counters["kbit/frame"] = static_cast<double>(bytes) * 8 / 1000 / static_cast<double>(state.iterations());
}
// The argument is the codec number, read back as state.range(0): 8 for VP8, 9 for VP9.
BENCHMARK(BM_VpxEncoderFilter)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VpxEncoderLibvpx(benchmark::State& state) {
    const auto frames = I420Frames();
    DirectEncoder encoder(state.range(0));
    size_t bytes = 0;
    uint64_t index = 0;
    for (auto _ : state) {
        // The returned vector is a temporary that the range-for keeps alive until its packets have
        // been counted. Allocating and filling it is timed too.
        for (const auto& packet :
             encoder.Encode(frames[index % kVpxCodecBenchFrames].data(), static_cast<vpx_codec_pts_t>(index))) {
            bytes += packet.size();
        }
        ++index;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["kbit/frame"] = static_cast<double>(bytes) * 8 / 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VpxEncoderLibvpx)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// A coded stream of the test frames, key frame first.
std::vector<std::vector<uint8_t>> CodedFrames(int64_t codec) {
    const auto frames = I420Frames();
    DirectEncoder encoder(codec);
    std::vector<std::vector<uint8_t>> coded;
    for (size_t i = 0; i < kVpxCodecBenchFrames; ++i) {
        // The non-const reference lets the packets be moved out of the temporary result instead of
        // copied a second time.
        for (auto& packet : encoder.Encode(frames[i].data(), static_cast<vpx_codec_pts_t>(i))) {
            coded.push_back(std::move(packet));
        }
    }
    return coded;
}

void BM_VpxDecoderFilter(benchmark::State& state) {
    const auto coded = CodedFrames(state.range(0));
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const MediaProtocol protocol = state.range(0) == 9 ? MediaProtocol::kVp9 : MediaProtocol::kVp8;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    for (size_t i = 0; i < coded.size(); ++i) {
        payloads.push_back(Frame(*bufferFactory, coded[i], protocol, i, i == 0));
    }
    const auto decoder = std::make_shared<media::video::VpxVideoDecoder>(
        bufferFactory, std::make_shared<pipeline::PayloadFactory>(), std::make_shared<environment::TimeProvider>(),
        Strategy(state.range(0)));
    size_t pictures = 0;
    const pipeline::SharedPayloadSinkHandler sink([&pictures](pipeline::SharedPayloadFlow out) {
        // Payloads of other media types may reach the sink and are left out, so the counter reads
        // 1 when each coded frame yields one picture.
        pictures += out->GetMediaType() == pipeline::MediaType::kVideo ? 1 : 0;
    });
    uint64_t index = 0;
    for (auto _ : state) {
        // Each pass over the stream starts again at its key frame, with the sequence numbers going on.
        pipeline::PayloadBuilder builder(payloads[index % payloads.size()]);
        decoder->ApplyFilter(builder.WithSequenceNumber(index).BuildPayload(), sink);
        ++index;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pictures"] = static_cast<double>(pictures) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VpxDecoderFilter)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VpxDecoderLibvpx(benchmark::State& state) {
    const auto coded = CodedFrames(state.range(0));
    vpx_codec_ctx_t codec{};
    vpx_codec_dec_cfg_t config{};
    config.threads = 1;
    vpx_codec_dec_init(&codec, state.range(0) == 9 ? vpx_codec_vp9_dx() : vpx_codec_vp8_dx(), &config, 0);
    size_t pictures = 0;
    uint64_t index = 0;
    for (auto _ : state) {
        // After the last coded frame the stream restarts at its key frame, which needs no earlier
        // picture; restarting at another frame would decode against the wrong references.
        const auto& frame = coded[index % coded.size()];
        vpx_codec_decode(&codec, frame.data(), static_cast<unsigned int>(frame.size()), nullptr, 1);
        vpx_codec_iter_t iterator = nullptr;
        while (const vpx_image_t* image = vpx_codec_get_frame(&codec, &iterator)) {
            // The picture copied out of the decoder, as the filter copies it into a payload.
            const size_t width = image->d_w;
            const size_t height = image->d_h;
            // The size is exact because both dimensions are even: 1280 * 720 * 3 / 2 matches the
            // three planes copied below.
            std::vector<uint8_t> out(width * height * 3 / 2);
            uint8_t* target = out.data();
            for (int plane = 0; plane < 3; ++plane) {
                const size_t rows = plane == 0 ? height : (height + 1) / 2;
                const size_t columns = plane == 0 ? width : (width + 1) / 2;
                for (size_t row = 0; row < rows; ++row, target += columns) {
                    // Decoder rows may be padded, so the source advances by the stride while the
                    // target advances by the visible width, leaving the planes packed one after
                    // another.
                    std::memcpy(target, image->planes[plane] + row * image->stride[plane], columns);
                }
            }
            benchmark::DoNotOptimize(out.data());
            ++pictures;
        }
        ++index;
    }
    vpx_codec_destroy(&codec);
    state.SetItemsProcessed(state.iterations());
    state.counters["pictures"] = static_cast<double>(pictures) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VpxDecoderLibvpx)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// Accepts every message, so the queue does not turn a frame away. BM_VpxEncodingChain depends on
// this: it waits for each submitted frame to come out encoded and would wait forever for a refused
// one.
class AdmitAll final : public pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager {
public:
    bool CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage&, std::ostream*) override {
        return true;
    }
    void OnMessagesRemovedFromBuffer(
        const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>&) override {}
    void Print(std::ostream* stream) const override { *stream << "AdmitAll[]"; }
};

void BM_VpxEncodingChain(benchmark::State& state) {
    const auto frames = BgraFrames(I420Frames());
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto clock = std::make_shared<environment::TimeProvider>();
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    const media::video::CodecFiltersFactory factory(
        bufferFactory, payloadFactory,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(clock), clock,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, clock), nullptr, nullptr,
        nullptr, nullptr, nullptr, logger);
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory threads(
        std::make_shared<const pipeline::PayloadWithSinkFactory>(),
        std::make_shared<tavrin::threading::ProducerConsumerThreadFactory>(
            std::make_shared<tavrin::threading::ThreadFactory>(nullptr, nullptr, nullptr),
            std::make_shared<const event::EventHandlerFactory>(disposables)));
    auto builder = threads.CreateBuilder();
    builder.SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .SetQueueSizeManager(std::make_shared<AdmitAll>());
    const auto thread = builder.BuildFilter();
    media::video::EncoderOptions options;
    options.bitRate = system::BitsPerSecond(kKilobits * 1000);
    options.optimizeForSpeed = true;
    const auto chain = factory.CreateVideoEncoderFilters(
        thread, MediaProtocol::kBgra, state.range(0) == 9 ? MediaProtocol::kVp9 : MediaProtocol::kVp8,
        pipeline::PayloadIdentifier(1), options, boost::none);

    std::mutex mutex;
    std::condition_variable done;
    size_t encoded = 0;
    // Drives the filters by recursion: the output of filter at goes to run(at + 1), and at ==
    // chain.size() means the payload has left the last filter. With three filters the calls go
    // run(0) to run(3). A filter that emits nothing ends the path there. It is a std::function so
    // that the lambda can refer to itself, and it is captured by reference, so it must outlive the
    // work on the thread.
    std::function<void(size_t, const std::shared_ptr<pipeline::Payload>&)> run =
        [&](size_t at, const std::shared_ptr<pipeline::Payload>& payload) {
            if (at == chain.size()) {
                // Other payload types also reach the end of the chain; counting them would upset
                // the comparison of encoded with index below.
                if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
                    // The count is raised from the sink side and read by the benchmark thread, so
                    // both go through the mutex.
                    std::lock_guard<std::mutex> lock(mutex);
                    ++encoded;
                    done.notify_one();
                }
                return;
            }
            chain[at]->ApplyFilter(payload, [&run, at](pipeline::SharedPayloadFlow next) { run(at + 1, next); });
        };
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    for (size_t i = 0; i < kVpxCodecBenchFrames; ++i) {
        payloads.push_back(Frame(*bufferFactory, frames[i], MediaProtocol::kBgra, i));
    }
    uint64_t index = 0;
    for (auto _ : state) {
        pipeline::PayloadBuilder copy(payloads[index % kVpxCodecBenchFrames]);
        thread->ApplyFilter(copy.WithSequenceNumber(index)
                                .WithTimeStamp(std::chrono::microseconds(33333 * static_cast<int64_t>(index)))
                                .BuildPayload(),
                            [&run](pipeline::SharedPayloadFlow payload) { run(0, payload); });
        ++index;
        std::unique_lock<std::mutex> lock(mutex);
        // One frame is in flight at a time, so the time covers the handover as well as the
        // encoding. index was raised already, so the first wait is for encoded == 1. The predicate
        // is tested before sleeping, so a frame finished before the lock was taken is not missed.
        // Equality needs exactly one video payload per input.
        done.wait(lock, [&] { return encoded == index; });
    }
    // Stopped while run, mutex and done still exist: they are declared after thread and would be
    // destroyed before it.
    thread->Stop();
    state.SetItemsProcessed(state.iterations());
}
// Wall-clock time matters here, because the calling thread mostly sleeps while the work is done
// elsewhere and its CPU time would look far too small.
BENCHMARK(BM_VpxEncodingChain)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VpxEncodingChainDirect(benchmark::State& state) {
    const auto frames = BgraFrames(I420Frames());
    DirectEncoder encoder(state.range(0));
    uint64_t index = 0;
    for (auto _ : state) {
        // A new I420 picture per frame, as the conversion filter makes one.
        std::vector<uint8_t> i420(kVpxCodecBenchWidth * kVpxCodecBenchHeight * 3 / 2);
        libyuv::BGRAToI420(frames[index % kVpxCodecBenchFrames].data(), kVpxCodecBenchWidth * 4, i420.data(),
                           kVpxCodecBenchWidth, i420.data() + kVpxCodecBenchWidth * kVpxCodecBenchHeight,
                           kVpxCodecBenchWidth / 2, i420.data() + kVpxCodecBenchWidth * kVpxCodecBenchHeight * 5 / 4,
                           kVpxCodecBenchWidth / 2, kVpxCodecBenchWidth, kVpxCodecBenchHeight);
        // Conversion and encoding run one after the other on the calling thread, without a queue;
        // the coded copies are made and then dropped.
        benchmark::DoNotOptimize(encoder.Encode(i420.data(), static_cast<vpx_codec_pts_t>(index)));
        ++index;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VpxEncodingChainDirect)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
