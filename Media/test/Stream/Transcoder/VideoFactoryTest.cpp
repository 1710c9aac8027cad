// The video transcoder over the real stream layer and software codecs: refusals, descriptions
// rewritten to the output protocol with RED and ULPFEC, and one synthetic source transcoded into
// three H.264 layers from x-mbr parameters, each decoded by ffmpeg and compared with the source; the
// FEC of a protected output is read in its own file.
#include "Media/Stream/Transcoder/VideoFactory.h"

#include "TranscoderTestMedia.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "Media/ProcessedStreamException.h"
#include "Media/Stream/Transcoder/WebrtcFactory.h"
#include "Protocol/Sdp/SdpXMultiBitRateParameters.h"
#include "Webrtc/StreamHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;

// The SSRC written into the input section and given to the generated frames, so that both name the
// same stream. The conversion test expects the output's SSRC to differ from it.
constexpr uint32_t kVideoFactoryInputSsrc = 4321;

// The displayed part of an I420 picture whose planes may be stored wider or higher.
std::string VisibleI420(const pipeline::Payload& picture) {
    // The copy drops the padding. With 320x240 shown and 384x256 stored, the luma plane takes
    // 98304 bytes, the next plane starts there with rows of 192 bytes of which 160 are kept, and
    // the last starts at 122880. The result has 115200 bytes, the size of an unpadded 320x240
    // picture. The planes must follow each other without gaps, and rows must be exactly as long as
    // the stored width.
    const auto& info = picture.GetPayloadInfo().GetVideoInfo();
    const auto& shown = info.displayDimensions;
    const auto& stored = info.storageDimensions;
    const std::string data = test::MediaDataOf(picture);
    std::string visible;
    size_t plane = 0;
    // Luma has full resolution, and the two chroma planes have half of it in both directions.
    for (const size_t divisor : {1, 2, 2}) {
        const size_t storedWidth = stored.width / divisor;
        for (size_t row = 0; row < shown.height / divisor; ++row) {
            visible += data.substr(plane + row * storedWidth, shown.width / divisor);
        }
        // The step uses the stored height, not the shown one, since rows below the visible part
        // also lie before the next plane.
        plane += storedWidth * (stored.height / divisor);
    }
    return visible;
}

// Adds video sections with a fixed SSRC to the shared transcoder fixture. A test makes an input
// origin, converts it through the services, and then checks the written description, the log or
// the media that a recorder collects from the output.
class VideoFactoryTest : public test::TranscoderTest {
protected:
    // The ssrc line is appended directly to rtpMaps, so rtpMaps has to end with a line break. The
    // formats are the payload types of the media line, separated by spaces.
    std::shared_ptr<webrtc::IStreamOrigin> Input(const std::string& formats, const std::string& rtpMaps) const {
        return TranscoderTest::Input("m=video 9 UDP/TLS/RTP/SAVPF " + formats + "\nc=IN IP4 0.0.0.0\n" + rtpMaps +
                                     "a=ssrc:" + std::to_string(kVideoFactoryInputSsrc) + " cname:video-test\n");
    }
    // This hides the base method of the same name, so the call inside has to be qualified: without
    // the prefix the lookup would stop at this version, which takes no argument.
    std::shared_ptr<webrtc::IStreamOrigin> I420Input() const {
        return TranscoderTest::I420Input(kVideoFactoryInputSsrc);
    }
    // Sets no bit rate itself; a test that leaves it alone gets 500000, as the log line expected
    // in the conversion test shows.
    static VideoOptions Options(MediaProtocol output) { return VideoOptionsFor(output); }
};

