// The codec filter chains: which filters each input and output gets, in order, what the builders
// refuse, and raw frames of ffmpeg's test picture through the encoding chain, the RTP fragmentizer,
// the decoding chain and back, compared with the source (PSNR), for VP8, VP9 and H.264; GStreamer
// depacketizes and decodes the same packets.
#include "../MpegTs/MpegTsTestBytes.h"
#include "../MpegTs/MpegTsWireFields.h"
#include "Media/IFragmentAnalyzer.h"
#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/IHardwareH264StrategyFactory.h"
#include "Media/Video/OpenH264StrategyFactory.h"
#include "VpxPayloadBytes.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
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

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::video::Dimensions;
using Filters = CodecFiltersFactory::Filters;
using Payloads = std::vector<std::shared_ptr<Payload>>;

// Microseconds per frame at 30 frames a second, rounded down. Frame 19 therefore starts 19 * 33333
// = 633327 after frame 0.
constexpr int64_t kFrameDuration = 33333;

// Puts no limit on the encoder thread's queue. The round trip expects one decoded picture for each
// source frame, so a frame dropped for lack of room would fail it.
class AdmitAll final : public pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager {
public:
    bool CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage&, std::ostream*) override {
        return true;
    }
    // Nothing is counted on the way in, so there is nothing to give back on the way out.
    void OnMessagesRemovedFromBuffer(
        const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>&) override {}
    void Print(std::ostream* stream) const override { *stream << "AdmitAll[]"; }
};

using NullConverters =
    generic::TrivialFactory<NullPayloadToNativeFrameConverterStrategy, IPayloadToNativeFrameConverterStrategy,
                            meta::TypeList<>, meta::TypeList<>>;

// A hardware codec that records what it was asked for and hands out OpenH264 decoders.
class RecordingHardwareFactory final : public IHardwareH264StrategyFactory {
public:
    // Returns no strategy: the test that uses this factory builds encoder chains and looks at the
    // count, but sends no frame through them.
    std::shared_ptr<IH264VideoEncodingStrategy> CreateEncoding(
        const std::shared_ptr<const memory::BufferFactory>& /*bufferFactory*/,
        const std::shared_ptr<const pipeline::PayloadFactory>& /*payloadFactory*/,
        const std::shared_ptr<const environment::IDeviceInfoProvider>& /*deviceInfoProvider*/,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& /*converterStrategy*/,
        const std::shared_ptr<logging::Logger>& /*logger*/) const override {
        ++encoders;
        return nullptr;
    }
    std::shared_ptr<IH264VideoDecodingStrategy> CreateDecoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& bitStreamParser,
        bool resetWhenBackgrounded, const HardwareAcceleratedDecodingMode& mode) const override {
        // The mode is kept as an int so that the whole list can be compared with plain pairs.
        decodings.emplace_back(static_cast<int>(mode), resetWhenBackgrounded);
        // The mode and the backgrounding flag stop here; the OpenH264 decoder is created without
        // them.
        return OpenH264StrategyFactory::CreateDecoding(bufferFactory, payloadFactory, controlPacketFactory,
                                                       applicationStatusChangeNotifier, timeProvider, logger,
                                                       bitStreamParser);
    }
    // Mutable because the creating methods are const.
    mutable int encoders = 0;
    mutable std::vector<std::pair<int, bool>> decodings;
};

// The class names of the filters, in order, as they print themselves.
std::vector<std::string> Names(const Filters& filters) {
    std::vector<std::string> names;
    for (const auto& filter : filters) {
        std::ostringstream printed;
        filter->Print(&printed);
        // A filter prints its name followed by its details in brackets, so the text before the
        // first bracket is the name. With no bracket, find returns npos and the whole text is
        // kept.
        names.push_back(printed.str().substr(0, printed.str().find('[')));
    }
    return names;
}

// Runs a payload through the filters from the given one on, collecting what leaves the last.
void RunThrough(const Filters& filters, size_t index, const std::shared_ptr<Payload>& payload,
                const std::function<void(const std::shared_ptr<Payload>&)>& out) {
    // Past the last filter the payload has left the chain. An empty chain hands its input straight
    // to the receiver.
    if (index == filters.size()) {
        out(payload);
        return;
    }
    // A filter may call its sink no times, once or many times. Each payload runs through all the
    // later filters before the sink returns, so the order is kept. The lambda refers to this
    // call's arguments, which means that a filter must call its sink before ApplyFilter returns.
    filters[index]->ApplyFilter(payload, [&filters, index, &out](const std::shared_ptr<Payload>& next) {
        RunThrough(filters, index + 1, next, out);
    });
}

// The display picture of an I420 frame laid out for its storage size, as tight planes.
std::vector<uint8_t> DisplayPicture(const std::shared_ptr<Payload>& frame) {
    // Copies only the visible part of each plane. With storage 352 by 256 and display 320 by 240,
    // the Y rows are 352 bytes apart and 320 of them are taken; U starts at 352 * 256 = 90112 with
    // rows 176 apart and 160 taken; V starts at 90112 + 176 * 128 = 112640.
    const auto& info = frame->GetPayloadInfo().GetVideoInfo();
    const auto bytes = test::BytesOf(frame->GetMediaData());
    const size_t storageWidth = info.storageDimensions.width;
    const size_t storageHeight = info.storageDimensions.height;
    const size_t width = info.displayDimensions.width;
    const size_t height = info.displayDimensions.height;
    std::vector<uint8_t> picture;
    size_t planeStart = 0;
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes have half the size, rounded up: a luma width of 5 needs 3 chroma columns.
        const size_t stride = plane == 0 ? storageWidth : (storageWidth + 1) / 2;
        const size_t rows = plane == 0 ? height : (height + 1) / 2;
        const size_t columns = plane == 0 ? width : (width + 1) / 2;
        for (size_t row = 0; row < rows; ++row) {
            const size_t start = planeStart + row * stride;
            // A buffer too short for the sizes it claims gives an empty picture, not a partial
            // one, so a size check on the result catches it.
            if (start + columns > bytes.size()) {
                return {};
            }
            picture.insert(picture.end(), bytes.begin() + start, bytes.begin() + start + columns);
        }
        // Moves on by the storage height, not the display height, to pass the padding rows below
        // the picture as well.
        planeStart += stride * (plane == 0 ? storageHeight : (storageHeight + 1) / 2);
    }
    return picture;
}

