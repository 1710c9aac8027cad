// Encoding and decoding 720p H.264 with our OpenH264 strategies against OpenH264 called directly with
// the same settings, in the same run: frames per second (items per second) and allocations per frame.
#include "Media/Video/Apple/AppleH264StrategyFactory.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NaluParserFactory.h"
#include "Media/Video/H264VideoEncodingUtilities.h"
#include "Media/Video/IH264VideoDecodingStrategy.h"
#include "Media/Video/IH264VideoEncodingStrategy.h"
#include "Media/Video/OpenH264StrategyFactory.h"

#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <wels/codec_api.h>

#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace tavrin;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// One second of video at kFrameRate. The encoders that take one frame per iteration go round these
// frames again after the last.
constexpr int kFrames = 30;
constexpr int kBitRate = 1500000;
constexpr float kFrameRate = 30;

class ParserFactory final : public generic::IFactory<media::video::H264BitStreamParser, meta::TypeList<>> {
public:
    // A new parser on each call, so no two users share parsing state. It is built without a
    // logger.
    std::shared_ptr<media::video::H264BitStreamParser> Create() const override {
        return std::make_shared<media::video::H264BitStreamParser>(nullptr, nullptr, nullptr);
    }
};

// Frames of a moving gradient, so the encoder has motion to code.
const std::vector<std::vector<uint8_t>>& SourceFrames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and all benchmarks code identical pictures. The thirty frames take about 41 MB.
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> result;
        const size_t luma = kWidth * kHeight;
        for (int n = 0; n < kFrames; ++n) {
            std::vector<uint8_t> frame(luma * 3 / 2);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    // Frame n shows at (x, y) what frame n - 1 showed at (x + 4, y + 2), so the
                    // picture moves 4 pixels left and 2 up per frame, which motion search can
                    // follow. The cast wraps the value at 256.
                    frame[y * kWidth + x] = static_cast<uint8_t>((x + 4 * n) ^ (y + 2 * n));
                }
            }
            for (size_t i = luma; i < frame.size(); ++i) {
                // Both chroma planes get a repeating ramp from 128 to 159 that shifts by one
                // sample per frame, so chroma has to be coded too.
                frame[i] = static_cast<uint8_t>(128 + ((i + n) & 31));
            }
            result.push_back(std::move(frame));
        }
        return result;
    }();
    return frames;
}

// The settings our strategy gives OpenH264.
SEncParamExt DirectParameters(ISVCEncoder* encoder) {
    SEncParamExt parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    // The defaults must be loaded before the assignments below, which would otherwise be
    // overwritten. Fields not set here keep the library's default values.
    encoder->GetDefaultParams(&parameters);
    parameters.iUsageType = CAMERA_VIDEO_REAL_TIME;
    parameters.iPicWidth = kWidth;
    parameters.iPicHeight = kHeight;
    parameters.iTargetBitrate = kBitRate;
    parameters.iRCMode = RC_BITRATE_MODE;
    parameters.fMaxFrameRate = kFrameRate;
    // A single spatial layer, whose size, frame rate and bit rate repeat those of the whole
    // stream; the two sets have to be changed together.
    parameters.iSpatialLayerNum = 1;
    auto& layer = parameters.sSpatialLayers[0];
    layer.iVideoWidth = kWidth;
    layer.iVideoHeight = kHeight;
    layer.fFrameRate = kFrameRate;
    layer.iSpatialBitrate = kBitRate;
    // The peak may be half as high again as the target: 1,500,000 x 3 / 2 = 2,250,000 bits/s.
    layer.iMaxSpatialBitrate = kBitRate * 3 / 2;
    layer.uiProfileIdc = PRO_BASELINE;
    layer.uiLevelIdc = LEVEL_4_2;
    // The largest possible period, so no periodic IDR picture falls within a run: after the first
    // picture the encoder predicts from earlier ones.
    parameters.uiIntraPeriod = std::numeric_limits<uint32_t>::max();
    parameters.eSpsPpsIdStrategy = CONSTANT_ID;
    // With skipping on, the encoder could meet the bit rate by leaving pictures out. Off, it codes
    // each submitted frame, so items per second means frames coded.
    parameters.bEnableFrameSkip = false;
    parameters.iMaxBitrate = kBitRate * 3 / 2;
    parameters.bEnableAdaptiveQuant = true;
    return parameters;
}

