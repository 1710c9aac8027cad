/*
 * Runs OpenH264VideoEncodingStrategy on test pictures made by ffmpeg and judges the stream by
 * outside means: ffprobe's reading, libavcodec's decoding and the encoder's own trace. The fixture
 * wires a strategy to real factories and gathers its reported errors in one list, which the tests
 * read after encoding. Raw I420 pictures come back from ffmpeg as one string, are cut into frames
 * by offset, wrapped as payloads and encoded one at a time, with the output arriving through a
 * callback. A strategy has to be initialized before it encodes, and a repeated start or stop is
 * reported as an error. The tests need ffmpeg and ffprobe to be runnable.
 */
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NaluParserFactory.h"
#include "Media/Video/H264VideoEncodingUtilities.h"
#include "Media/Video/OpenH264Logger.h"
#include "Media/Video/OpenH264VideoEncodingStrategy.h"

#include "CommonTest/ExternalProcess.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>
#include <wels/codec_api.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::Payload;
using pipeline::video::Dimensions;

// Adapts the parser's constructor to the factory interface that H264NaluParserFactory takes. Each
// Create call returns a new parser, and the parsers share one logger.
class ParserFactory final : public generic::IFactory<H264BitStreamParser, meta::TypeList<>> {
public:
    explicit ParserFactory(std::shared_ptr<logging::Logger> logger) : logger_(std::move(logger)) {}
    std::shared_ptr<H264BitStreamParser> Create() const override {
        return std::make_shared<H264BitStreamParser>(logger_, nullptr, nullptr);
    }

private:
    std::shared_ptr<logging::Logger> logger_;
};

// Feeds input to ffmpeg's standard input and returns what it wrote to standard output. A non-zero
// exit code is recorded as a test failure but does not stop the caller, which still gets whatever
// output there was; callers that index into the result therefore assert its size first.
std::string OpenH264VideoEncodingStrategyFfmpeg(const std::vector<std::string>& arguments,
                                                const std::string& input = "") {
    std::vector<std::string> all{"ffmpeg", "-hide_banner", "-loglevel", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto result = tavrin::test::ExternalProcess::Run(all, input);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// Peak signal-to-noise ratio in dB over all bytes of both strings, luma and chroma weighted alike.
// The string b must be at least as long as a, and a must not be empty. A mean squared error of 65
// gives about 30 dB.
double Psnr(const std::string& a, const std::string& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter where char is signed: a sample of 200 would otherwise enter the
        // difference as -56.
        const double d = static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
        sum += d * d;
    }
    // The 1e-9 keeps identical inputs from dividing by zero; they come out at about 138 dB instead
    // of infinity.
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size()) + 1e-9));
}

// Keeps what an encoder traces at warning level and above.
class RecordingOpenH264Logger final : public IOpenH264Logger {
public:
    // OpenH264 reads each option through a pointer to its value, hence the local variables. The
    // context is this object's raw address, so the logger has to outlive every trace the encoder
    // makes. SetOption returns 0 on success, and the chain stops at the first option refused.
    bool SetOpenH264EncoderLogCallbackOption(ISVCEncoder* encoder) const override {
        WelsTraceCallback callback = &RecordingOpenH264Logger::Trace;
        const void* context = this;
        int level = WELS_LOG_WARNING;
        return encoder->SetOption(ENCODER_OPTION_TRACE_CALLBACK, &callback) == 0 &&
               encoder->SetOption(ENCODER_OPTION_TRACE_CALLBACK_CONTEXT, &context) == 0 &&
               encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &level) == 0;
    }
    bool SetOpenH264DecoderLogCallbackOption(ISVCDecoder*) const override { return true; }

    // Mutable because both the option setter and the trace callback see this object as const.
    mutable std::vector<std::string> lines;

private:
    // Static so that it fits the library's plain function pointer; the object comes back through
    // the context argument. OpenH264 gives graver messages lower numbers, so the comparison keeps
    // errors and warnings and drops information and debug lines.
    static void Trace(void* context, int level, const char* text) {
        if (level <= WELS_LOG_WARNING) {
            static_cast<const RecordingOpenH264Logger*>(context)->lines.push_back(text);
        }
    }
};

