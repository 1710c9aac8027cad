/*
 * Checks how received RTP payloads become media payloads and where they go next. The helpers build
 * a packet and the header sizes that describe it, and the decoder tests compare what comes out
 * with what went in: bytes, fields, object identity and the right to rewrite. The remaining tests
 * put the decoder behind a buffer filter and in front of a render device, send control and media
 * payloads past a destination filter, and deliver sender reports to a stream origin. Results are
 * read right after each call, so the filters must deliver before they return.
 */
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "MediaTest/InputDropsSince.h"
#include "PipelineTest/TestPayloads.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/RtcpSenderReportStreamSinkFilter.h"
#include "Media/RtpDecoderFilter.h"
#include "Media/RtpRenderDeviceAdapter.h"
#include "Media/RtpStreamDestinationFilter.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadRewriter.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Webrtc/IStreamOrigin.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::test::Collector;

// A 12-byte RTP header (version 2, marker, payload type 111, sequence 0x1234, time stamp 0xDEADBEEF,
// SSRC 0x01020304) followed by the bytes given.
std::vector<uint8_t> RtpPacket(const std::vector<uint8_t>& body) {
    // The second byte joins the marker bit and the payload type: 0x80 + 0x6F = 0xEF, where 0x6F is
    // 111. It stays 111 even when a test describes the packet with another type.
    std::vector<uint8_t> packet = {0x80, 0xEF, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04};
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

// Size and capacity are both the number of bytes, so an empty vector gives a buffer of size 0. The
// copy is skipped for it because data() of an empty vector may be null.
std::shared_ptr<const memory::IBuffer> Bytes(const std::vector<uint8_t>& bytes) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    }
    return buffer;
}

// Reads the buffer byte by byte through its interface, so the tests compare contents whatever the
// decoder did to cut off the header.
std::vector<uint8_t> BytesOf(const memory::IBuffer& buffer) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < buffer.GetSize(); ++i) {
        bytes.push_back(buffer.GetUInt8(i));
    }
    return bytes;
}

// The footer size is set to 3 so that a decoder taking it into account would show up: the case
// with the single byte 0xAB behind the header would then lose its whole payload.
pipeline::rtp::RtpPayloadInfo RtpInfo(uint8_t type, uint32_t headerSize, uint32_t extensionHeaderSize) {
    pipeline::rtp::RtpPayloadInfo info;
    info.type = type;
    info.headerSize = headerSize;
    info.extensionHeaderSize = extensionHeaderSize;
    info.footerSize = 3;  // never stripped
    return info;
}

// The type and sizes travel in the payload information, apart from the bytes, and nothing here
// makes them agree. Rtp(RtpPacket({1, 2}), 100) has 111 in its header byte but 100 in its
// information, and the tests expect it to count as unmapped, so the decoder must go by the
// information. The other fields get distinct values so that a lost or swapped one is noticed.
std::shared_ptr<Payload> Rtp(const std::vector<uint8_t>& data, uint8_t type = 111, uint32_t headerSize = 12,
                             uint32_t extensionHeaderSize = 0) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kRtp)
        .WithMediaProtocol(MediaProtocol::kTavrin)
        .WithMediaData(Bytes(data))
        .WithSequenceNumber(0x1234)
        .WithTimeStamp(std::chrono::microseconds(5000))
        .WithLocalTimeStamp(std::chrono::microseconds(7000))
        .WithRtpTimeStamp(0xDEADBEEF)
        .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x01020304))
        .WithPayloadInfo(pipeline::PayloadInfo(RtpInfo(type, headerSize, extensionHeaderSize), MediaType::kRtp))
        .BuildPayload();
}