// Describes a frame to OpenH264 without copying it: the planes point into the vector, which must
// stay alive and unchanged until the encoding call returns.
SSourcePicture Picture(const std::vector<uint8_t>& frame) {
    SSourcePicture picture;
    std::memset(&picture, 0, sizeof(picture));
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = kWidth;
    picture.iPicHeight = kHeight;
    picture.iStride[0] = kWidth;
    // Strides are in bytes, and the chroma lines of I420 are half as long as the luma lines.
    picture.iStride[1] = picture.iStride[2] = kWidth / 2;
    // The struct wants non-const pointers, although the frame is only input to the encoder.
    picture.pData[0] = const_cast<uint8_t*>(frame.data());
    picture.pData[1] = picture.pData[0] + kWidth * kHeight;
    picture.pData[2] = picture.pData[1] + kWidth * kHeight / 4;
    return picture;
}

// The NAL units (start codes removed) of the source frames, as OpenH264 writes them.
const std::vector<std::vector<uint8_t>>& EncodedNalUnits() {
    // Encoded once and kept, so each decoder benchmark gets the same units in the same order. The
    // stream opens with its parameter sets and an IDR picture, which is why it can be replayed
    // from the start on a running decoder.
    static const std::vector<std::vector<uint8_t>> units = [] {
        std::vector<std::vector<uint8_t>> result;
        ISVCEncoder* encoder = nullptr;
        WelsCreateSVCEncoder(&encoder);
        const SEncParamExt parameters = DirectParameters(encoder);
        encoder->InitializeExt(&parameters);
        for (const auto& frame : SourceFrames()) {
            SSourcePicture picture = Picture(frame);
            SFrameBSInfo info;
            std::memset(&info, 0, sizeof(info));
            encoder->EncodeFrame(&picture, &info);
            // One encoded frame may come as several layers, for instance the parameter sets ahead
            // of the slice data. Within a layer the NAL units lie back to back in one buffer.
            for (int l = 0; l < info.iLayerNum; ++l) {
                const SLayerBSInfo& layer = info.sLayerInfo[l];
                const uint8_t* at = layer.pBsBuf;
                for (int n = 0; n < layer.iNalCount; ++n) {
                    // A start code is 00 00 01 or 00 00 00 01, so the third byte tells them apart.
                    // The listed length includes the code: a unit of 20 bytes with a four-byte
                    // code leaves 16 bytes of NAL unit.
                    const int code = at[2] == 1 ? 3 : 4;
                    // Copied out here, because the layer's memory belongs to the encoder, which
                    // reuses it for later frames and frees it when destroyed.
                    result.emplace_back(at + code, at + layer.pNalLengthInByte[n]);
                    at += layer.pNalLengthInByte[n];
                }
            }
        }
        encoder->Uninitialize();
        WelsDestroySVCEncoder(encoder);
        return result;
    }();
    return units;
}