class OpenH264VideoEncodingStrategyTest : public testing::Test {
protected:
    // Builds an uninitialized strategy; without a logger argument it gets the ordinary
    // OpenH264Logger. The error callback captures the fixture, so a strategy must not report
    // errors after the test has ended. Errors of all strategies in one test land in the same list,
    // in the order they were reported.
    std::shared_ptr<OpenH264VideoEncodingStrategy> NewStrategy(
        std::shared_ptr<const IOpenH264Logger> openH264Logger = nullptr) {
        const auto utilities = std::make_shared<H264VideoEncodingUtilities>(
            bufferFactory_, payloadFactory_, logger_,
            std::make_shared<H264NaluParserFactory>(logger_, std::make_shared<ParserFactory>(logger_)));
        auto strategy = std::make_shared<OpenH264VideoEncodingStrategy>(
            bufferFactory_, payloadFactory_, utilities, logger_,
            openH264Logger ? openH264Logger : std::make_shared<OpenH264Logger>(logger_));
        strategy->SetErrorCallback(
            IH264VideoEncodingStrategy::ErrorCallback([this](const std::string& error) { errors_.push_back(error); }));
        return strategy;
    }

    // Copies one tightly packed I420 picture into a new buffer, so the source string is not
    // referenced afterwards. The size is taken as given: the caller has to pass width * height * 3
    // / 2 bytes. Display and storage dimensions are equal, meaning the picture has no padding.
    std::shared_ptr<Payload> Frame(const char* bytes, size_t size, uint64_t width, uint64_t height,
                                   Payload::TimeStamp timeStamp = Payload::kTimeStampNotSet) {
        auto buffer = bufferFactory_->CreateBuffer(size, size);
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), bytes, size);
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {width, height};
        info.storageDimensions = {width, height};
        pipeline::PayloadBuilder builder;
        return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(MediaProtocol::kI420)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .WithTimeStamp(timeStamp)
            .BuildPayload();
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    std::vector<std::string> errors_;
};