// The refusal comes out of ConvertStream itself, before any frame is published. The step in each
// row is the function that must be named in the exception text, which tells a refusal by the input
// check from one by the missing mapping.
TEST_F(VideoFactoryTest, RefusesOutputsOutsideTheVideoTable) {
    // The message is a piece of a regular expression, so its square brackets are escaped.
    struct Row {
        MediaProtocol output;
        std::string step;
        std::string message;
    };
    // NV12 has a row in the table and is still no output; VP9 is an output without a row.
    for (const auto& row : {Row{MediaProtocol::kNv12, "VerifyInputs", "Unsupported outputMediaProtocol: \\[NV12\\]"},
                            Row{MediaProtocol::kOpus, "VerifyInputs", "Unsupported outputMediaProtocol: \\[opus\\]"},
                            Row{MediaProtocol::kVp9, "ChangeVideoMediaProtocolAndOptionallyAddFec",
                                "outputMediaProtocol: \\[VP9\\] must be in the mapping"}}) {
        SCOPED_TRACE(row.message);
        try {
            services_.videoFactory->ConvertStream(I420Input(), Options(row.output));
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const ProcessedStreamException& error) {
            // The expression has to cover the whole text. The arguments of the function and the
            // line number are left open, so moving code in the factory does not break the test.
            EXPECT_TRUE(std::regex_match(std::string(error.what()),
                                         std::regex(".*" + row.step + "\\(.*\\).*, line [0-9]+: " + row.message)))
                << error.what();
        }
    }
}

