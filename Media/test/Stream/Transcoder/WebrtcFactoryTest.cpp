// The WebRTC transcoder factory: x-mbr parameters of a layer and the remote section become transcoder
// options, and the conversion goes through the transcoder factory.
#include "Media/Stream/Transcoder/WebrtcFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Media/Stream/Transcoder/Factory.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpXMultiBitRateParameters.h"
#include "Webrtc/StreamHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;
using std::chrono::milliseconds;

// The environment variable that overrides the playout buffer. The tests set it after the factory
// has been built and still expect an effect, so it has to be read when options are created.
constexpr char kOverride[] = "TAVRIN_PLAYOUT_BUFFER_OVERRIDE";

// The helpers build the two inputs of the factory, the x-mbr parameters of a layer and a parsed
// remote section, and unpack the video options from the result. Most tests stop at the options;
// the last one converts a stream.
class WebrtcFactoryTest : public ::testing::Test {
protected:
    // A value inherited from the environment would change the expected playout buffers, so it is
    // cleared before a test. TearDown clears it again, also after a failed test, so that it does
    // not leak into the next one.
    void SetUp() override { unsetenv(kOverride); }
    void TearDown() override { unsetenv(kOverride); }

    // Values stay text as they would be in the description, so the parsing of numbers, ratios and
    // flags is tested along with the options.
    protocol::sdp::SdpXMultiBitRateParameters Parameters(
        const std::vector<std::pair<std::string, std::string>>& values) const {
        protocol::sdp::SdpXMultiBitRateParameters::Parameters parameters;
        for (const auto& value : values) {
            parameters.emplace_back(protocol::sdp::SdpXMultiBitRateParameters::Name(value.first), value.second);
        }
        return protocol::sdp::SdpXMultiBitRateParameters(parameters, logger_);
    }
    // A remote video section with the extra lines.
    std::shared_ptr<protocol::sdp::SdpMedia> Remote(const std::string& formats, const std::string& lines) const {
        const auto sdp =
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + "m=video 9 UDP/TLS/RTP/SAVPF " +
                                   formats + "\nc=IN IP4 0.0.0.0\na=rtpmap:101 H264/90000\n" + lines);
        return sdp->GetSdpMedias().front();
    }
    std::shared_ptr<protocol::sdp::SdpMedia> WithFec(const std::string& lines = "") const {
        return Remote("101 116 117", "a=rtpmap:116 red/90000\na=rtpmap:117 ulpfec/90000\n" + lines);
    }
    // ASSERT macros cannot be used in a function that returns a value. A wrong alternative is
    // therefore recorded as a failure, and default options are returned instead of letting
    // std::get throw.
    VideoOptions Video(const Options& options) const {
        EXPECT_TRUE(std::holds_alternative<VideoOptions>(options));
        return std::holds_alternative<VideoOptions>(options) ? std::get<VideoOptions>(options) : VideoOptions();
    }

    std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("WebrtcFactoryTest", boost::none, false);
    media::test::TranscoderTestServices services_;
    // Built from the services and the logger, so it has to be declared after both: members are
    // initialized in the order of their declaration.
    WebrtcFactory factory_{services_.transcoders, logger_};
};