// Copies the bytes into a buffer of the project's own and wraps it as a payload, for raw frames
// and NAL units alike. The bytes must not be empty, since the first one is read to choose the
// marker.
std::shared_ptr<pipeline::Payload> FramePayload(const memory::BufferFactory& factory, const std::vector<uint8_t>& bytes,
                                                pipeline::MediaProtocol protocol, bool lastInFrame = false) {
    auto buffer = factory.CreateBuffer(bytes.size(), bytes.size());
    std::memcpy(buffer->GetDirectPointer()->GetPointer(), bytes.data(), bytes.size());
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = info.storageDimensions = {kWidth, kHeight};
    // The low five bits of a NAL unit header are its type, and 7 is a sequence parameter set: 0x67
    // & 0x1F = 7. Raw frames pass through here too, but the first pixel of each source frame, 4n ^
    // 2n, is even, so none is marked as a key frame by chance.
    info.marker = (bytes[0] & 0x1F) == 7 ? pipeline::video::VideoMediaMarker::kKeyFrame
                                         : pipeline::video::VideoMediaMarker::kNone;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithMarker(lastInFrame ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// The reference for the strategy below: the bare library encoding the same frames. Argument 1 adds
// tracing, which separates the cost of the trace messages from that of the strategy itself.
void BM_Encode720pOpenH264Direct(benchmark::State& state) {
    ISVCEncoder* encoder = nullptr;
    WelsCreateSVCEncoder(&encoder);
    const SEncParamExt parameters = DirectParameters(encoder);
    encoder->InitializeExt(&parameters);
    int format = videoFormatI420;
    // The option takes a pointer to an int, hence the local variable.
    encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    if (state.range(0) != 0) {
        int level = WELS_LOG_DEBUG;
        // The callback throws the text away, but at debug level the library still has to produce
        // each message before calling it. The lambda captures nothing, so it converts to the plain
        // function pointer the option needs; the option is given that pointer's address.
        WelsTraceCallback callback = [](void*, int, const char*) {};
        encoder->SetOption(ENCODER_OPTION_TRACE_CALLBACK, &callback);
        encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &level);
    }
    size_t n = 0;
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // The index wraps from frame 29 to frame 0, so once every thirty frames the motion jumps
        // back.
        SSourcePicture picture = Picture(SourceFrames()[n++ % kFrames]);
        SFrameBSInfo info;
        // Zeroed for each frame, so that nothing from the frame before is left in the result.
        std::memset(&info, 0, sizeof(info));
        benchmark::DoNotOptimize(encoder->EncodeFrame(&picture, &info));
    }
    state.SetItemsProcessed(state.iterations());
    // Uninitialize comes before the destroy call, which frees the encoder object itself.
    encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
}
BENCHMARK(BM_Encode720pOpenH264Direct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Encode720pStrategy(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    // The strategy is handed these utilities and, through them, the parser factory above for
    // working with the encoder's NAL units.
    const auto utilities = std::make_shared<media::video::H264VideoEncodingUtilities>(
        bufferFactory, payloadFactory, logger,
        std::make_shared<media::video::H264NaluParserFactory>(logger, std::make_shared<ParserFactory>()));
    const auto strategy =
        media::video::OpenH264StrategyFactory::CreateEncoding(bufferFactory, payloadFactory, logger, utilities);
    // Size, frame rate and bit rate match DirectParameters; changing one side alone would make the
    // comparison meaningless.
    strategy->Initialize({kWidth, kHeight}, boost::none, pipeline::FramesPerSecond::from_value(30),
                         system::BitsPerSecond(kBitRate));
    std::vector<std::shared_ptr<pipeline::Payload>> frames;
    for (const auto& frame : SourceFrames()) {
        // The copies into payloads are made before the loop, so they are not part of the encoding
        // time.
        frames.push_back(FramePayload(*bufferFactory, frame, pipeline::MediaProtocol::kI420));
    }
    size_t n = 0;
    size_t units = 0;
    // The counter has no lock, so this callback depends on being called on the encoding thread.
    // The platform benchmark below, whose output comes from another thread, needs a mutex.
    const media::video::IH264VideoEncodingStrategy::EncodedOutputCallback output =
        [&units](const std::shared_ptr<pipeline::Payload>&) { ++units; };
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        strategy->EncodeFrame(frames[n++ % kFrames], output);
    }
    state.SetItemsProcessed(state.iterations());
    // One iteration encodes one frame, so the iterations are the frame count. Parameter sets add
    // units beyond the slices.
    state.counters["nalUnits/frame"] = benchmark::Counter(static_cast<double>(units) / state.iterations());
    strategy->Deinitialize();
}
BENCHMARK(BM_Encode720pStrategy)->Unit(benchmark::kMillisecond);

// A device whose encoder takes Baseline level 4.2, as the direct encoder is set.
class LevelFortyTwoDevice final : public environment::IDeviceInfo, public environment::IDeviceInfoProvider {
public:
    std::string GetManufacturer() const override { return "Example"; }
    std::string GetModel() const override { return "iPhone7,2"; }
    std::string GetOperatingSystem() const override { return "Linux"; }
    std::string GetOperatingSystemVersion() const override { return "6"; }
    std::string GetId() const override { return "bench"; }
    const environment::IDeviceInfo& GetDeviceInfo() const override { return *this; }
};