// The payload types of the output follow from its protocol, not from the input: H.264 that comes
// in as 96 goes out as 101. With FEC options, the RED and ULPFEC types follow the media type on
// the media line and in the rtpmap lines.
TEST_F(VideoFactoryTest, EveryConversionGetsANewSsrcAndTheOutputFormatsWithRedAndUlpfecOnRequest) {
    struct Row {
        std::string name;
        std::string formats;
        std::string rtpMaps;
        MediaProtocol output;
        // Without a value no FEC is asked for. A default-constructed value asks for it and leaves
        // the payload types to the factory, which are then 116 and 117.
        std::optional<protocol::rtp::fec::FecOptions> fec;
        std::string mediaLine;
        std::vector<std::string> expectedRtpMaps;
    };
    // Types other than the defaults 116 and 117, so that a factory ignoring the options would fail
    // the last row.
    protocol::rtp::fec::FecOptions ownTypes;
    ownTypes.redPayloadType = 98;
    ownTypes.fecPayloadType = 99;
    const std::vector<Row> rows = {
        {"H264 again", "96", "a=rtpmap:96 H264/90000\n", MediaProtocol::kH264, std::nullopt, "101", {"101 H264/90000"}},
        {"I420 to VP8",
         "105",
         "a=rtpmap:105 I420/90000\n",
         MediaProtocol::kVp8,
         std::nullopt,
         "100",
         {"100 VP8/90000"}},
        {"H264 to I420",
         "96",
         "a=rtpmap:96 H264/90000\n",
         MediaProtocol::kI420,
         std::nullopt,
         "105",
         {"105 I420/90000"}},
        {"default FEC types",
         "105",
         "a=rtpmap:105 I420/90000\n",
         MediaProtocol::kH264,
         protocol::rtp::fec::FecOptions(),
         "101 116 117",
         {"101 H264/90000", "116 red/90000", "117 ulpfec/90000"}},
        {"FEC types of the options",
         "105",
         "a=rtpmap:105 I420/90000\n",
         MediaProtocol::kH264,
         ownTypes,
         "101 98 99",
         {"101 H264/90000", "98 red/90000", "99 ulpfec/90000"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto options = Options(row.output);
        options.fecOptions = row.fec;
        // Made before the conversion, whose log line it has to catch, and anew for each row, so
        // that a line of an earlier row cannot satisfy the check.
        tavrin::test::CapturingLogSink log;
        const auto output = services_.videoFactory->ConvertStream(Input(row.formats, row.rtpMaps), options);
        const uint32_t ssrc = webrtc::StreamHelper::GetSsrc(output);
        EXPECT_NE(ssrc, kVideoFactoryInputSsrc);
        const std::string written = Written(output);
        // The line break at the end matters: without it the expected "101" would also match a
        // media line "101 116 117", and unwanted FEC formats would pass here.
        EXPECT_TRUE(std::regex_search(written, std::regex("m=video 9 UDP/TLS/RTP/SAVPF " + row.mediaLine + "\r?\n")))
            << written;
        std::vector<std::string> rtpMaps;
        // The iterator keeps a pointer to the expression, so it has to be a named object that
        // outlives the loop. The capture stops before a carriage return as well as a line feed.
        const std::regex rtpMap("a=rtpmap:([^\r\n]*)");
        for (auto match = std::sregex_iterator(written.begin(), written.end(), rtpMap); match != std::sregex_iterator();
             ++match) {
            rtpMaps.push_back((*match)[1]);
        }
        // Compares the order too: the media format first, then RED, then ULPFEC.
        EXPECT_EQ(rtpMaps, row.expectedRtpMaps);
        EXPECT_TRUE(log.Contains("] -> [" + ::testing::PrintToString(row.output) +
                                 ", bitrate=500000, playoutBuffer=N/A, outputSsrc=" + std::to_string(ssrc) + "]"));
    }
}

// Only the upsampling mode is set, so the log must report upsampling and stay silent about
// downsampling. The report is made during the conversion; no frame is needed.
TEST_F(VideoFactoryTest, FrameRateSettingsAreReported) {
    auto options = Options(MediaProtocol::kH264);
    video::FrameRateResampling resampling;
    resampling.desiredFrameRate = 30;
    resampling.upsamplingMode = video::FrameRateResampleMode::upsample;
    options.encoderOptions.frameRateResampling = resampling;
    tavrin::test::CapturingLogSink log;
    services_.videoFactory->ConvertStream(I420Input(), options);
    EXPECT_TRUE(log.Contains("Transcoded stream will be upsampled to [30] fps and mode [upsample]"));
    EXPECT_FALSE(log.Contains("Transcoded stream will have downsampling"));
}

// One 640x360 source, three x-mbr layers: full size, 240 and 180 lines high, each its own stream of
// H.264 RTP that GStreamer depacketizes, ffprobe measures and ffmpeg decodes to pictures close to the
// source scaled by ffmpeg.
TEST_F(VideoFactoryTest, OneSourceBecomesThreeH264LayersFromXMbrParameters) {
    constexpr size_t kFrames = 30;
    const pipeline::video::Dimensions size{640, 360};
    // Bit rate and resolution are text because they are passed on as x-mbr values. A width of 0
    // means that the width is checked against the source's aspect ratio instead of an exact
    // number.
    struct Layer {
        std::string bitrate;
        std::string resolution;
        uint64_t width;
        uint64_t height;
    };
    const std::vector<Layer> layers = {{"1500000", "", 640, 360}, {"600000", "240", 0, 240}, {"250000", "180", 0, 180}};

    const auto input = I420Input();
    const auto logger = std::make_shared<logging::Logger>("LayerTest", boost::none, false);
    const WebrtcFactory webrtcFactory(services_.transcoders, logger);
    // The remote section offers plain H.264 without RED or ULPFEC, so no part of a layer's bit
    // rate is set aside for FEC.
    const auto remote = services_.streams
                            .Read(webrtc::test::StreamTestServices::SessionLines() +
                                  "m=video 9 UDP/TLS/RTP/SAVPF 101\nc=IN IP4 0.0.0.0\na=rtpmap:101 H264/90000\n")
                            ->GetSdpMedias()
                            .front();
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> outputs;
    std::vector<std::unique_ptr<test::StreamRecorder>> recorders;
    std::set<uint32_t> ssrcs;
    for (const auto& layer : layers) {
        protocol::sdp::SdpXMultiBitRateParameters::Parameters parameters = {
            {protocol::sdp::SdpXMultiBitRateParameters::Name(std::string("bitrate")), layer.bitrate}};
        // The first layer leaves the parameter out altogether, which keeps the source size of
        // 640x360.
        if (!layer.resolution.empty()) {
            parameters.emplace_back(protocol::sdp::SdpXMultiBitRateParameters::Name(std::string("resolution")),
                                    layer.resolution);
        }
        outputs.push_back(
            webrtcFactory.ConvertStream(input, protocol::sdp::SdpXMultiBitRateParameters(parameters, logger), remote));
        ssrcs.insert(webrtc::StreamHelper::GetSsrc(outputs.back()));
        // The recorders are attached before the first frame is published. A recorder that joined
        // later would miss the first key frame, and the decoder could not start from what it
        // collected.
        recorders.push_back(std::make_unique<test::StreamRecorder>(*services_.streams.streamFactory, outputs.back()));
    }
    // The set drops duplicates, so two layers sharing an SSRC would make it smaller than the list
    // of layers.
    EXPECT_EQ(ssrcs.size(), layers.size()) << "an SSRC of its own for each layer";

    const auto frames = StrobeFrames(size, kVideoFactoryInputSsrc);
    std::string source;
    for (size_t index = 0; index < kFrames; ++index) {
        const auto frame = frames->GetNextFrame();
        // The raw pictures are joined into one file, which ffmpeg later reads as 640x360 yuv420p.
        // It has no headers, so every picture has to take exactly 345600 bytes.
        source += test::BytesOf(*frame->GetMediaData());
        input->PublishRtpMessage(frame);
        // Paced as a camera would be: each layer's last packet of the picture is out before the next.
        for (const auto& recorder : recorders) {
            // Both conditions are needed: a picture may span several packets with the same
            // timestamp, and only the last one carries the marker.
            ASSERT_TRUE(tavrin::test::WaitUntil([&] {
                const auto packets = recorder->Payloads();
                return !packets.empty() && packets.back()->GetTimeStamp() == frame->GetTimeStamp() &&
                       packets.back()->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
            })) << index;
        }
    }

    tavrin::test::ScratchDirectory scratch;
    scratch.WriteFile("source.yuv", source);
    for (size_t index = 0; index < layers.size(); ++index) {
        const auto& layer = layers[index];
        const std::string name = "layer" + std::to_string(index);
        SCOPED_TRACE(name);
        const auto packets = recorders[index]->Payloads();
        size_t bytes = 0;
        for (const auto& packet : packets) {
            EXPECT_EQ(packet->GetMediaType(), pipeline::MediaType::kRtp);
            EXPECT_EQ(packet->GetPayloadInfo().GetRtpInfo().type, 101);
            bytes += test::MediaDataOf(*packet).size();
        }
        // The packets are written as one byte stream in the framing that rtpstreamdepay takes
        // apart, where a 16-bit length precedes every packet. The timestamps use the 90 kHz clock
        // of the rtpmap.
        scratch.WriteFile(name + ".rtp",
                          test::RtpStream(packets, webrtc::StreamHelper::GetSsrc(outputs[index]), 90000));
        // A file source knows nothing about its content, so the caps state the clock rate,
        // encoding and payload type. The byte-stream format puts start codes between the NAL
        // units, which lets ffprobe and ffmpeg read the result as a bare .h264 file.
        const auto depacketized = tavrin::test::ExternalProcess::Run(
            {"gst-launch-1.0", "-q", "filesrc", "location=" + scratch.File(name + ".rtp"), "!",
             "application/x-rtp-stream,media=video,clock-rate=90000,encoding-name=H264,payload=101", "!",
             "rtpstreamdepay", "!", "rtph264depay", "!", "video/x-h264,stream-format=byte-stream", "!", "filesink",
             "location=" + scratch.File(name + ".h264")});
        ASSERT_EQ(depacketized.exitCode, 0) << depacketized.output << depacketized.errors;

        // A bare H.264 file has no frame count to look up, so -count_frames makes ffprobe read the
        // whole stream. The output looks like "h264,640,360,30".
        const auto probed = tavrin::test::ExternalProcess::Run(
            {"ffprobe", "-v", "error", "-count_frames", "-show_entries",
             "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", scratch.File(name + ".h264")});
        ASSERT_EQ(probed.exitCode, 0) << probed.errors;
        std::smatch fields;
        ASSERT_TRUE(std::regex_search(probed.output, fields, std::regex("h264,([0-9]+),([0-9]+),([0-9]+)")))
            << probed.output;
        const uint64_t width = std::stoull(fields[1]);
        const uint64_t height = std::stoull(fields[2]);
        EXPECT_EQ(height, layer.height);
        // A height of 240 gives 640 * 240 / 360 = 426.67, so 426 and 428 both pass; a height of
        // 180 gives 320.
        if (layer.width != 0) {
            EXPECT_EQ(width, layer.width);
        } else {
            // The source's shape, to the pixel pair.
            EXPECT_NEAR(static_cast<double>(width), 640.0 * static_cast<double>(height) / 360.0, 2.0);
        }
        // All pictures must have arrived. A dropped one would also shift the comparison below,
        // which pairs pictures by position.
        EXPECT_EQ(std::stoull(fields[3]), kFrames);

        // The reference is scaled to the measured size, so the rounding of the width chosen by the
        // transcoder does not count as an error.
        const std::string scaled = name + "-source.yuv";
        const auto scaling = tavrin::test::ExternalProcess::Run(
            {"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "640x360", "-i",
             scratch.File("source.yuv"), "-vf", "scale=" + std::to_string(width) + ":" + std::to_string(height), "-f",
             "rawvideo", "-y", scratch.File(scaled)});
        ASSERT_EQ(scaling.exitCode, 0) << scaling.errors;
        const auto decoded =
            tavrin::test::ExternalProcess::Run({"ffmpeg", "-v", "error", "-i", scratch.File(name + ".h264"), "-pix_fmt",
                                                "yuv420p", "-f", "rawvideo", "-y", scratch.File(name + ".yuv")});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        const std::string reference = scratch.ReadFile(scaled);
        const std::string pictures = scratch.ReadFile(name + ".yuv");
        // Equal sizes mean that both files can be cut at the same offsets. The comparison below
        // relies on it, so a mismatch ends the test.
        ASSERT_EQ(pictures.size(), reference.size());
        const size_t frameSize = reference.size() / kFrames;
        // The worst picture decides, not the average, so one broken picture among thirty is enough
        // to fail.
        double lowest = INFINITY;
        for (size_t frame = 0; frame < kFrames; ++frame) {
            lowest = std::min(lowest, test::Psnr(reference.substr(frame * frameSize, frameSize),
                                                 pictures.substr(frame * frameSize, frameSize)));
        }
        // The smaller layers get a lower limit, because the differences between ffmpeg's scaling
        // and the transcoder's add to the coding loss.
        EXPECT_GE(lowest, layer.width != 0 ? 30.0 : 25.0);
        // The rate at 30 pictures per second: 187500 bytes in 30 frames are one second of media
        // and give 1500 kbit/s. It is printed for information and not checked.
        const double kilobitsPerSecond = static_cast<double>(bytes) * 8 * 30 / kFrames / 1000;
        RecordProperty(name + "LowestPsnr", std::to_string(lowest));
        std::cout << name << ": " << width << "x" << height << ", lowest PSNR " << lowest << " dB, "
                  << kilobitsPerSecond << " kbit/s of RTP payload for a target of " << layer.bitrate << " bit/s\n";
    }
}

// Decoding only: the H.264 layer of a raw source, transcoded again to I420, gives back pictures close to
// the source, under the second output's SSRC.
TEST_F(VideoFactoryTest, H264TranscodedToI420DecodesBackToTheSource) {
    constexpr size_t kFrames = 15;
    const pipeline::video::Dimensions size{320, 240};
    const auto input = I420Input();
    auto encodeOptions = Options(MediaProtocol::kH264);
    encodeOptions.encoderOptions.bitRate = system::BitsPerSecond(1000000);
    // The encoded origin is the input of the second conversion, so a published raw frame runs
    // through the encoder and then the decoder before the recorder sees it.
    const auto encoded = services_.videoFactory->ConvertStream(input, encodeOptions);
    const auto decoded = services_.videoFactory->ConvertStream(encoded, Options(MediaProtocol::kI420));
    const uint32_t ssrc = webrtc::StreamHelper::GetSsrc(decoded);
    EXPECT_NE(ssrc, webrtc::StreamHelper::GetSsrc(encoded));
    test::StreamRecorder recorder(*services_.streams.streamFactory, decoded);

    const auto frames = StrobeFrames(size, kVideoFactoryInputSsrc);
    // The sources are kept, since the decoded pictures are compared with them after the last one
    // has arrived.
    std::vector<std::shared_ptr<pipeline::Payload>> sources;
    for (size_t index = 0; index < kFrames; ++index) {
        sources.push_back(frames->GetNextFrame());
        input->PublishRtpMessage(sources.back());
        // The decoded output may lag by up to three pictures: at index 5 three recorded ones are
        // enough. The 3 is added on the left because subtracting it on the right would wrap around
        // for the first indexes, as the numbers are unsigned.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Payloads().size() + 3 >= index + 1; })) << index;
    }
    // With publishing over, no lag is allowed any more, and all pictures have to come out.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Payloads().size() >= kFrames; }))
        << recorder.Payloads().size();
    double lowest = INFINITY;
    size_t index = 0;
    for (const auto& picture : recorder.Payloads()) {
        // Other payloads are passed over without advancing the index, which keeps each picture
        // paired with its source.
        if (picture->GetMediaType() != pipeline::MediaType::kVideo) {
            continue;
        }
        // Guards the access to the sources in case more pictures come out than went in.
        ASSERT_LT(index, kFrames);
        EXPECT_EQ(picture->GetMediaProtocol(), MediaProtocol::kI420);
        EXPECT_EQ(picture->GetPayloadIdentifier().GetValue(), ssrc);
        // The timestamp has to survive both conversions, which also proves that the right two
        // pictures are compared.
        EXPECT_EQ(picture->GetTimeStamp(), sources[index]->GetTimeStamp());
        // The decoder may store its picture with padding, so only the visible part is compared;
        // the source is taken whole.
        lowest = std::min(lowest, test::Psnr(test::MediaDataOf(*sources[index]), VisibleI420(*picture)));
        ++index;
    }
    // The loop itself would pass with too few pictures, so the count is checked afterwards.
    EXPECT_EQ(index, kFrames);
    EXPECT_GE(lowest, 30.0);
    RecordProperty("LowestPsnr", std::to_string(lowest));
}

// A variable bit rate gives the output a controller between the minimum (at least 50 kbit/s) and the
// encoder's bit rate; the output holds it until it is closed.
TEST_F(VideoFactoryTest, AVariableBitRateGivesTheOutputABitRateController) {
    auto options = Options(MediaProtocol::kH264);
    options.encoderOptions.bitRate = system::BitsPerSecond(2000000);
    // Below the floor on purpose: the log must show Min=50000, not 30000. The controller starts at
    // the maximum of 2000000.
    options.minBitrate = system::BitsPerSecond(30000);
    options.variableBitrate = true;
    // A weak pointer watches the origin without keeping it alive.
    std::weak_ptr<webrtc::IStreamOrigin> closed;
    {
        // The inner scope drops the test's own reference to the output. If it were still held
        // during the wait below, the origin could never expire.
        tavrin::test::CapturingLogSink log;
        const auto output = services_.videoFactory->ConvertStream(I420Input(), options);
        EXPECT_TRUE(
            log.Contains("BitRateController bitRateControls=[BitRateControlsType[Max=2000000, "
                         "Initial=2000000, Min=50000, TargetBandwidthUtilization=80%, Thresholds=[]]]"));
        closed = output;
        // The controller works on the origin through a view that holds it: closing ends both, once
        // a task of the controller's dispatcher that still holds the view has run.
        output->Close();
    }
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return closed.expired(); }, std::chrono::seconds(5)));

    // Without a variable bit rate there is no controller, whatever the minimum.
    tavrin::test::CapturingLogSink quiet;
    // The remaining options stay as they were, including the minimum, so the flag alone makes the
    // difference.
    options.variableBitrate = false;
    services_.videoFactory->ConvertStream(I420Input(), options);
    EXPECT_FALSE(quiet.Contains("BitRateController bitRateControls="));
}

