/*
 * Checks an H.264 encoder built on Apple's video APIs, first as a parser of encoded samples and
 * then as a running encoder. The parsing tests hand-build samples from bytes and parameter sets
 * and compare the units, copies and reports that come back. The encoding tests push raw frames
 * through EncodeFrame, gather payloads through a callback that runs on another thread, and call
 * Deinitialize to drain the session before they count or decode the result. Failures are injected
 * through static fault switches shared by the whole process, so a test has to reset them before it
 * expects normal behaviour again.
 */
#include "Media/Video/Apple/AppleH264StrategyFactory.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/CompressionSession.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"
#include "Video/Apple/AppleH264VideoEncodingStrategy.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"

#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

namespace native = ::tavrin::media::platform::apple;
using Bytes = std::vector<uint8_t>;

// The low five bits of the first byte give the NAL unit type: 0x67 & 0x1F is 7, a sequence
// parameter set, and 0x68 & 0x1F is 8, a picture parameter set. The tests tell units apart in the
// same way.
const Bytes kSps{0x67, 0x42, 0xC0, 0x1F, 0xDA, 0x01};
const Bytes kPps{0x68, 0xCE, 0x3C, 0x80};

// Builds a format description from the two parameter sets in index order, SPS at 0 and PPS at 1,
// the order in which the tests read them back. A failure is recorded by EXPECT_EQ without
// stopping, so the caller then gets a null pointer.
std::shared_ptr<const native::VideoFormatDescription> Description() {
    const uint8_t* sets[] = {kSps.data(), kPps.data()};
    const size_t sizes[] = {kSps.size(), kPps.size()};
    std::shared_ptr<const native::VideoFormatDescription> description;
    EXPECT_EQ(native::VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &description),
              native::kNoError);
    return description;
}

// Copies the content by GetSize() and not by capacity, since a buffer may have been given more
// room than its content fills.
Bytes ToBytes(const memory::Buffer& buffer) {
    const auto* data = static_cast<const uint8_t*>(buffer.GetDirectPointer()->GetPointer());
    return Bytes(data, data + buffer.GetSize());
}