// With both RED and ULPFEC offered, the rates are divided by one plus the redundancy ratio, which
// is 0.2 unless the section states it. 1200000 becomes 1000000 by default and 800000 with a ratio
// of 0.5.
TEST_F(WebrtcFactoryTest, BitRatesLeaveRoomForFecWhenTheRemoteSectionOffersIt) {
    struct Row {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
        std::shared_ptr<protocol::sdp::SdpMedia> remote;
        uint64_t bitrate;
        uint64_t minBitrate;
        bool fec;
    };
    // The default of 758888 divided by 1.2 is 632406.67 and rounds to 632407. RED without ULPFEC
    // does not count as FEC, so that rate stays whole. In the last row 3 / 2 = 1.5 becomes 2.
    const std::vector<Row> rows = {
        {"defaults without FEC", {}, Remote("101", ""), 758888, 0, false},
        {"default with FEC", {}, WithFec(), 632407, 0, true},
        {"divisor 1.2", {{"bitrate", "1200000"}, {"minBitrate", "120000"}}, WithFec(), 1000000, 100000, true},
        {"ratio 0.5", {{"bitrate", "1200000"}}, WithFec("a=x-fec-redundancy-ratio:0.5\n"), 800000, 0, true},
        {"red alone", {{"bitrate", "1200000"}}, Remote("101 116", "a=rtpmap:116 red/90000\n"), 1200000, 0, false},
        {"half rounds away from zero", {{"bitrate", "3"}}, WithFec("a=x-fec-redundancy-ratio:1\n"), 2, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto video = Video(factory_.CreateOptions(Parameters(row.parameters), row.remote));
        EXPECT_EQ(video.outputMediaProtocol, MediaProtocol::kH264);
        EXPECT_EQ(video.encoderOptions.bitRate.GetValue(), row.bitrate);
        // The minimum is divided like the bit rate, from 120000 to 100000, and is 0 when the layer
        // does not give one.
        EXPECT_EQ(video.minBitrate.GetValue(), row.minBitrate);
        EXPECT_EQ(video.fecOptions.has_value(), row.fec);
        if (row.fec) {
            // The payload types come from the remote section's rtpmap lines. An unset type turns
            // into 0 and fails the comparison, rather than being read from an empty optional.
            EXPECT_EQ(video.fecOptions->redPayloadType.value_or(0), 116);
            EXPECT_EQ(video.fecOptions->fecPayloadType.value_or(0), 117);
        }
    }
    // What was asked for is kept as asked.
    const auto video =
        Video(factory_.CreateOptions(Parameters({{"bitrate", "1200000"}, {"minBitrate", "120000"}}), WithFec()));
    // These two keep the values from before the division, while the encoder's bit rate for the
    // same input is 1000000.
    EXPECT_EQ(video.requestedBitrate, 1200000u);
    EXPECT_EQ(video.requestedMinBitrate, 120000u);
}

// The first half sets the parameters and expects each in its option; the second leaves them out
// and expects the defaults.
TEST_F(WebrtcFactoryTest, LayerParametersFillTheVideoOptions) {
    const auto video = Video(factory_.CreateOptions(Parameters({{"mediaProtocol", "VP8"},
                                                                {"keyFramePeriod", "2000"},
                                                                {"preferredVideoEncoder", "OpenH264"},
                                                                {"resolution", "360"},
                                                                {"variableBitrate", "true"},
                                                                {"playoutBuffer", "150"}}),
                                                    Remote("101", "")));
    // The layer's own protocol wins, although the remote section lists H.264 alone.
    EXPECT_EQ(video.outputMediaProtocol, MediaProtocol::kVp8);
    // The parameter is in milliseconds and the option in microseconds, so 2000 becomes 2000000.
    EXPECT_EQ(video.keyFramePeriod, std::chrono::microseconds(2000000));
    EXPECT_EQ(video.encoderOptions.encoderType, video::EncoderType::OpenH264);
    EXPECT_EQ(video.encoderOptions.resolution, uint64_t{360});
    EXPECT_TRUE(video.variableBitrate);
    EXPECT_EQ(video.playoutBuffer, milliseconds(150));
    // The fixed choices of every layer.
    EXPECT_FALSE(video.encoderOptions.detailReductionResolution);
    EXPECT_FALSE(video.encoderOptions.aspectRatio);
    EXPECT_TRUE(video.encoderOptions.optimizeForSpeed);
    EXPECT_TRUE(video.encoderOptions.multiThreaded);
    EXPECT_FALSE(video.encoderOptions.generateRtpTimeStamps);
    EXPECT_TRUE(video.encoderOptions.enableTranscoderDiagnostics);
    EXPECT_EQ(static_cast<int32_t>(video.decoderOptions.hardwareAcceleratedDecodingMode), 0);
    EXPECT_EQ(video.decoderOptions.keyFrameRequestThrottlingInterval, std::chrono::microseconds(333000));
    EXPECT_TRUE(video.decoderOptions.handleApplicationBackgrounding);

    // The protocol "undefined" is accepted and leads to H.264, just like a missing parameter.
    const auto plain = Video(factory_.CreateOptions(Parameters({{"mediaProtocol", "undefined"}}), Remote("101", "")));
    EXPECT_EQ(plain.outputMediaProtocol, MediaProtocol::kH264);
    EXPECT_FALSE(plain.keyFramePeriod);
    EXPECT_EQ(plain.encoderOptions.encoderType, video::EncoderType::none);
    EXPECT_FALSE(plain.variableBitrate);
    EXPECT_FALSE(plain.playoutBuffer);
    EXPECT_FALSE(plain.encoderOptions.frameRateResampling);
}

TEST_F(WebrtcFactoryTest, FrameRateSettingsComeFromFramesPerSecondOrADownsamplingRatio) {
    // At most one of the two expectations is set in a row; with neither, no resampling may be
    // configured at all.
    struct Row {
        std::vector<std::pair<std::string, std::string>> parameters;
        boost::optional<uint64_t> upsampleTo;
        boost::optional<std::pair<uint64_t, uint64_t>> ratio;
    };
    // A frame rate takes precedence over a ratio given with it. A ratio counts only if it lowers
    // the rate: 2/1 does, while 1/2 and 1/1 are ignored without an error.
    const std::vector<Row> rows = {
        {{{"framesPerSecond", "15"}, {"resample", "2/1"}}, uint64_t{15}, boost::none},
        {{{"resample", "2/1"}}, boost::none, std::make_pair(uint64_t{2}, uint64_t{1})},
        {{{"resample", "1/2"}}, boost::none, boost::none},
        {{{"resample", "1/1"}}, boost::none, boost::none},
    };
    for (const auto& row : rows) {
        // The resample value comes last in every row and so can name it.
        SCOPED_TRACE(row.parameters.back().second);
        const auto resampling = Video(factory_.CreateOptions(Parameters(row.parameters), Remote("101", "")))
                                    .encoderOptions.frameRateResampling;
        if (!row.upsampleTo && !row.ratio) {
            EXPECT_FALSE(resampling);
            continue;
        }
        ASSERT_TRUE(resampling);
        EXPECT_TRUE(resampling->desiredFrameRate == row.upsampleTo);
        EXPECT_TRUE(resampling->desiredIoFrameRatesRatio == row.ratio);
        // A desired frame rate alone turns on neither mode; the ratio switches on downsampling
        // only.
        EXPECT_EQ(resampling->upsamplingMode, video::FrameRateResampleMode::none);
        EXPECT_EQ(resampling->downsamplingMode,
                  row.ratio ? video::FrameRateResampleMode::downsample : video::FrameRateResampleMode::none);
    }
}

// The layer's protocol alone decides between audio and video options: the remote section here is a
// video section with FEC, and the key-frame period is given as well, yet audio options come out.
TEST_F(WebrtcFactoryTest, AudioProtocolsGetAudioOptionsAndTheOverrideWinsTheBuffer) {
    const auto audio = factory_.CreateOptions(
        Parameters({{"mediaProtocol", "opus"}, {"bitrate", "64000"}, {"keyFramePeriod", "1000"}}), WithFec());
    ASSERT_TRUE(std::holds_alternative<AudioOptions>(audio));
    EXPECT_EQ(std::get<AudioOptions>(audio).outputMediaProtocol, MediaProtocol::kOpus);
    EXPECT_FALSE(std::get<AudioOptions>(audio).playoutBuffer);

    setenv(kOverride, "300", 1);
    // The override of 300 beats the layer's 100. Audio options are also created without a remote
    // section.
    EXPECT_EQ(std::get<AudioOptions>(
                  factory_.CreateOptions(Parameters({{"mediaProtocol", "opus"}, {"playoutBuffer", "100"}}), nullptr))
                  .playoutBuffer,
              milliseconds(300));
    // The override applies to video too, and to a layer that asks for no buffer.
    EXPECT_EQ(Video(factory_.CreateOptions(Parameters({}), Remote("101", ""))).playoutBuffer, milliseconds(300));
    // A value that is not a number is refused with an exception instead of being ignored.
    setenv(kOverride, "soon", 1);
    EXPECT_THROW(factory_.CreateOptions(Parameters({}), Remote("101", "")), system::TavrinException);
}

// The layer reaches the video factory: a new stream whose one format is the layer's protocol.
TEST_F(WebrtcFactoryTest, ConvertsThroughTheTranscoderFactory) {
    const auto input = services_.streams.streamFactory->CreateStreamOrigin(services_.streams.Read(
        webrtc::test::StreamTestServices::SessionLines() +
        "m=video 9 UDP/TLS/RTP/SAVPF 105\nc=IN IP4 0.0.0.0\na=rtpmap:105 I420/90000\na=ssrc:77 cname:layer\n"));
    // The input is I420 and the remote section names H.264, so VP8 in the output can only come
    // from the layer's parameter.
    const auto output = factory_.ConvertStream(input, Parameters({{"mediaProtocol", "VP8"}}), Remote("101", ""));
    ASSERT_NE(output, nullptr);
    // The whole list is compared, so an added RED or ULPFEC format would fail; the remote section
    // offers neither.
    EXPECT_EQ(webrtc::StreamHelper::GetMediaProtocols(output), std::vector<MediaProtocol>{MediaProtocol::kVp8});
    EXPECT_NE(webrtc::StreamHelper::GetSsrc(output), 77u);
}

}  // namespace
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