// The key-frame period asks the encoder for a key frame whenever the period has passed: with a period
// of 1 us the encoder sends key frames again (as often as it takes requests); without, only the first.
TEST_F(VideoFactoryTest, AKeyFramePeriodMakesTheEncoderSendKeyFrames) {
    constexpr size_t kFrames = 8;
    const auto input = I420Input();
    auto periodic = Options(MediaProtocol::kH264);
    periodic.keyFramePeriod = std::chrono::microseconds(1);
    // The periodic output comes first and the plain one second. The recorders are filled in the
    // same order, and the checks at the end rely on it.
    const auto outputs = {services_.videoFactory->ConvertStream(input, periodic),
                          services_.videoFactory->ConvertStream(input, Options(MediaProtocol::kH264))};
    std::vector<std::unique_ptr<test::StreamRecorder>> recorders;
    for (const auto& output : outputs) {
        recorders.push_back(std::make_unique<test::StreamRecorder>(*services_.streams.streamFactory, output));
    }
    const auto frames = StrobeFrames(pipeline::video::Dimensions{320, 240}, kVideoFactoryInputSsrc);
    for (size_t index = 0; index < kFrames; ++index) {
        const auto frame = frames->GetNextFrame();
        input->PublishRtpMessage(frame);
        for (const auto& recorder : recorders) {
            // Waits until both outputs have sent the whole picture. The 1 us period has thus long
            // passed when the next frame goes in.
            ASSERT_TRUE(tavrin::test::WaitUntil([&] {
                const auto packets = recorder->Payloads();
                return !packets.empty() && packets.back()->GetTimeStamp() == frame->GetTimeStamp() &&
                       packets.back()->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
            })) << index;
        }
    }
    // Pictures whose packets start an IDR slice: alone, first of an FU-A, or inside a STAP-A.
    const auto idrPictures = [](const std::vector<std::shared_ptr<pipeline::Payload>>& packets) {
        // Collects timestamps rather than counting packets, so an IDR picture spread over several
        // slices or packets counts once.
        std::set<int64_t> pictures;
        for (const auto& packet : packets) {
            const std::string data = test::MediaDataOf(*packet);
            if (data.size() < 2) {
                continue;
            }
            // The low five bits of the first byte are the NAL unit type: 0x65 gives 5, an IDR
            // slice, and 0x7c gives 28, an FU-A.
            const uint8_t type = data[0] & 0x1f;
            // In an FU-A the second byte holds the start flag in its top bit and the type of the
            // fragmented unit in the low five bits. 0x85 starts an IDR slice, while 0x05 continues
            // one and is not counted.
            bool idr = type == 5 || (type == 28 && (data[1] & 0x80) != 0 && (data[1] & 0x1f) == 5);
            // A STAP-A, type 24, holds several units after its first byte, each behind a two-byte
            // length. The bound makes sure that the length and the first byte of the unit can be
            // read.
            for (size_t at = 1; type == 24 && at + 2 < data.size();) {
                // The length is big-endian, so 0x01 0x2c is 300, and a unit at offset 1 is
                // followed by the next at 303. The casts keep bytes above 0x7f from being
                // sign-extended where char is signed.
                const size_t size = static_cast<uint8_t>(data[at]) << 8 | static_cast<uint8_t>(data[at + 1]);
                idr = idr || (data[at + 2] & 0x1f) == 5;
                at += 2 + size;
            }
            if (idr) {
                pictures.insert(packet->GetTimeStamp().count());
            }
        }
        return pictures.size();
    };
    // The lower limit is two, not eight, since the encoder need not answer every request with a
    // key frame.
    EXPECT_GE(idrPictures(recorders[0]->Payloads()), 2u);
    EXPECT_EQ(idrPictures(recorders[1]->Payloads()), 1u);
    for (const auto& output : outputs) {
        output->Close();
    }
}

}  // namespace
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