// Fixture for the decoder tests. It holds the factory and the logger that the decoders share, and
// the tests build a decoder for each case so that cases do not depend on one another.
class RtpDecodingTest : public testing::Test {
protected:
    // Two payload types are mapped, 111 and 96. The media type is audio for both, so a VP8 payload
    // also comes out as audio: the type is the decoder's, while the protocol is the map's. Leaving
    // duration or info at nullopt means that the decoder does not replace that value, which
    // differs from passing zero or an undefined information.
    std::shared_ptr<RtpDecoderFilter> Decoder(const std::optional<std::chrono::microseconds>& duration = std::nullopt,
                                              const std::optional<pipeline::PayloadInfo>& info = std::nullopt) const {
        return std::make_shared<RtpDecoderFilter>(
            MediaType::kAudio, RtpDecoderFilter::PayloadTypeMap{{111, MediaProtocol::kOpus}, {96, MediaProtocol::kVp8}},
            payloadFactory_, logger_, duration, info);
    }

    // The collector is new for each call, so the result holds what this one payload produced; an
    // empty vector means that it was dropped.
    std::vector<std::shared_ptr<Payload>> Apply(RtpDecoderFilter& decoder, const std::shared_ptr<Payload>& payload) {
        Collector collector;
        decoder.ApplyFilter(payload, collector.Sink());
        return collector.Received();
    }

    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_ =
        std::make_shared<const pipeline::PayloadFactory>();
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("RtpDecoder", boost::none, false);
};

// An unmapped or foreign payload is not the decoder's business and passes, whereas a mapped one
// with no bytes left behind header and extension is dropped.
TEST_F(RtpDecodingTest, PayloadsItCannotDecodeAreEitherPassedAsTheyAreOrDropped) {
    struct Case {
        const char* name;
        std::shared_ptr<Payload> payload;
        bool passedUnchanged;  // otherwise dropped
    };
    // The last two cases sit on and beyond the edge. With 16 bytes of data, 12 + 4 uses up
    // everything and leaves nothing. With 14 bytes, 12 + 8 = 20 lies past the end, so a plain
    // subtraction of unsigned sizes would wrap around to a huge length.
    const std::vector<Case> cases = {
        {"video payload", pipeline::test::MakeVideo(3), true},
        {"control payload", pipeline::test::MakeControl(4), true},
        {"payload type 100 is not mapped", Rtp(RtpPacket({1, 2}), 100), true},
        {"header only", Rtp(RtpPacket({})), false},
        {"empty data without header", Rtp({}, 111, 0, 0), false},
        {"extension reaches the end", Rtp(RtpPacket({1, 2, 3, 4}), 111, 12, 4), false},
        {"extension runs past the end", Rtp(RtpPacket({1, 2}), 111, 12, 8), false},
    };
    const tavrin::test::CapturingLogSink sink;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = Apply(*Decoder(), c.payload);
        if (c.passedUnchanged) {
            ASSERT_EQ(out.size(), 1u);
            // Compares the pointers, so an equal copy would not do: the very same payload object
            // must come out.
            EXPECT_EQ(out.front(), c.payload);
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
}

// Type 111 has no entry here, so the payload is treated like any unmapped one, and the result must
// be the same object.
TEST_F(RtpDecodingTest, AnEmptyMapPassesEveryRtpPayload) {
    RtpDecoderFilter decoder(MediaType::kVideo, {}, payloadFactory_, logger_);
    const auto rtp = Rtp(RtpPacket({9}));
    const auto out = Apply(decoder, rtp);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front(), rtp);
}