// Peak signal-to-noise ratio in decibels over all the bytes, luma and chroma alike. If each byte
// is off by 1 the result is about 48; a result of 30 means a mean squared error of about 65, or
// roughly 8 levels. The second picture must hold at least as many bytes as the first, whose size
// sets the loop.
double Psnr(const std::string& a, const std::vector<uint8_t>& b) {
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        // The cast to uint8_t comes first because char may be signed: a byte of 200 would
        // otherwise count as -56.
        const double difference = static_cast<double>(static_cast<uint8_t>(a[index])) - b[index];
        squares += difference * difference;
    }
    // Equal pictures would divide by zero, so they count as infinitely good, which passes any
    // lower limit.
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// RTP packets of one stream framed as RFC 4571 does (a 16-bit length before each), payload type 96.
std::string RtpStream(const Payloads& packets) {
    std::string stream;
    for (const auto& packet : packets) {
        const auto payload = test::BytesOf(packet->GetMediaData());
        // The length counts the 12 bytes of the fixed RTP header and the payload, but not its own
        // two bytes. A payload of 1000 bytes gives 1012, written as 03 F4. The sum has to fit in
        // 16 bits.
        const size_t length = 12 + payload.size();
        // The wire field has 16 bits, so larger sequence numbers wrap; the time stamp below is cut
        // to 32 bits in the same way.
        const auto sequenceNumber = static_cast<uint16_t>(packet->GetSequenceNumber());
        const auto timeStamp = static_cast<uint32_t>(packet->GetRtpTimeStamp());
        const bool marker = packet->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
        // Two length bytes, then the RTP header, both in network byte order. 0x80 is version 2
        // with no padding, extension or contributing sources. The next byte is 0x60 for type 96,
        // or 0xE0 when the marker is set. The last four bytes are the stream's source identifier,
        // constant because there is one stream.
        const uint8_t header[14] = {static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length),
                                    0x80,
                                    static_cast<uint8_t>((marker ? 0x80 : 0) | 96),
                                    static_cast<uint8_t>(sequenceNumber >> 8),
                                    static_cast<uint8_t>(sequenceNumber),
                                    static_cast<uint8_t>(timeStamp >> 24),
                                    static_cast<uint8_t>(timeStamp >> 16),
                                    static_cast<uint8_t>(timeStamp >> 8),
                                    static_cast<uint8_t>(timeStamp),
                                    0x12,
                                    0x34,
                                    0x56,
                                    0x78};
        stream.append(reinterpret_cast<const char*>(header), sizeof(header));
        stream.append(payload.begin(), payload.end());
    }
    return stream;
}

// Owns the factory under test with its collaborators, the encoder threads and a scratch directory
// for the files exchanged with ffmpeg and GStreamer.
class CodecFiltersFactoryTest : public ::testing::Test {
protected:
    // Runs before any member is destroyed, so no consumer thread is still working when the
    // factories go. A test may have stopped its thread already, so Stop gets called a second time
    // on it.
    ~CodecFiltersFactoryTest() override {
        for (const auto& thread : threads_) {
            thread->Stop();
        }
    }

    // Makes a queue with a dedicated thread behind it. The fixture keeps a share of each one so
    // that the destructor can stop it even if the test ends early.
    std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter> EncoderThread() {
        auto builder = threadBuilders_.CreateBuilder();
        builder.SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
            .SetQueueSizeManager(std::make_shared<AdmitAll>())
            .AddTag("encoder");
        threads_.push_back(builder.BuildFilter());
        return threads_.back();
    }

    // Returns the frames one after another as tight I420 planes, 115200 bytes each at 320 by 240.
    // The file stays in the scratch directory, where later steps of some tests read it again as
    // source.yuv.
    std::string RawFrames(const Dimensions& size, size_t count) {
        const std::string file = scratch_.File("source.yuv");
        const auto result = tavrin::test::ExternalProcess::Run(
            {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "testsrc=size=" + std::to_string(size.width) + "x" + std::to_string(size.height) + ":rate=30", "-frames:v",
             std::to_string(count), "-f", "rawvideo", "-pix_fmt", "yuv420p", "-y", file});
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        // Output of the wrong length is caught by the size checks in the tests.
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return scratch_.ReadFile("source.yuv");
    }

    // Builds the frame with the given index on a steady clock that starts at one second. Frame 2
    // gets the time stamp 1066666 and the RTP time stamp 6000: at 90000 ticks a second, 30 frames
    // a second are 3000 ticks apart.
    static std::shared_ptr<Payload> RawFrame(const std::string& bytes, const Dimensions& size, uint64_t index) {
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = size;
        info.storageDimensions = size;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(MediaProtocol::kI420)
            .WithSequenceNumber(index)
            .WithTimeStamp(std::chrono::microseconds(1000000 + kFrameDuration * static_cast<int64_t>(index)))
            .WithDuration(std::chrono::microseconds(kFrameDuration))
            .WithRtpTimeStamp(3000 * index)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x1234))
            .WithMediaData(test::BufferOf(std::vector<uint8_t>(bytes.begin(), bytes.end())))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // The buffer and payload factories, the clock and the logger are declared before factory_,
    // whose initializer uses them.
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    // Nothing in these tests sets this clock; it is here because the factories ask for one.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> time_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Codec", boost::none, false);
    // Built without the last argument, the hardware codec factory, so its H.264 chains have to use
    // the software codec.
    const CodecFiltersFactory factory_{
        bufferFactory_,
        payloadFactory_,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(time_),
        time_,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, time_),
        nullptr,
        std::make_shared<NullConverters>(),
        nullptr,
        nullptr,
        nullptr,
        logger_};
    tavrin::test::ThreadingTestServices services_;
    // Uses services_, so it has to be declared after it.
    const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory threadBuilders_{
        std::make_shared<const pipeline::PayloadWithSinkFactory>(), services_.producerConsumerThreadFactory};
    // Declared after the builder factory and the services, and therefore destroyed before them.
    std::vector<std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter>> threads_;
    tavrin::test::ScratchDirectory scratch_;
};