// The platform encoder over its Linux stand-in: each payload copied into a pixel buffer, encoded on
// the session's output thread and split into NAL-unit payloads. An iteration submits the source frames
// and waits for the last of their pictures, so that every frame counted has come out.
void BM_Encode720pPlatformStrategy(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    const auto strategy = media::video::apple::AppleH264StrategyFactory().CreateEncoding(
        bufferFactory, payloadFactory, std::make_shared<LevelFortyTwoDevice>(),
        std::make_shared<media::video::apple::AppleVideoPayloadToNativeFrameConverterStrategy>(bufferFactory,
                                                                                               payloadFactory, logger),
        logger);
    strategy->Initialize({kWidth, kHeight}, boost::none, pipeline::FramesPerSecond::from_value(30),
                         system::BitsPerSecond(kBitRate));
    std::vector<std::shared_ptr<pipeline::Payload>> frames;
    for (const auto& frame : SourceFrames()) {
        frames.push_back(FramePayload(*bufferFactory, frame, pipeline::MediaProtocol::kI420));
    }
    std::mutex mutex;
    std::condition_variable arrived;
    size_t pictures = 0;
    size_t units = 0;
    // Runs on the session's output thread while this thread submits frames, so both counters are
    // changed under the mutex. It refers to local variables and must not be called once they are
    // gone.
    const media::video::IH264VideoEncodingStrategy::EncodedOutputCallback output =
        [&](const std::shared_ptr<pipeline::Payload>& payload) {
            std::lock_guard<std::mutex> guard(mutex);
            ++units;
            // A frame can give several units, such as parameter sets before a slice. Only the last
            // one carries this marker, so pictures are counted by it and not by units.
            if (payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame) {
                ++pictures;
                arrived.notify_one();
            }
        };
    size_t submitted = 0;
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        for (const auto& frame : frames) {
            strategy->EncodeFrame(frame, output);
        }
        // Both totals run on over the whole benchmark: after the second pass submitted is 60 and
        // the wait is for 60 pictures. Resetting only one of them would break the comparison.
        submitted += frames.size();
        std::unique_lock<std::mutex> lock(mutex);
        // Ends only when each submitted frame has given a unit with the last-packet marker, so the
        // strategy must not drop frames. The predicate also covers pictures that came out before
        // the wait began.
        arrived.wait(lock, [&] { return pictures >= submitted; });
    }
    state.SetItemsProcessed(static_cast<int64_t>(submitted));
    // Divided by the frames submitted, not by the iterations, because each iteration carries
    // thirty frames.
    state.counters["nalUnits/frame"] = benchmark::Counter(static_cast<double>(units) / submitted);
    // Called while the mutex, the condition variable and the counters still exist. They are
    // declared after the strategy and so are destroyed before it.
    strategy->Deinitialize();
}
// The encoding happens on another thread, so this thread's CPU time would leave most of the work
// out.
BENCHMARK(BM_Encode720pPlatformStrategy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decode720pOpenH264Direct(benchmark::State& state) {
    const auto& units = EncodedNalUnits();
    std::vector<std::vector<uint8_t>> annexB;
    for (const auto& unit : units) {
        // Puts back the start code that EncodedNalUnits removed, since the library reads units in
        // Annex B form. This is done before the loop and so is not timed.
        std::vector<uint8_t> bytes = {0, 0, 0, 1};
        bytes.insert(bytes.end(), unit.begin(), unit.end());
        annexB.push_back(std::move(bytes));
    }
    ISVCDecoder* decoder = nullptr;
    WelsCreateDecoder(&decoder);
    SDecodingParam parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    // Plain AVC, the single-layer stream the encoder above was set to write.
    parameters.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    decoder->Initialize(&parameters);
    if (state.range(0) != 0) {
        // The trace level and a callback, as the strategy installs them.
        int level = WELS_LOG_DEBUG;
        WelsTraceCallback callback = [](void*, int, const char*) {};
        decoder->SetOption(DECODER_OPTION_TRACE_CALLBACK, &callback);
        decoder->SetOption(DECODER_OPTION_TRACE_LEVEL, &level);
    }
    size_t n = 0;
    size_t pictures = 0;
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // One whole stream per iteration: a frame is the decoding of all its NAL units.
        for (const auto& bytes : annexB) {
            // The decoder sets these to pictures in its own memory. They are not read or freed
            // here, so the reference does not pay for copying pixels out.
            uint8_t* planes[3] = {nullptr, nullptr, nullptr};
            SBufferInfo info;
            std::memset(&info, 0, sizeof(info));
            decoder->DecodeFrameNoDelay(bytes.data(), static_cast<int>(bytes.size()), planes, &info);
            // A status of 1 means that the call delivered a picture. Parameter sets deliver none,
            // so counting calls would overstate the rate.
            pictures += info.iBufferStatus == 1 ? 1 : 0;
        }
        ++n;
    }
    // Items are pictures, while the time per iteration is that of the whole thirty-frame stream;
    // compare decoders by items per second.
    state.SetItemsProcessed(static_cast<int64_t>(pictures));
    decoder->Uninitialize();
    WelsDestroyDecoder(decoder);
}
BENCHMARK(BM_Decode720pOpenH264Direct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Feeds the same units through the decoding strategy, one payload per unit and without start
// codes. Its distance from the direct benchmark is the price of payloads, callbacks and copying.
void BM_Decode720pStrategy(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    const auto time = std::make_shared<environment::TimeProvider>();
    const auto strategy = media::video::OpenH264StrategyFactory::CreateDecoding(
        bufferFactory, payloadFactory,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, time), nullptr, time, logger,
        nullptr);
    strategy->Initialize();
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    for (const auto& unit : EncodedNalUnits()) {
        const uint8_t type = unit[0] & 0x1F;
        // Types 1 and 5 are the slices of ordinary and IDR pictures. Each slice is marked as the
        // last packet of its frame, which holds as long as the encoder writes one slice per
        // picture; with several, the marker would come too early.
        payloads.push_back(FramePayload(*bufferFactory, unit, pipeline::MediaProtocol::kH264, type == 1 || type == 5));
    }
    size_t pictures = 0;
    const media::video::IH264VideoDecodingStrategy::OutputCallback output =
        [&pictures](const std::shared_ptr<pipeline::Payload>& payload) {
            // The callback can also receive payloads that are not video, and only video is counted
            // as a picture.
            pictures += payload->GetMediaType() == pipeline::MediaType::kVideo ? 1 : 0;
        };
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        for (const auto& payload : payloads) {
            strategy->DecodeFrame(payload, output);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(pictures));
    strategy->Deinitialize();
}
BENCHMARK(BM_Decode720pStrategy)->Unit(benchmark::kMillisecond);