TEST_F(RtpDecodingTest, TheDecodedPayloadIsTheDataBehindHeaderAndExtensionWithTheMappedProtocol) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        uint8_t type;
        uint32_t headerSize;
        uint32_t extensionHeaderSize;
        MediaProtocol protocol;
        std::vector<uint8_t> expected;
    };
    // In the second case the data has 12 + 10 = 22 bytes and 12 + 8 = 20 are skipped, which leaves
    // {7, 8}. The third case has sizes of zero, so all three bytes are media data although they
    // form no RTP header.
    const std::vector<Case> cases = {
        {"one byte behind a 12-byte header", RtpPacket({0xAB}), 111, 12, 0, MediaProtocol::kOpus, {0xAB}},
        {"extension of 8 bytes",
         RtpPacket({0xBE, 0xDE, 0, 1, 0x10, 0x55, 0, 0, 7, 8}),
         96,
         12,
         8,
         MediaProtocol::kVp8,
         {7, 8}},
        {"no header at all", {1, 2, 3}, 111, 0, 0, MediaProtocol::kOpus, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rtp = Rtp(c.data, c.type, c.headerSize, c.extensionHeaderSize);
        const auto out = Apply(*Decoder(), rtp);
        ASSERT_EQ(out.size(), 1u);
        const auto& decoded = *out.front();
        EXPECT_EQ(BytesOf(*decoded.GetMediaData()), c.expected);
        // The media type comes from the decoder's constructor, also in the case mapped to VP8.
        EXPECT_EQ(decoded.GetMediaType(), MediaType::kAudio);
        EXPECT_EQ(decoded.GetMediaProtocol(), c.protocol);
        EXPECT_EQ(decoded.GetSequenceNumber(), 0x1234u);
        EXPECT_EQ(decoded.GetTimeStamp(), std::chrono::microseconds(5000));
        EXPECT_EQ(decoded.GetLocalTimeStamp(), std::chrono::microseconds(7000));
        EXPECT_EQ(decoded.GetRtpTimeStamp(), 0xDEADBEEFu);
        EXPECT_EQ(decoded.GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);
        EXPECT_EQ(decoded.GetPayloadIdentifier(), pipeline::PayloadIdentifier(0x01020304));
        // The input had no duration and the decoder was given none, so the field must stay unset
        // and not become zero.
        EXPECT_EQ(decoded.GetDuration(), Payload::kDurationNotSet);
        // Without a configured information the RTP header values stay with the payload.
        ASSERT_EQ(decoded.GetPayloadInfo().GetMediaType(), MediaType::kRtp);
        EXPECT_EQ(decoded.GetPayloadInfo().GetRtpInfo().type, c.type);
    }
}