TEST_F(CodecFiltersFactoryTest, DecoderChainsHoldTheirFiltersInOrder) {
    // VP8 and VP9 share this list, because one decoder filter serves both.
    const std::vector<std::string> vpx{"VideoPayloadDefragmentizer",
                                       "VideoInfoGeneratingFilter",
                                       "KeyFrameLoggingFilter",
                                       "DropPayloadsWhileWaitingForKeyFrameFilter",
                                       "VpxVideoDecoder",
                                       "ThrottlingPayloadFilter",
                                       "PayloadSiftingImmutableFilter",
                                       "ColorSpaceConversionFilter",
                                       "FramesPerSecondDetectorFilter"};
    // The last field is the number of debug assertions that building the chain raises; a chain
    // that lacks a part is still returned.
    struct Case {
        MediaProtocol input;
        CodecFiltersFactory::Protocols outputs;
        std::vector<std::string> names;
        size_t warnings;
    };
    // One usable output in the set is enough: VP9 to NV12 or YUY2 gets the full chain, while VP8
    // to YUY2 alone does not. Raw NV12 needs no reassembly or decoding and starts at the
    // conversion. Opus fails both at the defragmentizer and at the decoder, hence two warnings,
    // and keeps just the rate detector.
    const std::vector<Case> cases{
        {MediaProtocol::kVp8, {MediaProtocol::kI420}, vpx, 0},
        {MediaProtocol::kVp9, {MediaProtocol::kNv12, MediaProtocol::kYuy2}, vpx, 0},
        {MediaProtocol::kH264,
         {MediaProtocol::kI420},
         {"H264PayloadDefragmentizer", "VideoInfoGeneratingFilter", "KeyFrameLoggingFilter", "H264GapDetector",
          "DropPayloadsWhileWaitingForKeyFrameFilter", "H264VideoDecoder", "ThrottlingPayloadFilter",
          "PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "FramesPerSecondDetectorFilter"},
         0},
        // No raw output the chain can make: the reassembly and the rate detector only.
        {MediaProtocol::kVp8,
         {MediaProtocol::kYuy2},
         {"VideoPayloadDefragmentizer", "FramesPerSecondDetectorFilter"},
         1},
        {MediaProtocol::kVp8, {}, {"VideoPayloadDefragmentizer", "FramesPerSecondDetectorFilter"}, 1},
        {MediaProtocol::kNv12,
         {MediaProtocol::kI420},
         {"PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "FramesPerSecondDetectorFilter"},
         0},
        {MediaProtocol::kOpus, {MediaProtocol::kI420}, {"FramesPerSecondDetectorFilter"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input);
        // Made anew for each case so that the count starts from zero.
        tavrin::test::ExpectedDebugAssertions expected;
        const auto filters = factory_.CreateDecoderPipelineFilters(c.input, c.outputs, DecoderOptions{});
        EXPECT_EQ(Names(filters), c.names);
        EXPECT_EQ(expected.Count(), c.warnings);
    }
}

TEST_F(CodecFiltersFactoryTest, WarningsNameWhatCannotBeBuilt) {
    // One collector serves the whole test. The calls add up in it, so each check looks for a text
    // that names its own protocol.
    tavrin::test::ExpectedDebugAssertions expected;
    factory_.CreateDecoderPipelineFilters(MediaProtocol::kOpus, {MediaProtocol::kI420}, DecoderOptions{});
    EXPECT_EQ(expected.CountContaining("Defragmentizer filters are not available for [opus]"), 1U);
    EXPECT_EQ(expected.CountContaining("Decoding filters are not available for input protocol [opus]"), 1U);
    // Asks for the decoding part alone, without the defragmentizer in front.
    factory_.CreateVideoDecoderFilters(MediaProtocol::kVp8, {MediaProtocol::kYuy2}, DecoderOptions{});
    EXPECT_EQ(expected.CountContaining("No supported raw output protocol in set [YUY2]"), 1U);
    EXPECT_TRUE(factory_.CreateFragmentizerFilters(MediaProtocol::kNv12).empty());
    EXPECT_EQ(expected.CountContaining("Fragmentizer filters are not available for [NV12]"), 1U);
    // The missing thread does not matter, because the pair is refused and an empty chain comes
    // back.
    EXPECT_TRUE(factory_
                    .CreateVideoEncoderFilters(nullptr, MediaProtocol::kH264, MediaProtocol::kVp8,
                                               pipeline::PayloadIdentifier(1), EncoderOptions{}, boost::none)
                    .empty());
    // Either side can rule a pair out: here the input is already compressed, and in the next call
    // the output is a raw format.
    EXPECT_EQ(expected.CountContaining("Encoding filters are not available for pair [H264]->[VP8]"), 1U);
    EXPECT_TRUE(factory_
                    .CreateVideoEncoderFilters(nullptr, MediaProtocol::kI420, MediaProtocol::kNv12,
                                               pipeline::PayloadIdentifier(1), EncoderOptions{}, boost::none)
                    .empty());
    EXPECT_EQ(expected.CountContaining("Encoding filters are not available for pair [I420]->[NV12]"), 1U);
}

// Unlike the chain builders, which warn and return what they can, these single builders throw.
TEST_F(CodecFiltersFactoryTest, BuildersRefuseProtocolsTheyCannotHandle) {
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    // VP8 to a transport stream fails on its input. VP8 to Annex B is wrong on both sides and
    // names the output, which shows the order of the tests.
    const std::vector<Case> cases{
        {[this] { factory_.GetVpxCodecStrategy(MediaProtocol::kH264); }, "No VPX codec available for protocol [H264]"},
        {[this] { factory_.GetPayloadFragmentationStrategy(MediaProtocol::kI420); },
         "No fragmentation strategy available for protocol [I420]"},
        {[this] { factory_.CreateGapDetector(MediaProtocol::kVp8); }, "No gap decoder available for protocol [VP8]"},
        {[this] { factory_.CreateVideoInfoGeneratingFilter(MediaProtocol::kNv12); },
         "No info reader available for protocol [NV12]"},
        {[this] { factory_.CreateTransportProtocolPacketizerFilter(MediaProtocol::kVp8, MediaProtocol::kMp2t); },
         "No packetizer available for input protocol [VP8]"},
        // The output is tested first.
        {[this] { factory_.CreateTransportProtocolPacketizerFilter(MediaProtocol::kVp8, MediaProtocol::kH264AnnexB); },
         "No packetizer available for output protocol [H264AnnexB]"},
        {[this] { factory_.CreateTransportProtocolPacketizerFilter(MediaProtocol::kH264, MediaProtocol::kH264AnnexB); },
         "No packetizer available for output protocol [H264AnnexB]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.call();
            // Reached only when the call did not throw.
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& exception) {
            const std::string what = exception.what();
            // Searches within the text, since the exception adds the place it was thrown from,
            // which the next check looks for.
            EXPECT_NE(what.find(c.text), std::string::npos) << what;
            EXPECT_NE(what.find(", line "), std::string::npos) << what;
        }
    }
}

// Each input's transport stream: its one stream's PID and type in the PMT, and its PES stream id.
TEST_F(CodecFiltersFactoryTest, TransportStreamPacketizersGiveEachInputItsPidAndStreamType) {
    // The payload's protocol is listed apart from the input because they can differ: the H.264
    // packetizer is fed Annex B bytes.
    struct Case {
        MediaProtocol input;
        MediaType type;
        MediaProtocol payloadProtocol;
        uint16_t pid;
        uint8_t streamType;
        uint8_t streamId;
    };
    // Video goes to PID 32 and audio to PID 33. The stream ids 0xE0 and 0xC0 are the first of the
    // MPEG ranges for video and for audio.
    const std::vector<Case> cases = {
        {MediaProtocol::kH264, MediaType::kVideo, MediaProtocol::kH264AnnexB, 32, 27, 0xE0},
        {MediaProtocol::kOpus, MediaType::kAudio, MediaProtocol::kOpus, 33, 136, 0xC0},
        {MediaProtocol::kMp4aLatm, MediaType::kAudio, MediaProtocol::kMp4aLatm, 33, 15, 0xC0},
    };
    for (const auto& c : cases) {
        const auto filter = factory_.CreateTransportProtocolPacketizerFilter(c.input, MediaProtocol::kMp2t);
        // An Annex B start code and then 0x65, the header of an H.264 key frame slice. The audio
        // inputs get the same bytes, which are expected back unchanged.
        std::vector<uint8_t> bytes = {0, 0, 0, 1, 0x65, 1, 2, 3};
        pipeline::video::VideoPayloadInfo info;
        info.marker = static_cast<pipeline::video::VideoMediaMarker>(3);
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(c.type).WithMediaProtocol(c.payloadProtocol).WithMediaData(test::BufferOf(bytes));
        // Only the video frame carries video information.
        if (c.type == MediaType::kVideo) {
            builder.WithPayloadInfo(pipeline::PayloadInfo(info));
        }
        const auto frame = builder.BuildPayload();
        Payloads out;
        // Collects the transport packets of both calls below in the order in which they leave.
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        filter->ApplyFilter(frame, sink);
        // An H.264 access unit leaves when the next one starts.
        filter->ApplyFilter(frame, sink);
        // The checks need the second packet, which holds the PMT, and the third, where the
        // stream's own data begins.
        ASSERT_GE(out.size(), 3u) << c.input;
        const auto pmt = mpegts::test::ReadPmt(mpegts::test::BytesOf(*out[1]->GetMediaData()));
        // Comparing the whole list also proves that the program has no second stream.
        EXPECT_EQ(pmt.streams, (std::vector<std::pair<uint8_t, uint16_t>>{{c.streamType, c.pid}})) << c.input;
        // The program clock travels in the packets of the stream itself and has no PID of its own.
        EXPECT_EQ(pmt.pcrPid, c.pid) << c.input;
        const auto packet = mpegts::test::ReadWireFields(mpegts::test::BytesOf(*out[2]->GetMediaData()));
        EXPECT_EQ(packet.pid, c.pid) << c.input;
        EXPECT_EQ(packet.pesStreamId, c.streamId) << c.input;
        // The length is given because the literal starts with zero bytes; without it the string
        // would end at the first one and compare as empty.
        EXPECT_EQ(packet.data.substr(0, 5), std::string("\x00\x00\x00\x01\x65", 5)) << c.input;
    }
}

TEST_F(CodecFiltersFactoryTest, H264CodecsComeFromTheHardwareFactoryAsTheOptionsAsk) {
    const auto hardware = std::make_shared<RecordingHardwareFactory>();
    // A factory of its own, equal to the fixture's except for the recording hardware factory
    // passed last.
    const CodecFiltersFactory factory(
        bufferFactory_, payloadFactory_,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(time_), time_,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, time_), nullptr,
        std::make_shared<NullConverters>(), nullptr, nullptr, nullptr, logger_, hardware);
    DecoderOptions decoding;
    // Modes are given as plain numbers because the test checks only that they arrive unchanged.
    // Both options differ between the two calls, so a fixed value could not pass.
    decoding.hardwareAcceleratedDecodingMode = static_cast<HardwareAcceleratedDecodingMode>(2);
    decoding.handleApplicationBackgrounding = false;
    factory.CreateVideoDecoderFilters(MediaProtocol::kH264, {MediaProtocol::kI420}, decoding);
    decoding.hardwareAcceleratedDecodingMode = static_cast<HardwareAcceleratedDecodingMode>(1);
    decoding.handleApplicationBackgrounding = true;
    factory.CreateVideoDecoderFilters(MediaProtocol::kH264, {MediaProtocol::kI420}, decoding);
    // Building a chain is enough to ask for a decoder, once per chain and in the order of the
    // calls.
    EXPECT_EQ(hardware->decodings, (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));

    EncoderOptions encoding;
    encoding.encoderType = EncoderType::OpenH264;
    factory.CreateVideoEncoderFilters(nullptr, MediaProtocol::kI420, MediaProtocol::kH264,
                                      pipeline::PayloadIdentifier(7), encoding, boost::none);
    // With OpenH264 named explicitly, a hardware factory that is present is not asked at all.
    EXPECT_EQ(hardware->encoders, 0);
    encoding.encoderType = EncoderType::HardwareH264;
    factory.CreateVideoEncoderFilters(nullptr, MediaProtocol::kI420, MediaProtocol::kH264,
                                      pipeline::PayloadIdentifier(7), encoding, boost::none);
    EXPECT_EQ(hardware->encoders, 1);
}

TEST_F(CodecFiltersFactoryTest, EncoderChainsHoldTheirFiltersInOrder) {
    struct Case {
        MediaProtocol input;
        MediaProtocol output;
        EncoderOptions options;
        std::vector<std::string> names;
    };
    // Asks for 30 frames a second and for a ratio of 30 to 15. Both modes fit their settings, so
    // the chain gets the upsampling filter and then the rate conversion filter.
    EncoderOptions upAndDown;
    upAndDown.frameRateResampling =
        FrameRateResampling{30, std::make_pair(uint64_t{30}, uint64_t{15}), FrameRateResampleMode::upsample,
                            FrameRateResampleMode::downsample};
    // The same rates with modes that do not fit them; the chain is built without either filter.
    EncoderOptions wrongModes;
    wrongModes.frameRateResampling = FrameRateResampling{30, std::make_pair(uint64_t{30}, uint64_t{15}),
                                                         FrameRateResampleMode::none, FrameRateResampleMode::upsample};
    EncoderOptions diagnostics;
    diagnostics.enableTranscoderDiagnostics = true;
    // A detail resolution of 360 below the output of 720 gives two scaling filters, the first down
    // to 360 and the second up to 720.
    EncoderOptions detailReduced;
    detailReduced.resolution = 720;
    detailReduced.detailReductionResolution = 360;
    // 1080 lies above the output of 720, so there is no detail to remove and one scaling filter is
    // left.
    EncoderOptions detailAbove = detailReduced;
    detailAbove.detailReductionResolution = 1080;
    // A resolution of 0 turns scaling off altogether, even though a detail resolution is still
    // set.
    EncoderOptions noScaling = detailReduced;
    noScaling.resolution = 0;
    // The conversion comes first in every chain, scaling and resampling follow it, and the rate
    // detector sits just before the encoder. Diagnostics add their two filters after the encoder.
    const std::vector<Case> cases{
        {MediaProtocol::kI420,
         MediaProtocol::kH264,
         diagnostics,
         {"PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "FramesPerSecondDetectorFilter",
          "H264VideoEncoder", "ProcessingDurationLoggingPayloadFilter", "ThroughputLoggingPayloadFilter"}},
        {MediaProtocol::kNv12,
         MediaProtocol::kH264,
         {},
         {"PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "FramesPerSecondDetectorFilter",
          "H264VideoEncoder"}},
        {MediaProtocol::kI420,
         MediaProtocol::kVp8,
         upAndDown,
         {"PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "FrameRateUpsamplingFilter",
          "FrameRateConversionFilter", "FramesPerSecondDetectorFilter", "VpxVideoEncoder"}},
        {MediaProtocol::kI420,
         MediaProtocol::kVp8,
         detailReduced,
         {"PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "ScalingFilter", "ScalingFilter",
          "FramesPerSecondDetectorFilter", "VpxVideoEncoder"}},
        {MediaProtocol::kNv12,
         MediaProtocol::kH264,
         detailAbove,
         {"PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "ScalingFilter",
          "FramesPerSecondDetectorFilter", "H264VideoEncoder"}},
        {MediaProtocol::kI420,
         MediaProtocol::kVp9,
         noScaling,
         {"PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "FramesPerSecondDetectorFilter",
          "VpxVideoEncoder"}},
        {MediaProtocol::kBgra,
         MediaProtocol::kVp9,
         wrongModes,
         {"PayloadSiftingImmutableFilter", "ColorSpaceConversionFilter", "FramesPerSecondDetectorFilter",
          "VpxVideoEncoder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input << "->" << c.output);
        // Takes up the warnings that the case with unfitting modes raises; their texts are checked
        // in the next test.
        tavrin::test::ExpectedDebugAssertions expected;
        // The stream information is passed in every case because upsampling cannot be built
        // without it.
        const auto filters = factory_.CreateVideoEncoderFilters(
            EncoderThread(), c.input, c.output, pipeline::PayloadIdentifier(7), c.options, VideoStreamInfo{90000});
        EXPECT_EQ(Names(filters), c.names);
    }
}

TEST_F(CodecFiltersFactoryTest, ResamplingNeedsItsModeAndUpsamplingNeedsTheStreamInfo) {
    EncoderOptions options;
    // Neither mode fits: a desired rate needs upsample as the first one, and a ratio of 30 to 15
    // needs downsample as the second.
    options.frameRateResampling = FrameRateResampling{30, std::make_pair(uint64_t{30}, uint64_t{15}),
                                                      FrameRateResampleMode::none, FrameRateResampleMode::upsample};
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // The missing stream information does no harm here, because the mode of none means that no
        // upsampling filter is built.
        factory_.CreateVideoEncoderFilters(EncoderThread(), MediaProtocol::kI420, MediaProtocol::kVp8,
                                           pipeline::PayloadIdentifier(7), options, boost::none);
        EXPECT_EQ(expected.CountContaining("Desired frame rate [30] is specified but FrameRateResampleMode is [none] "
                                           "for inputMediaProtocol [I420] and outputMediaProtocol [VP8]"),
                  1U);
        EXPECT_EQ(expected.CountContaining("Desired I/O frame rates ratio [30/15] is specified, but "
                                           "FrameRateResampleMode is [upsample]"),
                  1U);
    }
    // With the first mode corrected the upsampling filter is really built, and now the missing
    // stream information makes the builder throw.
    options.frameRateResampling->upsamplingMode = FrameRateResampleMode::upsample;
    EXPECT_THROW(factory_.CreateVideoEncoderFilters(EncoderThread(), MediaProtocol::kI420, MediaProtocol::kVp8,
                                                    pipeline::PayloadIdentifier(7), options, boost::none),
                 system::TavrinException);
}

// Sends the same 20 pictures through each codec and decodes the resulting packets twice, once with
// outside tools and once with the receiving chain. A fault in the packets fails both; a fault in
// the receiving chain fails only the second.
TEST_F(CodecFiltersFactoryTest, FramesSurviveTheEncodingAndDecodingChainsThroughRtpFragments) {
    const Dimensions size{320, 240};
    constexpr size_t kFrames = 20;
    const std::string raw = RawFrames(size, kFrames);
    const size_t frameSize = size.width * size.height * 3 / 2;
    // The loops below cut frames out by offset: 20 * 115200 = 2304000 bytes must be there.
    ASSERT_EQ(raw.size(), frameSize * kFrames);

    for (const auto codec : {MediaProtocol::kVp8, MediaProtocol::kVp9, MediaProtocol::kH264}) {
        SCOPED_TRACE(::testing::Message() << codec);
        EncoderOptions options;
        options.bitRate = system::BitsPerSecond(1500000);
        // The VP8 and VP9 chains are given an encoder thread and have to be run on it; the H.264
        // chain takes none and runs on the test's thread.
        const auto thread = codec == MediaProtocol::kH264 ? nullptr : EncoderThread();
        Filters sending = factory_.CreateVideoEncoderFilters(
            thread, MediaProtocol::kI420, codec, pipeline::PayloadIdentifier(0x1234), options, VideoStreamInfo{90000});
        const auto fragmentizer = factory_.CreateFragmentizerFilters(codec);
        // Joins the fragmentizer to the encoder so that one run through the chain turns a raw
        // frame into RTP payloads.
        sending.insert(sending.end(), fragmentizer.begin(), fragmentizer.end());
        const Filters receiving =
            factory_.CreateDecoderPipelineFilters(codec, {MediaProtocol::kI420}, DecoderOptions{});

        // With an encoder thread the packets are added on that thread while the test's thread
        // looks at them.
        std::mutex mutex;
        Payloads packets;
        const auto collect = [&](const std::shared_ptr<Payload>& packet) {
            // Leaves out anything the chain emits that is not video.
            if (packet->GetMediaType() == MediaType::kVideo) {
                std::lock_guard<std::mutex> lock(mutex);
                packets.push_back(packet);
            }
        };
        for (size_t index = 0; index < kFrames; ++index) {
            const auto frame = RawFrame(raw.substr(index * frameSize, frameSize), size, index);
            if (thread) {
                // Only queues the frame; the lambda runs later on the encoder thread. It refers to
                // the chain and the collector, which must stay alive until the thread has been
                // stopped.
                thread->ApplyFilter(frame, [&sending, &collect](const std::shared_ptr<Payload>& payload) {
                    RunThrough(sending, 0, payload, collect);
                });
            } else {
                RunThrough(sending, 0, frame, collect);
            }
        }
        if (thread) {
            // Frames are worked off in the order they were queued, so a packet with the last
            // frame's time stamp, 1000000 + 19 * 33333 = 1633327, shows that the earlier frames
            // are through.
            ASSERT_TRUE(tavrin::test::WaitUntil([&] {
                std::lock_guard<std::mutex> lock(mutex);
                return !packets.empty() && packets.back()->GetTimeStamp().count() ==
                                               1000000 + kFrameDuration * static_cast<int64_t>(kFrames - 1);
            }));
            // The consumer thread ends before the chain it runs goes; the encoder is torn down on it.
            thread->Stop();
        }
        Payloads packetsCopy;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // From here on the test works on its own copy and needs no lock.
            packetsCopy = packets;
        }
        // More packets than frames means that at least one frame was split, so the reassembly has
        // something to do.
        ASSERT_GT(packetsCopy.size(), kFrames);
        // The factory's analyzer reads the packets the chain made: where frames start, and the key frame.
        const auto& analyzer = factory_.GetFragmentAnalyzers()->at(codec);
        size_t starts = 0;
        for (const auto& packet : packetsCopy) {
            // The result is empty when the analyzer cannot read the payload, which for our own
            // packets is a failure.
            const auto flags = analyzer->TryReadFragmentFlagsOfUnit(packet->GetMediaData(), packet->GetMarker());
            ASSERT_TRUE(flags.is_initialized());
            starts += flags->first ? 1 : 0;
        }
        // The receiving chain drops everything up to the first key frame, so the stream has to
        // open with one for all the frames to come back.
        EXPECT_TRUE(analyzer->IsFirstFragmentOfKeyFrame(packetsCopy[0]->GetMediaData()));
        if (codec == MediaProtocol::kH264) {
            EXPECT_GE(starts, kFrames);  // every NAL unit starts
        } else {
            // For VP8 and VP9 just the first fragment of a frame counts as a start, so starts and
            // frames match one to one.
            EXPECT_EQ(starts, kFrames);
        }

        // GStreamer depacketizes our packets too; libvpx behind it, or ffmpeg for H.264, decodes them.
        {
            // The printed protocol serves both as the file name and as the encoding name in the
            // RTP caps below.
            const std::string name = ::testing::PrintToString(codec);
            scratch_.WriteFile(name + ".rtp", RtpStream(packetsCopy));
            std::vector<std::string> gstreamer{
                "gst-launch-1.0",
                "-q",
                "filesrc",
                "location=" + scratch_.File(name + ".rtp"),
                "!",
                "application/x-rtp-stream,media=video,clock-rate=90000,encoding-name=" + name + ",payload=96",
                "!",
                "rtpstreamdepay",
                "!"};
            // H.264 is only unpacked here, into a byte stream file that ffmpeg decodes in a second
            // step. VP8 and VP9 are decoded within the same pipeline and written as I420.
            if (codec == MediaProtocol::kH264) {
                gstreamer.insert(gstreamer.end(), {"rtph264depay", "!", "video/x-h264,stream-format=byte-stream", "!",
                                                   "filesink", "location=" + scratch_.File(name + ".h264")});
            } else {
                gstreamer.insert(gstreamer.end(), {codec == MediaProtocol::kVp8 ? "rtpvp8depay" : "rtpvp9depay", "!",
                                                   codec == MediaProtocol::kVp8 ? "vp8dec" : "vp9dec", "!",
                                                   "videoconvert", "!", "video/x-raw,format=I420", "!", "filesink",
                                                   "location=" + scratch_.File(name + ".gst.yuv")});
            }
            const auto result = tavrin::test::ExternalProcess::Run(gstreamer);
            ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
            if (codec == MediaProtocol::kH264) {
                const auto decoded = tavrin::test::ExternalProcess::Run(
                    {"ffmpeg", "-v", "error", "-f", "h264", "-i", scratch_.File(name + ".h264"), "-pix_fmt", "yuv420p",
                     "-f", "rawvideo", "-y", scratch_.File(name + ".gst.yuv")});
                ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
            }
            const std::string pictures = scratch_.ReadFile(name + ".gst.yuv");
            // The exact size proves that no frame was lost. The planes are tight in this file:
            // GStreamer pads I420 rows to multiples of 4, and 320 and 160 already are.
            ASSERT_EQ(pictures.size(), frameSize * kFrames);
            // Keeps the worst frame, so that one damaged picture cannot hide behind a good
            // average. Starting from infinity lets the first frame set the value.
            double lowestByGStreamer = INFINITY;
            for (size_t index = 0; index < kFrames; ++index) {
                const std::string picture = pictures.substr(index * frameSize, frameSize);
                lowestByGStreamer =
                    std::min(lowestByGStreamer, Psnr(raw.substr(index * frameSize, frameSize),
                                                     std::vector<uint8_t>(picture.begin(), picture.end())));
            }
            EXPECT_GT(lowestByGStreamer, 30.0);
            RecordProperty(name + "LowestPsnrByGStreamer", std::to_string(lowestByGStreamer));
        }

        Payloads decoded;
        // The packets go in one by one in their original order; a picture comes out once its last
        // fragment has arrived.
        for (const auto& packet : packetsCopy) {
            RunThrough(receiving, 0, packet, [&decoded](const std::shared_ptr<Payload>& out) {
                if (out->GetMediaType() == MediaType::kVideo) {
                    decoded.push_back(out);
                }
            });
        }
        // Checked before the comparison because pictures are matched with their sources by
        // position.
        ASSERT_EQ(decoded.size(), kFrames);
        double lowest = INFINITY;
        for (size_t index = 0; index < kFrames; ++index) {
            const auto& frame = decoded[index];
            EXPECT_EQ(frame->GetMediaProtocol(), MediaProtocol::kI420);
            EXPECT_EQ(frame->GetPayloadInfo().GetVideoInfo().displayDimensions, size);
            // A decoder may store the picture with padding around it, so the visible part is cut
            // out before it is compared with the tight source.
            const auto bytes = DisplayPicture(frame);
            ASSERT_EQ(bytes.size(), frameSize);
            lowest = std::min(lowest, Psnr(raw.substr(index * frameSize, frameSize), bytes));
        }
        EXPECT_GT(lowest, 30.0);
        RecordProperty(::testing::PrintToString(codec) + "LowestPsnr", std::to_string(lowest));
    }
}

// H.264 needs no encoder thread: the chains run on the test's thread.
TEST_F(CodecFiltersFactoryTest, EncodingChainsScaleToTheResolutionAndCanReduceDetail) {
    const Dimensions size{320, 240};
    constexpr size_t kFrames = 5;
    const std::string raw = RawFrames(size, kFrames);
    const size_t frameSize = size.width * size.height * 3 / 2;
    ASSERT_EQ(raw.size(), frameSize * kFrames);
    const Dimensions small{160, 120};
    // A quarter of the pixels: 160 * 120 * 3 / 2 = 28800 bytes per frame.
    const size_t smallSize = small.width * small.height * 3 / 2;
    // Makes the reference for the scaled pictures from the file RawFrames left behind, averaging
    // over areas.
    const auto scaled = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-i",
         scratch_.File("source.yuv"), "-vf", "scale=160:120:flags=area", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-y",
         scratch_.File("small.yuv")});
    ASSERT_EQ(scaled.exitCode, 0) << scaled.errors;
    const std::string reference = scratch_.ReadFile("small.yuv");
    ASSERT_EQ(reference.size(), smallSize * kFrames);

    // Builds new chains for every call, so no encoder or decoder state passes from one set of
    // options to the next.
    const auto roundTrip = [&](const EncoderOptions& options) {
        Filters sending =
            factory_.CreateVideoEncoderFilters(nullptr, MediaProtocol::kI420, MediaProtocol::kH264,
                                               pipeline::PayloadIdentifier(0x1234), options, VideoStreamInfo{90000});
        const auto fragmentizer = factory_.CreateFragmentizerFilters(MediaProtocol::kH264);
        sending.insert(sending.end(), fragmentizer.begin(), fragmentizer.end());
        const Filters receiving =
            factory_.CreateDecoderPipelineFilters(MediaProtocol::kH264, {MediaProtocol::kI420}, DecoderOptions{});
        Payloads decoded;
        // Called from inside the sending chain: each packet is decoded as soon as it leaves the
        // fragmentizer.
        const auto decode = [&](const std::shared_ptr<Payload>& packet) {
            if (packet->GetMediaType() == MediaType::kVideo) {
                RunThrough(receiving, 0, packet, [&decoded](const std::shared_ptr<Payload>& out) {
                    if (out->GetMediaType() == MediaType::kVideo) {
                        decoded.push_back(out);
                    }
                });
            }
        };
        for (size_t index = 0; index < kFrames; ++index) {
            RunThrough(sending, 0, RawFrame(raw.substr(index * frameSize, frameSize), size, index), decode);
        }
        return decoded;
    };

    EncoderOptions options;
    options.bitRate = system::BitsPerSecond(1500000);
    // The resolution is the number of lines. 240 lines become 120, and the width follows the
    // picture's shape from 320 to 160.
    options.resolution = 120;
    const Payloads smallFrames = roundTrip(options);
    ASSERT_EQ(smallFrames.size(), kFrames);
    double lowest = INFINITY;
    for (size_t index = 0; index < kFrames; ++index) {
        EXPECT_EQ(smallFrames[index]->GetPayloadInfo().GetVideoInfo().displayDimensions, small);
        const auto bytes = DisplayPicture(smallFrames[index]);
        ASSERT_EQ(bytes.size(), smallSize);
        lowest = std::min(lowest, Psnr(reference.substr(index * smallSize, smallSize), bytes));
    }
    // The loss measured here is the coding loss together with the difference between the two
    // scalers.
    EXPECT_GT(lowest, 28.0);
    RecordProperty("ScaledLowestPsnrToFfmpegArea", std::to_string(lowest));

    // Down to 120 lines and back up to 240: the full size with the detail of the small one.
    options.resolution = 240;
    options.detailReductionResolution = 120;
    const Payloads reduced = roundTrip(options);
    // The second run differs from the first in this option alone, so any gap between the results
    // comes from the detail reduction.
    options.detailReductionResolution = boost::none;
    const Payloads full = roundTrip(options);
    ASSERT_EQ(reduced.size(), kFrames);
    ASSERT_EQ(full.size(), kFrames);
    for (size_t index = 0; index < kFrames; ++index) {
        // The output size says nothing about the lost detail: the reduced pictures are back at 320
        // by 240.
        EXPECT_EQ(reduced[index]->GetPayloadInfo().GetVideoInfo().displayDimensions, size);
        const std::string source = raw.substr(index * frameSize, frameSize);
        const double reducedPsnr = Psnr(source, DisplayPicture(reduced[index]));
        const double fullPsnr = Psnr(source, DisplayPicture(full[index]));
        // The detail must really be gone: 3 dB means about twice the mean squared error of the
        // full picture.
        EXPECT_LT(reducedPsnr + 3.0, fullPsnr) << index;
        // One frame's values are enough for the report; the check above covers them all.
        if (index == 0) {
            RecordProperty("DetailReducedPsnr", std::to_string(reducedPsnr));
            RecordProperty("FullPsnr", std::to_string(fullPsnr));
        }
    }
}