// Our Annex B output, checked by ffprobe and decoded by libavcodec against the input pictures.
TEST_F(OpenH264VideoEncodingStrategyTest, EncodesBaselineThatFfmpegReadsAndDecodesCloseToTheInput) {
    const int width = 320;
    const int height = 240;
    // I420 holds a full luma plane and two quarter-size chroma planes: 76800 + 2 * 19200 = 115200
    // bytes.
    const size_t frameSize = width * height * 3 / 2;
    const int frames = 10;
    const std::string raw =
        OpenH264VideoEncodingStrategyFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15", "-frames:v",
                                             std::to_string(frames), "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    // Stops here if ffmpeg delivered too little, since the loop below forms pointers up to the
    // tenth frame without further checks.
    ASSERT_EQ(raw.size(), frames * frameSize);
    const auto strategy = NewStrategy();
    strategy->Initialize({width, height}, boost::none, pipeline::FramesPerSecond::from_value(15),
                         system::BitsPerSecond(1500000));
    std::string annexB;
    std::vector<int> types;
    size_t keyFramePayloads = 0;
    for (int f = 0; f < frames; ++f) {
        // Two requests before the same frame have to yield a single key frame; the count of IDR
        // slices below would be 3 if the second one carried over to frame 7.
        if (f == 6) {
            strategy->RequestKeyFrame();
            strategy->RequestKeyFrame();
        }
        strategy->EncodeFrame(
            Frame(raw.data() + f * frameSize, frameSize, width, height), [&](const std::shared_ptr<Payload>& payload) {
                const auto& data = payload->GetMediaData();
                // A payload holds one NAL unit without a start code, so the four-byte Annex B
                // prefix is added here. The explicit length is needed because the literal begins
                // with zero bytes and would otherwise count as empty.
                annexB.append("\0\0\0\1", 4);
                for (size_t i = 0; i < data->GetSize(); ++i) {
                    annexB.push_back(static_cast<char>(data->GetUInt8(i)));
                }
                // The low five bits of the first byte are the NAL unit type: 7 for a sequence
                // parameter set, 8 for a picture parameter set, 5 for an IDR slice. A first byte
                // of 0x67 gives 7.
                types.push_back(data->GetUInt8(0) & 0x1F);
                keyFramePayloads +=
                    payload->GetPayloadInfo().GetVideoInfo().marker == pipeline::video::VideoMediaMarker::kKeyFrame;
            });
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    // Parameter sets in front of both IDR slices: the first frame and the requested one.
    std::vector<size_t> idr;
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i] == 5) {
            idr.push_back(i);
            // Guards the two look-backs below, whose unsigned index would wrap for an IDR slice at
            // position 0 or 1.
            ASSERT_GE(i, 2u);
            EXPECT_EQ(types[i - 2], 7);
            EXPECT_EQ(types[i - 1], 8);
        }
    }
    EXPECT_EQ(idr.size(), 2u);
    // Two key frames of three payloads each: the parameter sets carry the key frame marker as well
    // as the slice.
    EXPECT_EQ(keyFramePayloads, 6u);

    // A raw H.264 stream stores no frame count, so -count_frames makes ffprobe decode the stream
    // and count what it gets.
    const auto probe = tavrin::test::ExternalProcess::Run(
        {"ffprobe", "-v", "error", "-f", "h264", "-show_entries", "stream=profile,width,height", "-count_frames",
         "-show_entries", "stream=nb_read_frames", "-of", "default=noprint_wrappers=1", "-"},
        annexB);
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    EXPECT_NE(probe.output.find("profile=Constrained Baseline"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("width=320"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("height=240"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("nb_read_frames=10"), std::string::npos) << probe.output;

    const std::string decoded = OpenH264VideoEncodingStrategyFfmpeg(
        {"-f", "h264", "-i", "-", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, annexB);
    // Equal sizes mean that ten pictures of the same dimensions came back, and Psnr relies on it
    // when it indexes the second string by the length of the first.
    ASSERT_EQ(decoded.size(), raw.size());
    const double psnr = Psnr(raw, decoded);
    RecordProperty("psnr", std::to_string(psnr));
    EXPECT_GT(psnr, 30.0);
}

// Bit-rates that rise, fall and rise again while encoding, on frames whose time stamps start hours from zero
// (and frames without one): the encoder refuses no setting and finds the frame rate it was given.
TEST_F(OpenH264VideoEncodingStrategyTest, RateChangesAndLateTimeStampsDrawNoEncoderComplaint) {
    const int width = 320;
    const int height = 240;
    const size_t frameSize = width * height * 3 / 2;
    // Six frames for each of the six bit-rates below; a longer run would index past the end of the
    // rates.
    const int frames = 36;
    const std::string raw =
        OpenH264VideoEncodingStrategyFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15", "-frames:v",
                                             std::to_string(frames), "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    ASSERT_EQ(raw.size(), frames * frameSize);
    const uint64_t rates[] = {405000, 500000, 632407, 200000, 1500000, 1600000};
    const auto traces = std::make_shared<RecordingOpenH264Logger>();
    // The recorder is declared before the strategy and so is destroyed after it, which keeps the
    // trace context valid while the encoder shuts down.
    const auto strategy = NewStrategy(traces);
    strategy->Initialize({width, height}, boost::none, pipeline::FramesPerSecond::from_value(15),
                         system::BitsPerSecond(rates[0]));
    size_t payloads = 0;
    for (int f = 0; f < frames; ++f) {
        // The first rate already went in through Initialize, so changes start at frame 6 with
        // rates[1] and end at frame 30 with rates[5].
        if (f > 0 && f % 6 == 0) {
            strategy->SetTargetBitRate(system::BitsPerSecond(rates[f / 6]));
        }
        // 6 h in, a frame every 1/15 s; every tenth frame without a time stamp.
        const auto timeStamp = f % 10 == 9 ? Payload::kTimeStampNotSet
                                           : Payload::TimeStamp(int64_t{6} * 3600 * 1000000 + int64_t{f} * 66667);
        // Six hours are 21,600,000,000 us, more than 32 bits hold, hence the 64-bit arithmetic.
        // Frames 9, 19 and 29 are the ones sent without a time stamp.
        strategy->EncodeFrame(Frame(raw.data() + f * frameSize, frameSize, width, height, timeStamp),
                              [&payloads](const std::shared_ptr<Payload>&) { ++payloads; });
    }
    // With one slice per frame, the two parameter sets of the first key frame already lift the
    // count to 38.
    EXPECT_GT(payloads, size_t{frames});
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    std::string complaints;
    for (const auto& line : traces->lines) {
        // Other warnings are tolerated; only refused settings and a frame rate that the encoder
        // measured differently count. Comparing the joined text with an empty string prints the
        // offending lines on failure.
        if (line.find("Error:") != std::string::npos || line.find("Actual input framerate") != std::string::npos) {
            complaints += line + "\n";
        }
    }
    EXPECT_EQ(complaints, "");
}

TEST_F(OpenH264VideoEncodingStrategyTest, CutsFramesToTheAspectRatioAroundTheirCentre) {
    struct Case {
        Dimensions frame;
        Dimensions ratio;
        Dimensions cut;
    };
    // The side that is too long is shortened and the other kept: 640x480 at 16:9 keeps its width
    // and gets 640 * 9 / 16 = 360 rows, while 1280x720 at 4:3 keeps its height and gets 720 * 4 /
    // 3 = 960 columns. For 350x350 the exact height is 196.875 and the result is 196. A ratio of
    // 0:0 leaves the frame whole.
    const Case cases[] = {{{640, 480}, {16, 9}, {640, 360}}, {{1280, 720}, {4, 3}, {960, 720}},
                          {{1280, 720}, {1, 1}, {720, 720}}, {{350, 350}, {16, 9}, {350, 196}},
                          {{640, 480}, {0, 0}, {640, 480}},  {{640, 480}, {4, 3}, {640, 480}}};
    for (const auto& c : cases) {
        EXPECT_EQ(OpenH264VideoEncodingStrategy::CutToAspectRatio(c.frame, c.ratio), c.cut) << c.frame << c.ratio;
    }
    // 640x360 at 4:3 is encoded as its middle 480x360, and the ratio outlives a restart without one.
    const std::string raw = OpenH264VideoEncodingStrategyFfmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=640x360", "-frames:v", "1", "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    const auto strategy = NewStrategy();
    strategy->Initialize({640, 360}, Dimensions{4, 3}, pipeline::FramesPerSecond::from_value(15),
                         system::BitsPerSecond(800000));
    // The second call finds the encoder already stopped and only reports that. The same holds for
    // the second Initialize further down, so the list must hold exactly these two messages in this
    // order.
    strategy->Deinitialize();
    strategy->Deinitialize();
    strategy->Initialize({640, 360}, boost::none, pipeline::FramesPerSecond::from_value(15),
                         system::BitsPerSecond(800000));
    strategy->Initialize({640, 360}, boost::none, pipeline::FramesPerSecond::from_value(15),
                         system::BitsPerSecond(800000));
    EXPECT_EQ(errors_,
              (std::vector<std::string>{"Encoder is already deinitialized", "Encoder is already initialized"}));
    std::vector<std::shared_ptr<Payload>> out;
    strategy->EncodeFrame(Frame(raw.data(), raw.size(), 640, 360),
                          [&out](const std::shared_ptr<Payload>& payload) { out.push_back(payload); });
    ASSERT_FALSE(out.empty());
    // Parameter sets come out ahead of the slice, so the last payload is picture data. Its width
    // of 480 is 360 * 4 / 3, which shows that the ratio from the first Initialize is still in
    // force.
    EXPECT_EQ(out.back()->GetPayloadInfo().GetVideoInfo().displayDimensions, (Dimensions{480, 360}));
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