// Which payloads a stage after the decoder may rewrite: only those the decoder made, and only when it
// hands them over; what passes unchanged was made by someone else and stays theirs.
TEST_F(RtpDecodingTest, OnlyADecoderThatHandsOverLeavesItsDecodedPayloadsRewritable) {
    struct Case {
        const char* name;
        std::shared_ptr<Payload> payload;
        bool handOver;
        bool rewritable;
    };
    const std::vector<Case> cases = {
        {"decoded, handed over", Rtp(RtpPacket({1, 2})), true, true},
        {"decoded, kept", Rtp(RtpPacket({1, 2})), false, false},
        {"passed unchanged: video", pipeline::test::MakeVideo(3), true, false},
        {"passed unchanged: control", pipeline::test::MakeControl(4), true, false},
        {"passed unchanged: unmapped type", Rtp(RtpPacket({1, 2}), 100), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last constructor argument decides whether decoded payloads are handed over. It must
        // have no effect on payloads that pass unchanged, which the last three cases check with it
        // switched on.
        RtpDecoderFilter decoder(MediaType::kAudio, RtpDecoderFilter::PayloadTypeMap{{111, MediaProtocol::kOpus}},
                                 payloadFactory_, logger_, std::nullopt, std::nullopt, c.handOver);
        std::vector<bool> rewritable;
        // The question is put inside the sink, at the moment when a following stage would receive
        // the payload and decide whether to change it.
        decoder.ApplyFilter(c.payload, pipeline::SharedPayloadSinkHandler([&](const std::shared_ptr<Payload>& out) {
                                rewritable.push_back(pipeline::PayloadRewriter::CanRewrite(out));
                            }));
        ASSERT_EQ(rewritable.size(), 1u);
        EXPECT_EQ(rewritable.front(), c.rewritable);
    }
}

// A header-less packet handed over to the decoder alone is decoded where it lies, with the fields a new
// payload would have; one with a header, one not handed over and one another holder may read each give a
// new payload and stay as they were.
TEST_F(RtpDecodingTest, AHandedOverPacketWithoutHeaderHeldByTheDecoderAloneIsDecodedWhereItLies) {
    struct Case {
        const char* name;
        uint32_t headerSize;
        bool handedOver;
        bool otherHolder;
        bool handOverDecoded;
        bool inPlace;
    };
    // Three conditions must hold together for decoding in place: no header, handed over, and no
    // other holder. Each of the last three cases breaks exactly one of them. The first two differ
    // in what the decoder grants to the next stage, which has no influence on where it decodes.
    const std::vector<Case> cases = {
        {"handed over, decoder hands over", 0, true, false, true, true},
        {"handed over, decoder keeps", 0, true, false, false, true},
        {"with a header", 12, true, false, true, false},
        {"not handed over", 0, false, false, true, false},
        {"another holder", 0, true, true, true, false},
    };
    const auto info = pipeline::PayloadInfo::Undefined();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a header the data is just 7, 8, 9; with one it is the full 15-byte packet. Both
        // must decode to the same three bytes.
        const auto input =
            Rtp(c.headerSize == 0 ? std::vector<uint8_t>{7, 8, 9} : RtpPacket({7, 8, 9}), 111, c.headerSize);
        if (c.handedOver) {
            pipeline::PayloadRewriter::HandOver(input);
        }
        // A second shared pointer to the same payload, alive until the end of the loop body and so
        // during the whole filter call. Changing the payload in place would be visible through it.
        const auto other = c.otherHolder ? input : nullptr;
        // A raw pointer remembers the object without becoming a further holder. Since input keeps
        // the object alive, a new payload cannot turn up at the same address and be mistaken for
        // it.
        const Payload* const address = input.get();
        RtpDecoderFilter decoder(MediaType::kAudio, RtpDecoderFilter::PayloadTypeMap{{111, MediaProtocol::kOpus}},
                                 payloadFactory_, logger_, std::chrono::microseconds(20000), info, c.handOverDecoded);
        std::vector<std::shared_ptr<Payload>> out;
        bool rewritable = false;
        decoder.ApplyFilter(input, pipeline::SharedPayloadSinkHandler([&](const std::shared_ptr<Payload>& decoded) {
                                // Asked before the copy is stored in out, because that copy is
                                // itself another holder of the payload.
                                rewritable = pipeline::PayloadRewriter::CanRewrite(decoded);
                                out.push_back(decoded);
                            }));
        ASSERT_EQ(out.size(), 1u);
        const auto& decoded = *out.front();
        EXPECT_EQ(&decoded == address, c.inPlace);
        // Follows the decoder's setting and not the place of decoding: in the second case the
        // payload is decoded in place, yet the next stage may not rewrite it.
        EXPECT_EQ(rewritable, c.handOverDecoded);
        EXPECT_EQ(BytesOf(*decoded.GetMediaData()), (std::vector<uint8_t>{7, 8, 9}));
        EXPECT_EQ(decoded.GetMediaType(), MediaType::kAudio);
        EXPECT_EQ(decoded.GetMediaProtocol(), MediaProtocol::kOpus);
        EXPECT_EQ(decoded.GetDuration(), std::chrono::microseconds(20000));
        EXPECT_EQ(decoded.GetPayloadInfo().GetMediaType(), MediaType::kUndefined);
        EXPECT_EQ(decoded.GetSequenceNumber(), 0x1234u);
        EXPECT_EQ(decoded.GetTimeStamp(), std::chrono::microseconds(5000));
        EXPECT_EQ(decoded.GetRtpTimeStamp(), 0xDEADBEEFu);
        // When a new payload was made, the input must still be an RTP payload with its own
        // protocol. In the in-place cases input and decoded are the same object, so this check
        // cannot apply.
        if (!c.inPlace) {
            EXPECT_EQ(input->GetMediaType(), MediaType::kRtp);
            EXPECT_EQ(input->GetMediaProtocol(), MediaProtocol::kTavrin);
        }
    }
}

// Zero is a configured duration like any other: it must replace the payload's value and be printed
// as 0us, while a decoder without one prints N/A. The same holds for an undefined information,
// which replaces the RTP values and is printed differently from an absent one.
TEST_F(RtpDecodingTest, AConfiguredDurationAndInformationReplaceThePayloads) {
    const auto decoder = Decoder(std::chrono::microseconds(0), pipeline::PayloadInfo::Undefined());
    const auto out = Apply(*decoder, Rtp(RtpPacket({1})));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetDuration(), std::chrono::microseconds(0));
    EXPECT_EQ(out.front()->GetPayloadInfo().GetMediaType(), MediaType::kUndefined);

    std::ostringstream printed;
    decoder->Print(&printed);
    EXPECT_EQ(printed.str(), "RtpDecoderFilter[mediaType=audio, duration=0us, info=[Not available]]");
    std::ostringstream bare;
    Decoder()->Print(&bare);
    EXPECT_EQ(bare.str(), "RtpDecoderFilter[mediaType=audio, duration=N/A, info=N/A]");
}