// Without a hardware codec the default encoder type is served by OpenH264, which takes I420 only.
TEST_F(CodecFiltersFactoryTest, Nv12FramesThroughTheH264ChainOfTheDefaultTypeDecodeToTheirPicture) {
    const Dimensions size{320, 240};
    constexpr size_t kFrames = 3;
    const std::string raw = RawFrames(size, kFrames);
    const size_t frameSize = size.width * size.height * 3 / 2;
    // The same pictures with U and V interleaved in one plane. The luma and the total size stay as
    // they are, which the size check below relies on.
    const auto converted = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-i",
         scratch_.File("source.yuv"), "-f", "rawvideo", "-pix_fmt", "nv12", "-y", scratch_.File("source.nv12")});
    ASSERT_EQ(converted.exitCode, 0) << converted.errors;
    const std::string nv12 = scratch_.ReadFile("source.nv12");
    ASSERT_EQ(nv12.size(), frameSize * kFrames);

    EncoderOptions options;
    options.bitRate = system::BitsPerSecond(1500000);
    Filters sending =
        factory_.CreateVideoEncoderFilters(nullptr, MediaProtocol::kNv12, MediaProtocol::kH264,
                                           pipeline::PayloadIdentifier(0x1234), options, VideoStreamInfo{90000});
    const auto fragmentizer = factory_.CreateFragmentizerFilters(MediaProtocol::kH264);
    sending.insert(sending.end(), fragmentizer.begin(), fragmentizer.end());
    // Asks for I420 so that the result can be compared with the original I420 source and needs no
    // conversion back.
    const Filters receiving =
        factory_.CreateDecoderPipelineFilters(MediaProtocol::kH264, {MediaProtocol::kI420}, DecoderOptions{});
    Payloads decoded;
    for (size_t index = 0; index < kFrames; ++index) {
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = size;
        info.storageDimensions = size;
        const std::string bytes = nv12.substr(index * frameSize, frameSize);
        // Built by hand because RawFrame labels its payloads I420. The label is what tells the
        // chain to convert; the bytes themselves do not show their layout.
        const auto frame =
            pipeline::PayloadBuilder()
                .WithMediaType(MediaType::kVideo)
                .WithMediaProtocol(MediaProtocol::kNv12)
                .WithSequenceNumber(index)
                .WithTimeStamp(std::chrono::microseconds(1000000 + kFrameDuration * static_cast<int64_t>(index)))
                .WithDuration(std::chrono::microseconds(kFrameDuration))
                .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x1234))
                .WithMediaData(test::BufferOf(std::vector<uint8_t>(bytes.begin(), bytes.end())))
                .WithPayloadInfo(pipeline::PayloadInfo(info))
                .BuildPayload();
        // Sending and receiving are nested, so each packet is decoded before the encoder chain
        // emits the next one.
        RunThrough(sending, 0, frame, [&](const std::shared_ptr<Payload>& packet) {
            if (packet->GetMediaType() == MediaType::kVideo) {
                RunThrough(receiving, 0, packet, [&decoded](const std::shared_ptr<Payload>& out) {
                    if (out->GetMediaType() == MediaType::kVideo) {
                        decoded.push_back(out);
                    }
                });
            }
        });
    }
    ASSERT_EQ(decoded.size(), kFrames);
    for (size_t index = 0; index < kFrames; ++index) {
        // If the interleaved chroma were read as two separate planes, the colors would come out
        // scrambled and the value would fall.
        EXPECT_GT(Psnr(raw.substr(index * frameSize, frameSize), DisplayPicture(decoded[index])), 30.0) << index;
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