// The platform decoder over its Linux stand-in: NV12 out, and a new session at every PPS.
void BM_Decode720pPlatformStrategy(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    const auto time = std::make_shared<environment::TimeProvider>();
    const auto strategy = media::video::apple::AppleH264StrategyFactory().CreateDecoding(
        bufferFactory, payloadFactory,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, time), nullptr, time, logger,
        std::make_shared<media::video::H264BitStreamParser>(logger, nullptr, nullptr), false,
        static_cast<media::HardwareAcceleratedDecodingMode>(0));
    strategy->Initialize();
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    for (const auto& unit : EncodedNalUnits()) {
        const uint8_t type = unit[0] & 0x1F;
        // Marked as in the strategy benchmark above, so both decoders see the same frame
        // boundaries.
        payloads.push_back(FramePayload(*bufferFactory, unit, pipeline::MediaProtocol::kH264, type == 1 || type == 5));
    }
    size_t pictures = 0;
    const media::video::IH264VideoDecodingStrategy::OutputCallback output =
        [&pictures](const std::shared_ptr<pipeline::Payload>& payload) {
            pictures += payload->GetMediaType() == pipeline::MediaType::kVideo ? 1 : 0;
        };
    // Arg 1: the parameter sets only once, so that the session is not rebuilt at each pass.
    const bool once = state.range(0) != 0;
    // Belongs to this run's strategy: the library may call the function several times with
    // different iteration counts, and each new strategy needs the parameter sets once before it
    // can decode.
    bool first = true;
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        for (const auto& payload : payloads) {
            // The first byte is the NAL unit header, because the payloads hold no start code.
            const uint8_t type = payload->GetMediaData()->GetUInt8(0) & 0x1F;
            // Types 7 and 8 are the sequence and picture parameter sets: 0x67 & 0x1F = 7 and 0x68
            // & 0x1F = 8. Skipping them is possible because they are the same on each pass, so the
            // ones from the first pass still apply.
            if (once && !first && (type == 7 || type == 8)) {
                continue;
            }
            strategy->DecodeFrame(payload, output);
        }
        // Cleared only after a full pass, so that both parameter sets and all slices of the first
        // pass have gone through.
        first = false;
    }
    // Counts the pictures that came out, not the units sent, so the skipped parameter sets do not
    // change what an item is between the two arguments.
    state.SetItemsProcessed(static_cast<int64_t>(pictures));
    strategy->Deinitialize();
}
BENCHMARK(BM_Decode720pPlatformStrategy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