TEST_F(RtpDecodingTest, ARtpPayloadWhoseBytesAreNotHeldAsIBufferIsDroppedWithACheck) {
    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    const tavrin::test::ExpectedDebugAssertions checks;
    pipeline::PayloadBuilder builder;
    // Takes the fields of a normal RTP payload but gives it a buffer of the other kind, with 12 +
    // 2 = 14 bytes as in the packet. The type is mapped and the sizes are in order, so the kind of
    // buffer is the one reason to drop it.
    const auto rtp =
        builder.WithPayload(Rtp(RtpPacket({1, 2})), memory::BufferFactory().CreateBuffer2(14, 14)).BuildPayload();
    ASSERT_FALSE(rtp->HasMediaDataAsIBuffer());

    EXPECT_TRUE(Apply(*Decoder(), rtp).empty());
    EXPECT_EQ(checks.CountContaining("] must have a buffer"), 1u);
}

// The first warning is written at 0 s. The loop starts at 2 s: its first payload is written and
// the next nine, from 2.1 s to 2.9 s, are held back. The loop ends at 3 s, one more second makes 4
// s, and the last payload is written with the count 9. That is 1 + 10 + 1 = 12 drops but 3 written
// lines.
TEST_F(RtpDecodingTest, NoPayloadWarningsAreWrittenOnceInTwoSecondsAndCountTheDropped) {
    tavrin::test::SettableTimeProvider clock(int64_t{1} << 50);  // far beyond any earlier warning of the process
    // The time provider is shared by the whole process, so the previous one is kept and must be
    // put back.
    const auto* previous = logging::Logger::timeProvider_.exchange(&clock);
    const tavrin::test::CapturingLogSink sink;
    const tavrin::test::InputDropsSince drops;
    const auto decoder = Decoder();
    Apply(*decoder, Rtp(RtpPacket({})));  // settles what earlier tests left in the throttle
    clock.Advance(std::chrono::seconds(2));
    for (int i = 0; i < 10; ++i) {
        Apply(*decoder, Rtp(RtpPacket({})));
        clock.Advance(std::chrono::milliseconds(100));
    }
    clock.Advance(std::chrono::milliseconds(1000));
    // Two bytes described as a header of size 2 again leave no payload. Their different content
    // lets the last warning be told apart from the earlier ones.
    Apply(*decoder, Rtp({0xC0, 0x01}, 111, 2, 0));
    // Comes before the first ASSERT, since a failing one leaves the function at once and the
    // logger would go on using a clock that no longer exists.
    logging::Logger::timeProvider_.store(previous);
    EXPECT_EQ(drops.Of("rtp-decoder-without-payload"), 12u) << "every one counted, written or not";

    std::vector<std::string> warnings;
    for (const auto& line : sink.Lines()) {
        if (line.message.find("must have a payload") != std::string::npos) {
            warnings.push_back(line.message);
        }
    }
    ASSERT_EQ(warnings.size(), 3u);
    // The first warning is left unchecked because it may carry a count from earlier tests. This
    // one follows it with nothing held back in between, so it must have no such ending.
    EXPECT_EQ(warnings[1].find(" -- dropped"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[1].find("] must have a payload: 80 EF 12 34 DE AD BE EF 01 02 03 04"), std::string::npos)
        << warnings[1];
    const std::string tail = "] must have a payload: C0 01 -- dropped [9] such message(s) in the past [2s]";
    // Guards the next line: with a shorter message the unsigned subtraction would wrap around and
    // substr would throw.
    ASSERT_GE(warnings[2].size(), tail.size());
    EXPECT_EQ(warnings[2].substr(warnings[2].size() - tail.size()), tail) << warnings[2];
}

// Records what is rendered into it.
class RecordingRenderDevice final : public IRenderDevice {
public:
    // Keeps a shared pointer to each payload, in the order of arrival, so the test can look at
    // contents and identity after the adapter has returned.
    void Render(const std::shared_ptr<Payload>& payload) override { rendered.push_back(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::vector<std::shared_ptr<Payload>> rendered;
};

// Stands in for a buffer-type filter: counts the messages and passes them on.
class CountingFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit CountingFilter(const char* name = "Counting") : name_(name) {}

    // Counts first and then passes on the same payload object. The counter is a plain int, so one
    // filter must not be used from several threads at once.
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override {
        ++count;
        sink(payload);
    }
    void Print(std::ostream* stream) const override { *stream << name_ << "[]"; }

    int count = 0;

private:
    // Not copied: the text must outlive the filter, as the string literals used here do.
    const char* const name_;
};

// The buffer filter counts 3 although the decoder drops the second message, which shows that it
// comes before the decoder. The device gets the other two: the first one decoded, the last one as
// the same object that went in.
TEST_F(RtpDecodingTest, TheRenderDeviceAdapterRendersEveryMessageThroughBufferFilterAndDecoder) {
    const auto device = std::make_shared<RecordingRenderDevice>();
    const auto bufferFilter = std::make_shared<CountingFilter>();
    const RtpRenderDeviceAdapter adapter(Decoder(), bufferFilter, device);

    adapter.HandleRtpMessage(Rtp(RtpPacket({0x11, 0x22})));
    adapter.HandleRtpMessage(Rtp(RtpPacket({})));  // dropped by the decoder
    const auto unmapped = Rtp(RtpPacket({0x33}), 100);
    adapter.HandleRtpMessage(unmapped);

    EXPECT_EQ(bufferFilter->count, 3);
    ASSERT_EQ(device->rendered.size(), 2u);
    EXPECT_EQ(device->rendered[0]->GetMediaProtocol(), MediaProtocol::kOpus);
    EXPECT_EQ(BytesOf(*device->rendered[0]->GetMediaData()), (std::vector<uint8_t>{0x11, 0x22}));
    EXPECT_EQ(device->rendered[1], unmapped);
}

// The control payload reaches the collector while the destination's counter is still 0, so it went
// around it. The video payload raises the counter to 1 and arrives at the collector because the
// destination passes it on.
TEST(RtpStreamDestinationFilterTest, ControlPayloadsPassByTheDestinationAndMediaEntersIt) {
    const auto destination = std::make_shared<CountingFilter>("Destination");
    RtpStreamDestinationFilter filter(destination);
    Collector collector;

    filter.ApplyFilter(pipeline::test::MakeControl(1), collector.Sink());
    EXPECT_EQ(destination->count, 0);
    filter.ApplyFilter(pipeline::test::MakeVideo(2), collector.Sink());
    EXPECT_EQ(destination->count, 1);
    EXPECT_EQ(collector.Labels(), (std::vector<std::string>{"control#1", "video#2"}));

    std::ostringstream printed;
    filter.Print(&printed);
    EXPECT_EQ(printed.str(), "RtpStreamDestinationFilter[Destination[]]");
}

TEST(RtcpSenderReportStreamSinkFilterTest, ReportsReachTheOriginWhileItExists) {
    webrtc::test::StreamTestServices services;
    auto origin = services.streamFactory->CreateStreamOrigin(services.AudioSdp());
    std::vector<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> received;
    // The handler refers to received, which is declared earlier and therefore destroyed later than
    // the registration.
    const auto registration = origin->RegisterSenderReportHandler(
        [&received](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            received.push_back(report);
            return true;
        });
    RtcpSenderReportStreamSinkFilter filter(origin);
    const auto report = protocol::rtcp::parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({1234}).Build();

    // The report must have reached the handler when this call returns, as the next line checks
    // without waiting. It arrives as the same object, not as a copy.
    filter.Sink(report);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front(), report);

    registration->Dispose();
    origin.reset();
    filter.Sink(report);  // the origin is gone: nothing happens
    EXPECT_EQ(received.size(), 1u);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