// Exercises the parsing half of the encoder. The strategy gets a buffer factory and null for its
// other collaborators, so a test here has to stay with methods that read a sample and must not
// start a session or encode.
class AppleH264VideoEncodingStrategyTest : public ::testing::Test {
protected:
    // Wraps the regions in a sample with no format description and returns copies of the units
    // found. Each inner vector becomes a separate stretch of memory in the block, which is how a
    // test places a record on or across a region boundary.
    std::vector<Bytes> NalUnitsOf(std::vector<Bytes> regions) const {
        const native::SampleBuffer sample(std::make_shared<native::BlockBuffer>(std::move(regions)), nullptr);
        std::vector<Bytes> units;
        for (const auto& buffer : encoder_->GetNalUnitsFromSampleBuffer(&sample)) {
            units.push_back(ToBytes(*buffer));
        }
        return units;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<AppleH264VideoEncodingStrategy> encoder_ =
        std::make_shared<AppleH264VideoEncodingStrategy>(bufferFactory_, nullptr, nullptr, nullptr, nullptr);
};

// Each record is a four-byte big-endian length followed by that many bytes. Parsing stops at the
// first malformed record with one report, and the units found before it are still returned.
TEST_F(AppleH264VideoEncodingStrategyTest, SplitsLengthPrefixedSamplesIntoNalUnits) {
    struct Case {
        const char* name;
        std::vector<Bytes> regions;
        std::vector<Bytes> units;
        const char* fault;  // text of the reported fault, or null
    };
    // In the first case 00 00 00 02 takes 65 88, then 00 00 00 01 takes 06. A remainder of exactly
    // four bytes is reported as too small, so a record needs more than its length field to be
    // left. The bound is the current region and not the whole block: in the split case a length of
    // 3 meets the single byte 41 left in its region, hence "[1] bytes", although the next region
    // holds two more.
    const Case cases[] = {
        {"two records", {{0, 0, 0, 2, 0x65, 0x88, 0, 0, 0, 1, 0x06}}, {{0x65, 0x88}, {0x06}}, nullptr},
        {"single record", {{0, 0, 0, 3, 0x41, 0x9A, 0x02}}, {{0x41, 0x9A, 0x02}}, nullptr},
        {"zero-length record then one more", {{0, 0, 0, 0, 0, 0, 0, 1, 0x06}}, {{}, {0x06}}, nullptr},
        {"records in separate regions",
         {{0, 0, 0, 1, 0x65}, {0, 0, 0, 2, 0x41, 0x9A}},
         {{0x65}, {0x41, 0x9A}},
         nullptr},
        {"exactly four bytes left",
         {{0, 0, 0, 1, 0x65, 0, 0, 0, 1}},
         {{0x65}},
         "CoreMedia encoded buffer size too small for AVCC: [4]"},
        {"a lone length field", {{0, 0, 0, 1}}, {}, "CoreMedia encoded buffer size too small for AVCC: [4]"},
        {"record split across regions",
         {{0, 0, 0, 1, 0x65, 0, 0, 0, 3, 0x41}, {0x9A, 0x02}},
         {{0x65}},
         "runs past its [1] bytes"},
        {"length beyond the data", {{0, 0, 0, 0x10, 0x65, 0x88}}, {}, "runs past its [2] bytes"},
        {"empty data", {}, {}, "CMBlockBufferGetDataPointer failed for offset [0], status code [The operation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew in each pass, so the counts below belong to one case.
        tavrin::test::ExpectedDebugAssertions checks;
        EXPECT_EQ(NalUnitsOf(c.regions), c.units);
        if (c.fault == nullptr) {
            EXPECT_EQ(checks.Count(), 0u);
        } else {
            // The total is checked as well as the text, so a second, unrelated report for the same
            // fault would fail the case.
            EXPECT_EQ(checks.Count(), 1u);
            EXPECT_EQ(checks.CountContaining(c.fault), 1u);
        }
    }
}

// The returned units must own their bytes. The sample goes out of scope and the block is released
// before the units are read, so a unit that merely pointed into the sample would be left dangling.
TEST_F(AppleH264VideoEncodingStrategyTest, CopiesNalUnitsOutOfTheSample) {
    auto block = std::make_shared<native::BlockBuffer>(std::vector<Bytes>{{0, 0, 0, 2, 0x65, 0x88}});
    std::vector<std::shared_ptr<memory::Buffer>> units;
    {
        const native::SampleBuffer sample(block, nullptr);
        units = encoder_->GetNalUnitsFromSampleBuffer(&sample);
    }
    block.reset();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(ToBytes(*units[0]), (Bytes{0x65, 0x88}));
    // The capacity must be what the factory works out for the two-byte unit, so it is sized from
    // the unit and not from the six-byte record with its length field.
    EXPECT_EQ(units[0]->GetCapacity(), bufferFactory_->CalculateBufferCapacity(2));
}

// Index 0 gives the SPS and index 1 the PPS. Past the end the result is empty and the platform
// status is reported, so a caller can tell a missing set from an empty one.
TEST_F(AppleH264VideoEncodingStrategyTest, ReadsParameterSetsFromTheFormatDescription) {
    const native::SampleBuffer sample(nullptr, Description());
    {
        tavrin::test::ExpectedDebugAssertions checks;
        const auto sps = encoder_->TryGetParameterSetAtIndexFromSampleBuffer(&sample, 0);
        const auto pps = encoder_->TryGetParameterSetAtIndexFromSampleBuffer(&sample, 1);
        // Both results are dereferenced twice below, once for the optional result and once for the
        // buffer pointer, so an empty one has to end the test here.
        ASSERT_TRUE(sps && pps);
        EXPECT_EQ(ToBytes(**sps), kSps);
        EXPECT_EQ(ToBytes(**pps), kPps);
        EXPECT_EQ(checks.Count(), 0u);
    }
    {
        tavrin::test::ExpectedDebugAssertions checks;
        // The description holds two sets, so index 2 is the first one out of range.
        EXPECT_FALSE(encoder_->TryGetParameterSetAtIndexFromSampleBuffer(&sample, 2));
        EXPECT_EQ(
            checks.CountContaining("Failed to get Parameter Set at index [2], status [The operation couldn\u2019t "
                                   "be completed. (OSStatus error -12710.)]"),
            1u);
    }
}

// A sample may lack its data, its format description or both. Each read then gives an empty result
// and a report that names the call which returned null, instead of following the null pointer.
TEST_F(AppleH264VideoEncodingStrategyTest, SamplesWithoutDataOrFormatAreReported) {
    const native::SampleBuffer sample(nullptr, nullptr);
    tavrin::test::ExpectedDebugAssertions checks;
    EXPECT_TRUE(encoder_->GetNalUnitsFromSampleBuffer(&sample).empty());
    EXPECT_FALSE(encoder_->TryGetParameterSetAtIndexFromSampleBuffer(&sample, 0));
    EXPECT_EQ(checks.CountContaining("CMSampleBufferGetDataBuffer() returned null"), 1u);
    EXPECT_EQ(checks.CountContaining(
                  "CMSampleBufferGetFormatDescription() returned null in TryGetParameterSetAtIndexFromSampleBuffer()"),
              1u);
}

// Serves as both the device information and its provider: GetDeviceInfo returns the object itself,
// so the reference is good for as long as the object lives. The model is the one value that
// varies, because the choice of profile level depends on it.
class FixedDeviceInfo final : public environment::IDeviceInfo, public environment::IDeviceInfoProvider {
public:
    explicit FixedDeviceInfo(std::string model) : model_(std::move(model)) {}
    std::string GetManufacturer() const override { return "Example"; }
    std::string GetModel() const override { return model_; }
    std::string GetOperatingSystem() const override { return "Linux"; }
    std::string GetOperatingSystemVersion() const override { return "6"; }
    std::string GetId() const override { return "device"; }
    const environment::IDeviceInfo& GetDeviceInfo() const override { return *this; }

private:
    const std::string model_;
};

// Runs ffmpeg with the given arguments, passing input to the process and returning what it writes
// out. Log output is limited to errors so that a failure message stays readable. A non-zero exit
// is recorded without stopping the test, so callers check the size of the result before they index
// into it.
std::string AppleH264VideoEncodingStrategyFfmpeg(const std::vector<std::string>& arguments,
                                                 const std::string& input = "") {
    std::vector<std::string> all{"ffmpeg", "-hide_banner", "-loglevel", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto result = tavrin::test::ExternalProcess::Run(all, input);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// Peak signal-to-noise ratio in decibels, 10 * log10(255² / mean squared error). If every byte
// were off by 8, the mean squared error would be 64 and the result about 30.1 dB. The loop runs
// over the length of a, so b must be at least as long and a must not be empty; identical inputs
// divide by zero and give infinity.
double Psnr(const std::string& a, const std::string& b) {
    double squared = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // char may be signed, so both bytes go through uint8_t first; otherwise 0x80 and 0x7F, one
        // step apart, would count as 255 apart.
        const double d = static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
        squared += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 / (squared / static_cast<double>(a.size())));
}

// The encoder over the platform stand-in, fed raw payloads, its output gathered from the output thread.
class AppleH264VideoEncoderTest : public ::testing::Test {
protected:
    using Dimensions = pipeline::video::Dimensions;

    // The fault switches are static and outlive a fixture, so they are cleared before and after
    // each test; a test that stops at an ASSERT would otherwise pass its fault on to the next.
    // Throttling is off while a test runs, because the tests count individual reports.
    void SetUp() override {
        native::PlatformFaults::Reset();
        system::TavrinDebugAssert::throttleLogging = false;
    }
    void TearDown() override {
        native::PlatformFaults::Reset();
        system::TavrinDebugAssert::throttleLogging = true;
    }

    // Goes through the factory, so the tests also cover how it wires the encoder up. The default
    // model is one that gets level 4.2; pass another to get the 3.1 fallback.
    std::shared_ptr<IH264VideoEncodingStrategy> NewEncoder(const std::string& model = "iPhone7,2") {
        device_ = std::make_shared<FixedDeviceInfo>(model);
        return AppleH264StrategyFactory().CreateEncoding(bufferFactory_, payloadFactory_, device_, converter_, logger_);
    }

    // Gives access to the session and the output handler through the concrete class. The cast is
    // unchecked, so it holds only for encoders that came from NewEncoder, whose factory builds the
    // Apple strategy.
    static AppleH264VideoEncodingStrategy& Apple(const std::shared_ptr<IH264VideoEncodingStrategy>& encoder) {
        return static_cast<AppleH264VideoEncodingStrategy&>(*encoder);
    }

    // Wraps raw image bytes as a video payload. The bytes are copied, so the string may be a
    // temporary. The caller must pass an image whose size fits the protocol and dimensions, since
    // nothing here compares them.
    std::shared_ptr<pipeline::Payload> Frame(
        pipeline::MediaProtocol protocol, size_t width, size_t height, const std::string& image, int64_t timeStamp,
        pipeline::SourceDeviceFacingMode facing = pipeline::SourceDeviceFacingMode::kUndefined) const {
        auto buffer = bufferFactory_->CreateBuffer(image.size(), image.size());
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), image.data(), image.size());
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {width, height};
        info.storageDimensions = {width, height};
        info.sourceDeviceFacingMode = facing;
        pipeline::PayloadBuilder builder;
        // The time stamp in microseconds doubles as the sequence number, which lets a test check
        // that both values travelled together to the output. Time stamps must therefore not be
        // negative. The duration is fixed at 33333 µs, one frame at 30 per second, whatever rate
        // the encoder was given.
        return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithSequenceNumber(static_cast<uint64_t>(timeStamp))
            .WithTimeStamp(std::chrono::microseconds(timeStamp))
            .WithDuration(std::chrono::microseconds(33333))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // Returns a callback that captures the fixture by pointer, so every frame must have been
    // delivered, or given up, before the test ends. The thread id is stored beside the payload to
    // let a test prove on which thread the delivery ran.
    IH264VideoEncodingStrategy::EncodedOutputCallback Collect() {
        return [this](const std::shared_ptr<pipeline::Payload>& payload) {
            std::lock_guard<std::mutex> guard(mutex_);
            output_.push_back(payload);
            threads_.push_back(std::this_thread::get_id());
            arrived_.notify_all();
        };
    }

    // Returns a copy taken under the lock, so a caller can walk it while later deliveries still
    // append to the original.
    std::vector<std::shared_ptr<pipeline::Payload>> Output() {
        std::lock_guard<std::mutex> guard(mutex_);
        return output_;
    }

    // The output as an Annex B stream.
    std::string Stream() {
        std::string stream;
        for (const auto& payload : Output()) {
            const auto& data = payload->GetMediaData();
            // A payload holds a bare NAL unit, so each one gets a four-byte start code in front.
            // The explicit length of 4 is needed: built from the literal alone, the string would
            // end at the first zero byte and be empty.
            stream +=
                std::string("\0\0\0\1", 4) +
                std::string(reinterpret_cast<const char*>(data->GetDirectPointer()->GetPointer()), data->GetSize());
        }
        return stream;
    }

    // Frames whose last NAL unit has arrived.
    size_t Pictures() {
        size_t pictures = 0;
        for (const auto& payload : Output()) {
            // One frame can give several payloads; a key frame gives SPS, PPS and slice. Counting
            // the last-packet marker counts such a group once.
            pictures += payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 1 : 0;
        }
        return pictures;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    // Members are initialised in the order they are declared, so the factories and the logger must
    // stay above the converter that receives them.
    const std::shared_ptr<AppleVideoPayloadToNativeFrameConverterStrategy> converter_ =
        std::make_shared<AppleVideoPayloadToNativeFrameConverterStrategy>(bufferFactory_, payloadFactory_, logger_);
    std::shared_ptr<FixedDeviceInfo> device_;
    // Held while callbacks append to output_ and threads_. The tests clear output_ or read
    // threads_ without it, but only when no frame is in flight: before encoding starts, after
    // Deinitialize, or around a direct call of the handler.
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::shared_ptr<pipeline::Payload>> output_;
    std::vector<std::thread::id> threads_;
};

// testsrc2 frames in I420 or NV12 come back from ffmpeg's decoder close to the source, with a key
// frame exactly where one was asked for, each key frame led by its parameter sets.
TEST_F(AppleH264VideoEncoderTest, EncodesRawFramesThatFfmpegDecodesCloseToTheSource) {
    constexpr size_t kWidth = 320;
    constexpr size_t kHeight = 240;
    constexpr int kFrames = 20;
    constexpr int kForced = 12;
    // The I420 rendering is the yardstick for both input formats, since the decoder is asked for
    // yuv420p as well. A frame takes 320 * 240 * 3 / 2 = 115200 bytes, one luma byte per pixel
    // plus two chroma planes of a quarter size each, so 20 frames are 2304000 bytes.
    const std::string reference =
        AppleH264VideoEncodingStrategyFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-frames:v",
                                              std::to_string(kFrames), "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    const size_t frameSize = kWidth * kHeight * 3 / 2;
    ASSERT_EQ(reference.size(), kFrames * frameSize);
    for (const auto& format : {std::make_pair(pipeline::MediaProtocol::kI420, "yuv420p"),
                               std::make_pair(pipeline::MediaProtocol::kNv12, "nv12")}) {
        SCOPED_TRACE(format.second);
        // The same generated pictures in the layout under test. NV12 interleaves the two chroma
        // planes but has the same frame size, so one frameSize cuts both sources.
        const std::string source = AppleH264VideoEncodingStrategyFfmpeg(
            {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-frames:v", std::to_string(kFrames), "-pix_fmt",
             format.second, "-f", "rawvideo", "-"});
        // Both formats run in one fixture, so what the first pass collected has to go before the
        // second is counted.
        output_.clear();
        threads_.clear();
        auto encoder = NewEncoder();
        encoder->Initialize({kWidth, kHeight}, boost::none, pipeline::FramesPerSecond::from_value(30),
                            system::BitsPerSecond(1500000));
        for (int index = 0; index < kFrames; ++index) {
            // The request comes just before frame 12 is submitted and must apply to that frame,
            // which gives key frames 0 and 12 in the check below.
            if (index == kForced) {
                encoder->RequestKeyFrame();
            }
            encoder->EncodeFrame(Frame(format.first, kWidth, kHeight, source.substr(index * frameSize, frameSize),
                                       index * 33333, pipeline::SourceDeviceFacingMode::kUserFacing),
                                 Collect());
        }
        // Every frame must have been delivered by the time this returns: the picture count follows
        // at once, with no wait.
        encoder->Deinitialize();
        ASSERT_EQ(Pictures(), size_t{kFrames});

        std::vector<int64_t> keyFrames;
        const auto output = Output();
        for (size_t i = 0; i < output.size(); ++i) {
            const auto& payload = *output[i];
            const auto& info = payload.GetPayloadInfo().GetVideoInfo();
            // Payloads carry neither start code nor length field, so the first byte is the NAL
            // header. Its low five bits give 7 for SPS, 8 for PPS, 5 for a slice of a key frame
            // (IDR) and 1 for a slice of another frame.
            const uint8_t type = payload.GetMediaData()->GetDirectPointer()->GetPointer()[0] & 0x1F;
            EXPECT_EQ(payload.GetMediaProtocol(), pipeline::MediaProtocol::kH264);
            EXPECT_EQ(info.displayDimensions, (Dimensions{kWidth, kHeight}));
            EXPECT_EQ(info.storageDimensions, info.displayDimensions);
            EXPECT_EQ(info.frameNumber, -1);
            EXPECT_EQ(info.sourceDeviceFacingMode, pipeline::SourceDeviceFacingMode::kUserFacing);
            EXPECT_EQ(payload.GetTimeStamp().count() % 33333, 0);
            // Frame set both values to the same number, so any payload that mixed up two input
            // frames would show here.
            EXPECT_EQ(payload.GetTimeStamp().count(), static_cast<int64_t>(payload.GetSequenceNumber()));
            if (type == 7) {
                keyFrames.push_back(payload.GetTimeStamp().count() / 33333);
                // An SPS must be followed by a PPS and then the IDR slice. The bound has to be
                // asserted first, as the next lines index two places ahead.
                ASSERT_LT(i + 2, output.size());
                EXPECT_EQ(output[i + 1]->GetMediaData()->GetDirectPointer()->GetPointer()[0] & 0x1F, 8);
                EXPECT_EQ(output[i + 2]->GetMediaData()->GetDirectPointer()->GetPointer()[0] & 0x1F, 5);
                EXPECT_EQ(payload.GetMarker(), pipeline::MediaMarker::kNone);
                EXPECT_EQ(output[i + 1]->GetMarker(), pipeline::MediaMarker::kNone);
            }
            // The parameter sets carry the key-frame mark too, so a receiver can treat the whole
            // group as one key frame.
            const bool key = type == 7 || type == 8 || type == 5;
            EXPECT_EQ(info.marker,
                      key ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone);
            // A slice always ends its frame here, while the parameter sets ahead of it are marked
            // kNone. This expects one slice per frame.
            if (type == 1 || type == 5) {
                EXPECT_EQ(payload.GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);
            }
        }
        EXPECT_EQ(keyFrames, (std::vector<int64_t>{0, kForced}));
        // Delivery must not happen on the thread that called EncodeFrame or Deinitialize.
        for (const auto& thread : threads_) {
            EXPECT_NE(thread, std::this_thread::get_id());
        }

        const std::string stream = Stream();
        const std::string decoded = AppleH264VideoEncodingStrategyFfmpeg(
            {"-f", "h264", "-i", "-", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, stream);
        // Psnr indexes the second string by the length of the first, so equal sizes are a
        // precondition and not just a result. It also shows that the decoder returned all 20
        // frames.
        ASSERT_EQ(decoded.size(), reference.size());
        const double psnr = Psnr(decoded, reference);
        std::cout << format.second << ": PSNR " << psnr << " dB over " << kFrames << " frames, " << stream.size()
                  << " bytes\n";
        // 30 dB corresponds to a mean squared error of about 65, or roughly 8 steps out of 255 per
        // sample.
        EXPECT_GE(psnr, 30.0);
        // Reads profile, size and level back from the stream itself. Level 42 means 4.2, the level
        // chosen for the default device model.
        const auto probed =
            tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-f", "h264", "-show_entries",
                                                "stream=profile,width,height,level", "-of", "csv=p=0", "-"},
                                               stream);
        EXPECT_EQ(probed.output, "Constrained Baseline,320,240,42\n") << probed.errors;
    }
}

// Checks how the stored settings turn into session properties. The encoded size is the largest one
// of the wanted ratio that fits inside the input: 640x480 at 16:9 keeps the width and takes 640 *
// 9 / 16 = 360 rows, while 640x360 at 4:3 keeps the height and takes 360 * 4 / 3 = 480 columns.
TEST_F(AppleH264VideoEncoderTest, SetsTheSessionUpFromItsStoredSettings) {
    struct Case {
        const char* name;
        Dimensions input;
        boost::optional<Dimensions> aspectRatio;
        int32_t width;
        int32_t height;
        // Null: not set; kCFNull: set to null.
        boost::optional<native::PropertyValue> pixelAspectRatio;
    };
    // The ratio property has three outcomes. Without a requested ratio it is set to null, with a
    // differing one it holds that ratio, and when the input already has the ratio (1280 * 9 = 720
    // * 16) it is left unset.
    const Case cases[] = {
        {"no aspect ratio", {1280, 720}, boost::none, 1280, 720, native::PropertyValue(native::NullValue{})},
        {"narrower than the input",
         {640, 480},
         Dimensions{16, 9},
         640,
         360,
         native::PropertyValue(native::PixelAspectRatio{16, 9})},
        {"wider than the input",
         {640, 360},
         Dimensions{4, 3},
         480,
         360,
         native::PropertyValue(native::PixelAspectRatio{4, 3})},
        {"the input's own", {1280, 720}, Dimensions{16, 9}, 1280, 720, boost::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoder = NewEncoder();
        encoder->Initialize(c.input, c.aspectRatio, pipeline::FramesPerSecond::from_value(24),
                            system::BitsPerSecond(400000));
        const auto* session = Apple(encoder).GetSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->GetWidth(), c.width);
        EXPECT_EQ(session->GetHeight(), c.height);
        const auto ratio = session->CopyProperty(native::CompressionProperty::kPixelAspectRatio);
        // Whether the property is set at all is compared first; the branches below then tell a
        // ratio from an explicit null.
        ASSERT_EQ(bool(ratio), bool(c.pixelAspectRatio));
        // The pointer form of boost::get gives null when the variant holds another type, whereas
        // the reference form used further down would throw.
        if (ratio && boost::get<native::PixelAspectRatio>(&*ratio) != nullptr) {
            const auto& expected = boost::get<native::PixelAspectRatio>(*c.pixelAspectRatio);
            EXPECT_EQ(boost::get<native::PixelAspectRatio>(*ratio).horizontalSpacing, expected.horizontalSpacing);
            EXPECT_EQ(boost::get<native::PixelAspectRatio>(*ratio).verticalSpacing, expected.verticalSpacing);
        } else if (ratio) {
            EXPECT_NE(boost::get<native::NullValue>(&*ratio), nullptr);
        }
        // Expects the property to be set and to hold an int32_t; another type makes boost::get
        // throw and fails the test.
        const auto integer = [&](native::CompressionProperty key) {
            return boost::get<int32_t>(*session->CopyProperty(key));
        };
        EXPECT_EQ(integer(native::CompressionProperty::kExpectedFrameRate), 24);
        // At 24 frames per second 7200 frames last 300 seconds, so during an ordinary run key
        // frames come from the start of a session or from a request.
        EXPECT_EQ(integer(native::CompressionProperty::kMaxKeyFrameInterval), 7200);
        EXPECT_EQ(integer(native::CompressionProperty::kAverageBitRate), 400000);
        // The limit is in bytes over a number of seconds and leaves 20 percent above the average:
        // 400000 / 8 * 1.2 = 60000 bytes in 1 second.
        EXPECT_EQ(boost::get<std::vector<double>>(*session->CopyProperty(native::CompressionProperty::kDataRateLimits)),
                  (std::vector<double>{60000, 1}));
        EXPECT_EQ(integer(native::CompressionProperty::kFieldCount), 1);
        // No frame delay and no reordering together mean that a frame need not wait for later ones
        // before it comes out.
        EXPECT_EQ(integer(native::CompressionProperty::kMaxFrameDelayCount), 0);
        EXPECT_FALSE(boost::get<bool>(*session->CopyProperty(native::CompressionProperty::kAllowFrameReordering)));
        EXPECT_TRUE(boost::get<bool>(*session->CopyProperty(native::CompressionProperty::kRealTime)));
        EXPECT_EQ(boost::get<std::string>(*session->CopyProperty(native::CompressionProperty::kH264EntropyMode)),
                  "CAVLC");
    }
}

// The profile level follows the device model: 4.2 for the first model, and 3.1 with a log line for
// the other two, one of which is not a phone model at all.
TEST_F(AppleH264VideoEncoderTest, ChoosesTheProfileLevelByDeviceAndLogsTheRates) {
    for (const auto& c :
         {std::make_pair("iPhone7,2", true), std::make_pair("iPhone6,1", false), std::make_pair("x86_64", false)}) {
        SCOPED_TRACE(c.first);
        // The sink has to be in place before the encoder is built and initialised, because the
        // checked lines are written during setup.
        tavrin::test::CapturingLogSink sink;
        auto encoder = NewEncoder(c.first);
        // A new encoder's own rate until told otherwise.
        encoder->Initialize({320, 240}, boost::none, pipeline::FramesPerSecond::from_value(15),
                            system::BitsPerSecond(AppleH264VideoEncodingStrategy::kInitialBitRateInBitsPerSecond));
        const auto* session = Apple(encoder).GetSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(boost::get<std::string>(*session->CopyProperty(native::CompressionProperty::kProfileLevel)),
                  c.second ? native::kProfileLevelH264Baseline42 : native::kProfileLevelH264Baseline31);
        // Compares with the expected outcome instead of just looking for the text, so the message
        // must also be absent where level 4.2 is used.
        EXPECT_EQ(sink.Contains(std::string("Device model [") + c.first +
                                "] does not support Baseline Profile with Level 4.2, will use 3.1 due to hardware "
                                "limitations."),
                  !c.second);
        EXPECT_TRUE(sink.Contains("Initializing AppleH264VideoEncodingStrategy"));
        EXPECT_TRUE(sink.Contains("H264: Setting average bitrate to [399999]"));
        // 399999 / 8 * 1.2 is 59999.85, which the log shows with six significant digits.
        EXPECT_TRUE(sink.Contains("H264: Setting datarate limit to [59999.8,1]"));
    }
}

// A rate set while a session runs takes effect at once, and the frames after it shrink.
TEST_F(AppleH264VideoEncoderTest, AppliesANewTargetBitRateToTheRunningSession) {
    constexpr int kFrames = 40;
    const std::string source =
        AppleH264VideoEncodingStrategyFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-frames:v",
                                              std::to_string(kFrames), "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    const size_t frameSize = 320 * 240 * 3 / 2;
    auto encoder = NewEncoder();
    // Without a session the rate has nothing to act on yet, and setting it must not create one.
    encoder->SetTargetBitRate(system::BitsPerSecond(2500000));
    EXPECT_EQ(Apple(encoder).GetSession(), nullptr);
    encoder->Initialize({320, 240}, boost::none, pipeline::FramesPerSecond::from_value(30),
                        system::BitsPerSecond(2500000));
    for (int index = 0; index < kFrames; ++index) {
        // The rate drops before frame 20 of 40. The property is read right after the call, so the
        // running session has to be changed without waiting for the next frame.
        if (index == kFrames / 2) {
            tavrin::test::CapturingLogSink sink;
            encoder->SetTargetBitRate(system::BitsPerSecond(200000));
            EXPECT_TRUE(sink.Contains("H264: Setting average bitrate to [200000]"));
            // 200000 / 8 * 1.2 = 30000 bytes, so the limit moves together with the average; a
            // stale limit of 375000 would allow far larger bursts.
            EXPECT_TRUE(sink.Contains("H264: Setting datarate limit to [30000,1]"));
            const auto* session = Apple(encoder).GetSession();
            EXPECT_EQ(boost::get<int32_t>(*session->CopyProperty(native::CompressionProperty::kAverageBitRate)),
                      200000);
            EXPECT_EQ(
                boost::get<std::vector<double>>(*session->CopyProperty(native::CompressionProperty::kDataRateLimits)),
                (std::vector<double>{30000, 1}));
        }
        encoder->EncodeFrame(
            Frame(pipeline::MediaProtocol::kI420, 320, 240, source.substr(index * frameSize, frameSize), index * 33333),
            Collect());
    }
    encoder->Deinitialize();
    ASSERT_EQ(Pictures(), size_t{kFrames});
    // Past the first frames of each half, where the rate control settles.
    std::vector<size_t> bytes(2, 0);
    // Dividing the time stamp by 33333 gives the frame index back. Frames 5 to 19 add up in
    // bytes[0] and frames 25 to 39 in bytes[1], so both sums cover 15 frames.
    for (const auto& payload : Output()) {
        const auto index = payload->GetTimeStamp().count() / 33333;
        if (index % (kFrames / 2) >= 5) {
            bytes[index / (kFrames / 2)] += payload->GetMediaData()->GetSize();
        }
    }
    // The rate falls by a factor of 12.5, but the sizes need to differ by more than a factor of 3,
    // which leaves room for a rate control that misses its target.
    EXPECT_LT(bytes[1] * 3, bytes[0]) << bytes[0] << " bytes at 2.5 Mbit/s, " << bytes[1] << " at 200 kbit/s";
}

TEST_F(AppleH264VideoEncoderTest, AKeyFrameRequestForcesOnlyTheNextFrameAndARequestDuringASubmitIsKept) {
    // One flat grey picture is used for every frame, so no change in the content could prompt a
    // key frame.
    const std::string image(320 * 240 * 3 / 2, '\x60');
    auto encoder = NewEncoder();
    encoder->Initialize({320, 240}, boost::none, pipeline::FramesPerSecond::from_value(30),
                        system::BitsPerSecond(500000));
    // Both the time stamp and the position in the result come from index, which is why the key
    // frames can be listed by number below.
    const auto encode = [&](int index) {
        encoder->EncodeFrame(Frame(pipeline::MediaProtocol::kI420, 320, 240, image, index * 33333), Collect());
    };
    encode(0);
    encoder->RequestKeyFrame();
    encode(1);
    encode(2);
    // A request raised while the frame before it is submitted stays for the next one.
    encoder->RequestKeyFrame();
    encode(3);
    encoder->RequestKeyFrame();
    encode(4);
    encode(5);
    encoder->Deinitialize();
    std::vector<int64_t> keyFrames;
    for (const auto& payload : Output()) {
        // All payloads of a key frame carry the key mark, so the last-packet marker is required
        // too; that lists each key frame once instead of once per NAL unit.
        if (payload->GetPayloadInfo().GetVideoInfo().marker == pipeline::video::VideoMediaMarker::kKeyFrame &&
            payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame) {
            keyFrames.push_back(payload->GetTimeStamp().count() / 33333);
        }
    }
    // Frame 0 opens the session, and 1, 3 and 4 follow a request. Frames 2 and 5 show that a
    // request is used up by one frame.
    EXPECT_EQ(keyFrames, (std::vector<int64_t>{0, 1, 3, 4}));
}

// Breaks one setup step at a time and checks both the wording and the severity. Some refusals are
// reported through assertions, some are just logged, and some cost the session.
TEST_F(AppleH264VideoEncoderTest, ReportsEachFailureInItsOwnWords) {
    using native::CompressionProperty;
    const std::string description = "The operation couldn\u2019t be completed. (OSStatus error -12900.)";
    // checks lists the assertion texts, each expected once and with no others; logs lists lines
    // that must appear in the log; session tells whether one exists after Initialize.
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::vector<std::string> checks;
        std::vector<std::string> logs;
        bool session;
    };
    // Returns a closure that arms the fault later. The key is captured by value because the
    // parameter is gone by the time the closure runs.
    const auto refuse = [](CompressionProperty key) {
        return [key] {
            native::PlatformFaults::refusedProperty = static_cast<int>(key);
            native::PlatformFaults::refusedPropertyStatus = native::kPropertyNotSupportedError;
        };
    };
    // Creation, profile level and entropy mode leave no session; the other refusals keep it.
    // Profile level and entropy mode expect two reports, one with the status as text from setting
    // the property and one with the bare number. Frame rate and frame delay expect no assertion,
    // just a log line that calls the error non-fatal.
    const Case cases[] = {
        {"creation",
         [] { native::PlatformFaults::sessionCreateStatus = native::kSessionParameterError; },
         {"VTCompressionSessionCreate() failed, status [The operation couldn\u2019t be completed. (OSStatus error "
          "-12902.)]"},
         {},
         false},
        {"frame rate",
         refuse(CompressionProperty::kExpectedFrameRate),
         {},
         {"Failed to set kVTCompressionPropertyKey_ExpectedFrameRate, status = [" + description +
          "]. This is a non-fatal error and may have a minimal effect on picture quality at the start of the stream."},
         true},
        {"key-frame interval",
         refuse(CompressionProperty::kMaxKeyFrameInterval),
         {"Failed to set kVTCompressionPropertyKey_MaxKeyFrameInterval, status = [" + description + "]"},
         {},
         true},
        {"frame reordering",
         refuse(CompressionProperty::kAllowFrameReordering),
         {"Failed to set kVTCompressionPropertyKey_AllowFrameReordering, status = [" + description + "]"},
         {},
         true},
        {"average bit rate",
         refuse(CompressionProperty::kAverageBitRate),
         {"Failed to set kVTCompressionPropertyKey_AverageBitRate, status = [" + description + "]"},
         {},
         true},
        {"data-rate limit",
         refuse(CompressionProperty::kDataRateLimits),
         {"Failed to set kVTCompressionPropertyKey_DataRateLimits, status = [" + description + "]"},
         {},
         true},
        {"real time",
         refuse(CompressionProperty::kRealTime),
         {"Failed to set kVTCompressionPropertyKey_RealTime, status = [" + description + "]"},
         {},
         true},
        {"profile level",
         refuse(CompressionProperty::kProfileLevel),
         {"Failed to set kVTCompressionPropertyKey_ProfileLevel, status = [" + description + "]",
          "Failed to set kVTProfileLevel_H264, status = [-12900]"},
         {},
         false},
        {"entropy mode",
         refuse(CompressionProperty::kH264EntropyMode),
         {"Failed to set kVTCompressionPropertyKey_H264EntropyMode, status = [" + description + "]",
          "Failed to set kVTCompressionPropertyKey_H264EntropyMode, status = [-12900]"},
         {},
         false},
        {"field count",
         refuse(CompressionProperty::kFieldCount),
         {"Failed to kVTCompressionPropertyKey_FieldCount, status = [-12900]"},
         {},
         true},
        {"frame delay",
         refuse(CompressionProperty::kMaxFrameDelayCount),
         {},
         {"Failed to kVTCompressionPropertyKey_MaxFrameDelayCount, status = [-12900]. This is a non-fatal error and "
          "will not affect picture quality."},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults stay armed until reset, so the previous case's refusal would otherwise add its
        // own reports to this one.
        native::PlatformFaults::Reset();
        // Has to come before Initialize, which is where the session is created and its properties
        // are set.
        c.fault();
        tavrin::test::CapturingLogSink sink;
        tavrin::test::ExpectedDebugAssertions checks;
        auto encoder = NewEncoder();
        encoder->Initialize({320, 240}, boost::none, pipeline::FramesPerSecond::from_value(30),
                            system::BitsPerSecond(400000));
        EXPECT_EQ(Apple(encoder).GetSession() != nullptr, c.session);
        EXPECT_EQ(checks.Count(), c.checks.size());
        for (const auto& text : c.checks) {
            EXPECT_EQ(checks.CountContaining(text), 1u) << text;
        }
        for (const auto& text : c.logs) {
            EXPECT_TRUE(sink.Contains(text)) << text;
        }
    }
    native::PlatformFaults::Reset();

    // Without a session the next frame sets one up, or reports that it could not.
    {
        // Both Initialize and the first EncodeFrame fail to create a session here. The message
        // checked below belongs to the retry made by EncodeFrame.
        native::PlatformFaults::sessionCreateStatus = native::kSessionParameterError;
        tavrin::test::CapturingLogSink sink;
        tavrin::test::ExpectedDebugAssertions checks;
        auto encoder = NewEncoder();
        encoder->Initialize({320, 240}, boost::none, pipeline::FramesPerSecond::from_value(30),
                            system::BitsPerSecond(400000));
        const std::string image(320 * 240 * 3 / 2, '\x50');
        encoder->EncodeFrame(Frame(pipeline::MediaProtocol::kI420, 320, 240, image, 0), Collect());
        EXPECT_TRUE(sink.Contains("No active encoder session, trying to create one..."));
        EXPECT_EQ(checks.CountContaining("Failed to initialize encoder session"), 1u);
        // With the fault gone the same encoder recovers on its next frame without another
        // Initialize. The frame at time 0 stays lost, so one picture arrives.
        native::PlatformFaults::Reset();
        encoder->EncodeFrame(Frame(pipeline::MediaProtocol::kI420, 320, 240, image, 33333), Collect());
        encoder->Deinitialize();
        EXPECT_EQ(Pictures(), 1u);
    }
}

// A frame can fail at conversion, at submission, during encoding or by being dropped. In each case
// nothing is delivered for it, the matching report appears, and the next frame goes through.
TEST_F(AppleH264VideoEncoderTest, LosesOnlyTheFrameThatFails) {
    const std::string image(320 * 240 * 3 / 2, '\x50');
    struct Case {
        const char* name;
        std::function<void()> fault;
        pipeline::MediaProtocol protocol;
        std::vector<std::string> checks;
        const char* log;
    };
    // A failed conversion is reported twice, by the converter and by the encoder. A dropped frame
    // raises no assertion, just a log line, since an encoder may drop frames to keep its rate.
    const Case cases[] = {
        {"no pixel format",
         [] {},
         pipeline::MediaProtocol::kYuy2,
         {"Unable to create an empty sample buffer from payload [", "Payload conversion to native failed"},
         nullptr},
        {"submission refused",
         [] { native::PlatformFaults::encodeCallStatus = native::kSessionParameterError; },
         pipeline::MediaProtocol::kI420,
         {"VTCompressionSessionEncodeFrameWithOutputHandler() failed with status [The operation couldn\u2019t be "
          "completed. (OSStatus error -12902.)]"},
         nullptr},
        {"encoding failed",
         [] { native::PlatformFaults::pictureStatus = native::kVideoDecoderBadDataError; },
         pipeline::MediaProtocol::kI420,
         {"Encode failed with status [The operation couldn\u2019t be completed. (OSStatus error -12909.)]"},
         nullptr},
        {"frame dropped",
         [] { native::PlatformFaults::dropEncodedFrames = true; },
         pipeline::MediaProtocol::kI420,
         {},
         "Encoder has likely dropped frame. Input payload ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        output_.clear();
        auto encoder = NewEncoder();
        encoder->Initialize({320, 240}, boost::none, pipeline::FramesPerSecond::from_value(30),
                            system::BitsPerSecond(400000));
        {
            tavrin::test::CapturingLogSink sink;
            tavrin::test::ExpectedDebugAssertions checks;
            // Armed after Initialize, so the fault hits the frame and not the setup of the
            // session.
            c.fault();
            encoder->RequestKeyFrame();
            // YUY2 packs two bytes per pixel, 320 * 240 * 2 = 153600, against 115200 for I420.
            // With the right size, the format itself is what the conversion refuses.
            const size_t size = c.protocol == pipeline::MediaProtocol::kYuy2 ? 320 * 240 * 2 : image.size();
            encoder->EncodeFrame(Frame(c.protocol, 320, 240, std::string(size, '\x50'), 0), Collect());
            // Drains the session while the fault, the sink and the assertion counter are still in
            // place, so a report made during output is counted in this case.
            encoder->Deinitialize();
            native::PlatformFaults::Reset();
            EXPECT_EQ(checks.Count(), c.checks.size());
            for (const auto& text : c.checks) {
                EXPECT_EQ(checks.CountContaining(text), 1u) << text;
            }
            if (c.log != nullptr) {
                EXPECT_TRUE(sink.Contains(c.log));
            }
        }
        EXPECT_EQ(Pictures(), 0u);
        // Deinitialize closed the session, so this frame also shows that the encoder sets up a new
        // one by itself and works normally after the failure.
        encoder->EncodeFrame(Frame(pipeline::MediaProtocol::kI420, 320, 240, image, 33333), Collect());
        encoder->Deinitialize();
        EXPECT_EQ(Pictures(), 1u);
    }
}

// When the platform says that the session is invalid, the encoder drops it without an assertion
// and loses that frame. The next frame builds a new session from the stored settings, including a
// bit rate changed after Initialize.
TEST_F(AppleH264VideoEncoderTest, ALostSessionIsTornDownSilentlyAndRebuiltWithTheStoredSettings) {
    const std::string image(640 * 480 * 3 / 2, '\x40');
    auto encoder = NewEncoder();
    encoder->Initialize({640, 480}, Dimensions{16, 9}, pipeline::FramesPerSecond::from_value(24),
                        system::BitsPerSecond(400000));
    encoder->SetTargetBitRate(system::BitsPerSecond(800000));
    {
        tavrin::test::ExpectedDebugAssertions checks;
        // This status is handled apart from other submission errors, which do raise an assertion.
        native::PlatformFaults::encodeCallStatus = native::kInvalidSessionError;
        encoder->EncodeFrame(Frame(pipeline::MediaProtocol::kI420, 640, 480, image, 0), Collect());
        // Has to happen before the next frame, or that submission would fail in the same way.
        native::PlatformFaults::Reset();
        EXPECT_EQ(checks.Count(), 0u);
        EXPECT_EQ(Apple(encoder).GetSession(), nullptr);
    }
    tavrin::test::CapturingLogSink sink;
    encoder->EncodeFrame(Frame(pipeline::MediaProtocol::kI420, 640, 480, image, 33333), Collect());
    EXPECT_TRUE(sink.Contains("No active encoder session, trying to create one..."));
    const auto* session = Apple(encoder).GetSession();
    ASSERT_NE(session, nullptr);
    // 640 * 9 / 16 = 360, so the requested aspect ratio was kept and not just the input size. The
    // rate is the later 800000, not the 400000 given to Initialize.
    EXPECT_EQ(session->GetHeight(), 360);
    EXPECT_EQ(boost::get<int32_t>(*session->CopyProperty(native::CompressionProperty::kExpectedFrameRate)), 24);
    EXPECT_EQ(boost::get<int32_t>(*session->CopyProperty(native::CompressionProperty::kAverageBitRate)), 800000);
    encoder->Deinitialize();
    // A second call finds no session and must do nothing.
    encoder->Deinitialize();
    EXPECT_EQ(Pictures(), 1u);
    const auto output = Output();
    // The payload reports the encoded size, not the 640x480 of the input frame.
    EXPECT_EQ(output.back()->GetPayloadInfo().GetVideoInfo().displayDimensions, (Dimensions{640, 360}));
}

// The output handler on its own: key frames by the sample's attachments, and nothing escapes it.
TEST_F(AppleH264VideoEncoderTest, ReadsKeyFramesFromTheAttachmentsAndLetsNothingEscape) {
    auto encoder = NewEncoder();
    using Attachments = native::SampleBuffer::Attachments;
    // An unset attachments value stands for a sample without the array, which differs from an
    // array with no entries.
    struct Case {
        const char* name;
        boost::optional<std::vector<Attachments>> attachments;
        bool key;
        const char* log;
    };
    // A sample counts as a key frame unless its NotSync attachment is true, so an entry without
    // that attachment is a key frame. With no array or an empty one there is nothing to read, and
    // the sample is taken as an ordinary frame with a log line.
    const Case cases[] = {
        {"no attachments array", boost::none, false,
         "Sample Buffer received from encoder has no attachment array.This is not fatal, but means that something is "
         "probably wrong with the encoder."},
        {"empty array", std::vector<Attachments>{}, false,
         "Attachment array is empty. Assuming current buffer is not a key frame"},
        {"no NotSync", std::vector<Attachments>{Attachments{}}, true, nullptr},
        {"NotSync false", std::vector<Attachments>{Attachments{false}}, true, nullptr},
        {"NotSync true", std::vector<Attachments>{Attachments{true}}, false, nullptr},
    };
    // A 2x2 I420 picture has 4 luma and 2 chroma bytes. The handler gets the input payload along
    // with the encoded sample, and the output takes its data from the sample.
    const auto input = Frame(pipeline::MediaProtocol::kI420, 2, 2, std::string(6, '\0'), 1000000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        output_.clear();
        tavrin::test::CapturingLogSink sink;
        // The slice has type 5 (0x65 & 0x1F) in every case, including those expected not to be key
        // frames, so the decision must come from the attachments and not from the NAL type.
        const auto block = std::make_shared<native::BlockBuffer>(std::vector<Bytes>{{0, 0, 0, 2, 0x65, 0x88}});
        const native::SampleBuffer sample(block, Description(), nullptr, {}, c.attachments);
        // Called directly, the handler delivers before it returns, so the output can be read at
        // once. The time is 1000000 units of 1/1000000 second, which is the 1000000 µs expected on
        // the payloads.
        Apple(encoder).HandleEncodedFrame(native::kNoError, &sample, input, Collect(),
                                          native::MakeTime(1000000, 1000000));
        const auto output = Output();
        // A key frame gives three payloads, SPS and PPS from the format description and then the
        // slice; any other frame gives the slice alone.
        ASSERT_EQ(output.size(), c.key ? 3u : 1u);
        for (const auto& payload : output) {
            EXPECT_EQ(payload->GetPayloadInfo().GetVideoInfo().marker,
                      c.key ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone);
            EXPECT_EQ(payload->GetTimeStamp(), std::chrono::microseconds(1000000));
        }
        EXPECT_EQ(output.back()->GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);
        if (c.log != nullptr) {
            EXPECT_TRUE(sink.Contains(c.log));
        }
    }

    // No format description: the size is 0 by 0 and no parameter sets lead the key frame.
    {
        output_.clear();
        tavrin::test::ExpectedDebugAssertions checks;
        const native::SampleBuffer sample(std::make_shared<native::BlockBuffer>(std::vector<Bytes>{{0, 0, 0, 1, 0x65}}),
                                          nullptr);
        Apple(encoder).HandleEncodedFrame(native::kNoError, &sample, input, Collect(), native::MakeTime(0, 1000000));
        // The slice is delivered even though its size is unknown; a missing description costs the
        // dimensions and the parameter sets, not the picture.
        ASSERT_EQ(Output().size(), 1u);
        EXPECT_EQ(Output()[0]->GetPayloadInfo().GetVideoInfo().displayDimensions, (Dimensions{0, 0}));
        EXPECT_EQ(
            checks.CountContaining("CMSampleBufferGetFormatDescription() returned null in GetSampleBufferDimensions()"),
            1u);
    }
    // An input without video info, or a throwing callback, ends in a report.
    {
        tavrin::test::ExpectedDebugAssertions checks;
        const native::SampleBuffer sample(std::make_shared<native::BlockBuffer>(std::vector<Bytes>{{0, 0, 0, 1, 0x65}}),
                                          Description());
        pipeline::PayloadBuilder builder;
        // An audio payload has no video information for the handler to carry over to the output.
        const auto audio = builder.WithMediaType(pipeline::MediaType::kAudio).BuildPayload();
        Apple(encoder).HandleEncodedFrame(native::kNoError, &sample, audio, Collect(), native::MakeTime(0, 1000000));
        Apple(encoder).HandleEncodedFrame(
            native::kNoError, &sample, input,
            [](const std::shared_ptr<pipeline::Payload>&) { throw std::runtime_error("full"); },
            native::MakeTime(0, 1000000));
        // One report comes from the audio input and one from the throwing callback. In both cases
        // the exception has to be caught inside the handler, which otherwise runs on the output
        // thread with no caller to catch it.
        EXPECT_EQ(checks.CountContaining("not delivered"), 2u);
    }
}

// Frames in flight keep the encoder alive; the last of them lets it go off the output thread.
TEST_F(AppleH264VideoEncoderTest, OutlivesItsLastOwnerUntilItsFramesAreDelivered) {
    const std::string image(320 * 240 * 3 / 2, '\x40');
    auto encoder = NewEncoder();
    encoder->Initialize({320, 240}, boost::none, pipeline::FramesPerSecond::from_value(30),
                        system::BitsPerSecond(400000));
    for (int index = 0; index < 5; ++index) {
        encoder->EncodeFrame(Frame(pipeline::MediaProtocol::kI420, 320, 240, image, index * 33333), Collect());
    }
    // Has to be taken before the reset, while there is still an owner to observe. It does not keep
    // the encoder alive.
    const std::weak_ptr<IH264VideoEncodingStrategy> watched = encoder;
    encoder.reset();
    // Polls up to a deadline, so an encoder that is kept alive for good fails the test instead of
    // hanging it. The steady clock is not affected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!watched.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(watched.expired());
    // Checked after the encoder is gone: all five frames must have been delivered before it was
    // let go.
    EXPECT_EQ(Pictures(), 5u);
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
