// The receive road from a datagram to the stream origin: the handler with the real pipeline factory,
// fed plain RTP, libsrtp's SRTP and forgeries; statistics compared with tshark's stream analysis.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/TavrinDebugAssert.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/CountedAllocations.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/FecTestPackets.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/PcapWriter.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/Stun/IceUdpTestSocket.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpMessageHandler.h"
#include "Rtp/RtpStreamSourceFactory.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <cmath>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using tavrin::protocol::test::RtpTestPacket;

// Stands in for the stream origin and records what the pipeline hands over. It keeps shared
// pointers, so a payload stays alive until the vector is cleared; the allocation test depends on
// clearing it to let payloads be reused.
class PublishedPayloads : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "PublishedPayloads"; }
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override { payloads.push_back(payload); }
    void PublishNack(const Nack&) override { ++nacks; }
    void PublishNewFrame(const NewFrame& frame) override { frames.push_back(frame); }
    // Statistics() looks records up under this same number, so the two must change together.
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(21); }

    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    std::vector<NewFrame> frames;
    int nacks = 0;
};

// Joins the fragments in order, so a comparison does not depend on how the pipeline has split the
// buffer.
std::vector<uint8_t> BytesOf(const memory::Buffer2& buffer) {
    std::vector<uint8_t> bytes;
    for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
        const auto& fragment = buffer.GetFragment(index);
        bytes.insert(bytes.end(), fragment.GetBytes(), fragment.GetBytes() + fragment.size);
    }
    return bytes;
}

// Puts the session lines in front; the argument has to start with its m= line and end each line
// with CRLF, since it is appended as it is.
std::string Sdp(const std::string& media) {
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + media;
}

// The SDP texts carry this value in decimal, while the tshark test searches for it as the literal
// 0x2A3B4C5D, which has to follow a change made here.
constexpr uint32_t kSsrc = 0x2a3b4c5d;
// Thirty bytes, the length AES-128 counter mode SRTP needs: 16 of master key followed by 14 of
// master salt.
const std::vector<uint8_t> kKeyAndSalt = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                          0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                          0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};

// Wires a real message handler to a recording origin and a settable clock. A test calls Add once
// to register the stream, then Receive per datagram, and reads origin_ and Statistics() straight
// afterwards without waiting. Member order matters: the initialiser of handler_ uses the clock,
// factories, statistics manager and logger declared above it.
class RtpStreamSourcePipelineTest : public ::testing::Test {
protected:
    // Plain RTP is the default. The SRTP tests switch to srtp_ before they call Add; its key is
    // filed under Remote because it is the sending peer's key that opens incoming packets.
    RtpStreamSourcePipelineTest() {
        plain_->enabled = false;
        srtp_->candidates[protocol::crypto::CryptoType::Remote].push_back(
            {protocol::crypto::kSrtpAes128CmSha1_80, tavrin::protocol::test::MakeCryptoKey(kKeyAndSalt), {}});
        handler_->SetDtlsContextRetriever(plain_);
    }

    // A failed ASSERT here leaves only this helper, not the test that called it. On a second call
    // the new stream is registered before the assignment drops the old registration, which is why
    // the test that adds several streams resets registration_ in between.
    void Add(const std::string& media) {
        const auto sdp = sdpSupport_.Read(Sdp(media));
        ASSERT_NE(sdp, nullptr);
        const auto section = sdp->GetSdpMedias().front();
        registration_ = handler_->AddIStream(section, section, section, origin_);
    }

    void Receive(const std::vector<uint8_t>& bytes) {
        handler_->HandleMessage(tavrin::protocol::test::BufferOf(bytes), socket_, addressPair_);
    }

    // Finds the incoming record by origin identifier and SSRC. ASSERT cannot be used in a function
    // that returns a value, so a failed lookup is reported through EXPECT and yields null.
    std::shared_ptr<RtpStatisticsRecord> Statistics() {
        std::shared_ptr<RtpStatistics> statistics;
        EXPECT_TRUE(statisticsManager_->TryGetStatistics(StatisticsType::Incoming,
                                                         {StreamIdentifier(21), parsing::RtpSsrc(kSsrc)}, &statistics));
        std::shared_ptr<RtpStatisticsRecord> record;
        if (statistics) {
            EXPECT_TRUE(statistics->TryGetStatisticsRecord(&record));
        }
        return record;
    }

    sdp::test::SdpCodecTestSupport sdpSupport_;
    // Both the payload converter and the stream source factory hold this clock, so one Advance
    // moves time for the two alike.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(1000000000);
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const parsing::RtpMessageReaderFactory readers_;
    // Kept as a member so that Statistics() reads the same manager the stream source factory was
    // given.
    const std::shared_ptr<RtpStreamSourceFactory::StatisticsManager> statisticsManager_ =
        std::make_shared<RtpStreamSourceFactory::StatisticsManager>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RTP", boost::none, false);
    const std::shared_ptr<RtpMessageHandler> handler_ = std::make_shared<RtpMessageHandler>(
        std::make_shared<RtpBufferToPipelinePayloadConverter>(
            std::make_shared<parsing::RtpHeaderReader>(), readers_.CreateRtpReader(),
            std::make_shared<RtpMessageToPipelinePayloadConverter>(clock_), bufferFactory_),
        nullptr,
        std::make_shared<RtpStreamSourceFactory>(
            bufferFactory_, std::make_shared<pipeline::PayloadFactory>(), clock_,
            std::make_shared<RtpKeychainFactory>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_)),
            statisticsManager_, logger_),
        bufferFactory_, std::make_shared<disposable::DisposableFactory>(),
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>()),
        std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>{}, logger_);
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> plain_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> srtp_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    const std::shared_ptr<PublishedPayloads> origin_ = std::make_shared<PublishedPayloads>();
    const std::shared_ptr<stun::test::IceUdpTestSocket> socket_ = std::make_shared<stun::test::IceUdpTestSocket>();
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair_ =
        std::make_shared<network::SenderReceiverSocketAddressPair>(socket_->GetLocalEndpoint(),
                                                                   socket_->GetLocalEndpoint());
    // Declared last and therefore destroyed first, while the fixture still holds the handler, the
    // origin and the socket.
    std::unique_ptr<disposable::IDisposable> registration_;
};

// Ends with CRLF so that a test can append further attributes to the media section, as the
// extension test does with its extmap lines.
const std::string kVideo =
    "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\na=ssrc:" + std::to_string(kSsrc) +
    " cname:a\r\n";

// Sends five packets across the sequence number wrap, one of them late. With the first cycle
// counted as 1, 65535 becomes 131071, the 0 after it opens cycle 2 as 131072, and the late 65534
// still falls back into cycle 1 as 131070. Payloads are expected in order of arrival, not sorted.
TEST_F(RtpStreamSourcePipelineTest, PlainPacketsReachTheOriginExtendedAndStripped) {
    Add(kVideo);
    struct Row {
        uint16_t sequenceNumber;
        size_t payloadLength;
        bool extension;
        uint64_t extended;  // the first cycle counts 1
    };
    const std::vector<Row> rows = {
        {65533, 100, false, 65536 + 65533}, {65535, 0, true, 65536 + 65535}, {0, 1200, false, 2 * 65536},
        {65534, 10, false, 65536 + 65534},  {1, 50, true, 2 * 65536 + 1},
    };
    for (const Row& row : rows) {
        Receive(RtpTestPacket::Make(row.sequenceNumber, kSsrc, row.payloadLength, 0, row.extension));
    }
    // Has to stop the test on a mismatch, because the loop below indexes the payloads by row.
    ASSERT_EQ(origin_->payloads.size(), rows.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& payload = origin_->payloads[index];
        const auto packet =
            RtpTestPacket::Make(rows[index].sequenceNumber, kSsrc, rows[index].payloadLength, 0, rows[index].extension);
        EXPECT_EQ(payload->GetSequenceNumber(), rows[index].extended);
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtp);
        const auto& info = payload->GetPayloadInfo().GetRtpInfo();
        EXPECT_EQ(info.headerSize, 0u);
        // Eight bytes are the 4-byte block header plus one 32-bit word, so the reported size
        // includes the block's own header.
        EXPECT_EQ(info.extensionHeaderSize, rows[index].extension ? 8u : 0u);
        // The fixed header is gone; the extension stays in front of the media.
        EXPECT_EQ(BytesOf(payload->GetBuffer2()),
                  std::vector<uint8_t>(packet.begin() + RtpTestPacket::kFixedHeaderLength, packet.end()));
        EXPECT_NE(payload->GetTimeStamp(), pipeline::Payload::kTimeStampNotSet);
    }
    const auto record = Statistics();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->packetCount, 5u);
    EXPECT_EQ(record->firstSequenceNumber, 65536u + 65533);
    EXPECT_EQ(record->highestSequenceNumber, 2 * 65536u + 1);
    // Highest minus first plus one: 131073 - 131069 + 1 = 5, so the late packet leaves no loss
    // behind.
    EXPECT_EQ(record->expectedPacketCount, 5u);
    // Media bytes alone, 1360 in sum: the two packets with an extension add 0 and 50, without
    // their 8 extension bytes.
    EXPECT_EQ(record->octetCount, 100u + 0 + 1200 + 10 + 50);
}

// An audio stream: a repeated packet is counted by the statistics but dropped before the origin;
// each later RTP time stamp announces a new frame, a late packet does not.
TEST_F(RtpStreamSourcePipelineTest, DuplicatesAreDroppedAndNewFramesAnnounced) {
    Add("m=audio 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 opus/48000/2\r\na=ssrc:" +
        std::to_string(kSsrc) + " cname:a\r\n");
    for (const uint16_t sequenceNumber : {10, 11, 11, 13, 12}) {
        Receive(RtpTestPacket::Make(sequenceNumber, kSsrc, 80));
    }
    std::vector<uint64_t> published;
    for (const auto& payload : origin_->payloads) {
        // Takes off the first cycle, which counts 1, to get back to the number on the wire.
        published.push_back(payload->GetSequenceNumber() - 65536);
    }
    EXPECT_EQ(published, (std::vector<uint64_t>{10, 11, 13, 12}));
    // The vectors are compared whole, so an extra announcement, for the second 11 or for 12, fails
    // just as a missing one does.
    const std::vector<NewFrame> frames = {{kSsrc, 65536 + 10}, {kSsrc, 65536 + 11}, {kSsrc, 65536 + 13}};
    EXPECT_EQ(origin_->frames, frames);
    const auto record = Statistics();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->packetCount, 5u);
}

// Mixes packets of the right peer with forgeries under the same SSRC and checks that the forgeries
// leave no trace in the payloads, the sequence number extension or the statistics.
TEST_F(RtpStreamSourcePipelineTest, SrtpIsVerifiedAndDecryptedBeforeAnythingCountsIt) {
    handler_->SetDtlsContextRetriever(srtp_);
    Add(kVideo);
    tavrin::protocol::test::LibsrtpSession peer(false, kKeyAndSalt,
                                                tavrin::protocol::test::LibsrtpSession::Direction::Outbound, kSsrc);
    std::vector<uint8_t> otherKey = kKeyAndSalt;
    // One flipped bit in the master key is enough: the session keys are derived from it, so the
    // forger's tags no longer match.
    otherKey[0] ^= 1;
    tavrin::protocol::test::LibsrtpSession forger(false, otherKey,
                                                  tavrin::protocol::test::LibsrtpSession::Direction::Outbound, kSsrc);
    struct Row {
        uint16_t sequenceNumber;
        bool forged;
    };
    // Forgeries in the middle and the top quarter would make 102 look like a wrap if they were counted.
    const std::vector<Row> rows = {{100, false}, {101, false}, {30000, true}, {60000, true}, {102, false}};
    // Has to exist before the first forgery arrives, or the message checked below would go
    // uncaptured.
    tavrin::test::CapturingLogSink sink;
    for (const Row& row : rows) {
        // Packet 101 carries an extension, which SRTP authenticates but leaves unencrypted, so
        // decryption has to begin behind it for the media to come out right.
        const auto rtp = RtpTestPacket::Make(row.sequenceNumber, kSsrc, 160, 0, row.sequenceNumber == 101);
        Receive(row.forged ? forger.Protect(rtp) : peer.Protect(rtp));
    }
    EXPECT_TRUE(sink.Contains("The authentication tag does not match the calculated authentication tag"));
    ASSERT_EQ(origin_->payloads.size(), 3u);
    const std::vector<uint16_t> published = {100, 101, 102};
    for (size_t index = 0; index < published.size(); ++index) {
        SCOPED_TRACE(published[index]);
        const auto& payload = origin_->payloads[index];
        const auto rtp = RtpTestPacket::Make(published[index], kSsrc, 160, 0, published[index] == 101);
        EXPECT_EQ(payload->GetSequenceNumber(), 65536u + published[index]);
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtp);
        EXPECT_EQ(BytesOf(payload->GetBuffer2()),
                  std::vector<uint8_t>(rtp.begin() + RtpTestPacket::kFixedHeaderLength, rtp.end()));
    }
    const auto record = Statistics();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->packetCount, 3u);
    EXPECT_EQ(record->highestSequenceNumber, 65536u + 102);
    // Neither the 10-byte authentication tag of each packet nor the extension of 101 is part of
    // the octet count.
    EXPECT_EQ(record->octetCount, 3 * 160u);
}

// Number 3 is left out. From the arrival of 4, which reveals the gap, the clock moves 140 ms until
// the last packet, and later packets keep coming meanwhile.
TEST_F(RtpStreamSourcePipelineTest, LossesOfAVideoStreamAreNacked) {
    Add(kVideo);
    for (const uint16_t sequenceNumber : {1, 2, 4, 5}) {
        Receive(RtpTestPacket::Make(sequenceNumber, kSsrc, 100));
        clock_->Advance(std::chrono::milliseconds(20));
    }
    for (int step = 0; step < 5; ++step) {
        clock_->Advance(std::chrono::milliseconds(20));
        Receive(RtpTestPacket::Make(static_cast<uint16_t>(6 + step), kSsrc, 100));
    }
    // A lower bound, since a request may be repeated while 3 stays missing. The nine payloads
    // below show that the gap does not hold back the packets behind it.
    EXPECT_GE(origin_->nacks, 1);
    EXPECT_EQ(origin_->payloads.size(), 9u);
}

// The negotiated abs-send-time (3), playout-delay (5) and ext-marker (8) elements are taken out of
// each packet byte for byte as RFC 8285 lays the blocks out: every other element stays where it was
// with its padding, the block's length fits what is left and a block left empty goes.
TEST_F(RtpStreamSourcePipelineTest, NegotiatedExtensionElementsAreTakenOutAndTheRestKept) {
    Add(kVideo +
        "a=extmap:1 urn:ietf:params:rtp-hdrext:toffset\r\n"
        "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
        "a=extmap:5 http://www.webrtc.org/experiments/rtp-hdrext/playout-delay\r\n"
        "a=extmap:8 http://example.com/rtp-hdrext/ext-marker\r\n");
    struct Row {
        const char* name;
        // Hex with spaces between the elements for reading. The first four bytes are the block
        // header, whose last two give the length in 32-bit words without the header itself.
        std::string block;
        std::string left;  // the block at the origin
    };
    // In the one-byte form an element starts with its id in the high four bits and its length less
    // one in the low four: 32 is id 3 with 3 bytes, 8002 is id 8 with 1 byte. In the first row 4 +
    // 4 + 2 of 16 bytes go, leaving the kept element and 2 padding bytes; that padding is dropped
    // and the length becomes 1. In the two-byte row 5 + 5 go, and the padding grows from 1 to 3
    // bytes to fill two words.
    const std::vector<Row> rows = {
        {"all three and one kept", "bede0004 32aabbcc 52001002 8002 12010203 0000", "bede0001 12010203"},
        {"padding goes with the element behind it", "bede0004 12010203 00 32aabbcc 00 52001002 8002",
         "bede0001 12010203"},
        {"padding before a kept element stays", "bede0003 32aabbcc 00 12010203 000000", "bede0002 00 12010203 000000"},
        {"only the three: the block goes", "bede0003 32aabbcc 52001002 8002 0000", ""},
        {"none of them", "bede0002 12010203 41aabb 00", "bede0002 12010203 41aabb 00"},
        {"two-byte form", "10000004 0303aabbcc 0503001002 0103010203 00", "10000002 0103010203 000000"},
        {"unknown id 4 kept, ext-marker taken", "bede0002 41aabb 8002 000000", "bede0001 41aabb 00"},
    };
    for (size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        SCOPED_TRACE(row.name);
        const auto sequenceNumber = static_cast<uint16_t>(100 + index);
        std::vector<uint8_t> packet = RtpTestPacket::Make(sequenceNumber, kSsrc, 0);
        // Sets the X bit. Make built the packet without extension or payload, so it ends right
        // after the fixed header and the block can simply be appended.
        packet[0] |= 0x10;
        const auto block = tavrin::crypto::test::FromHex(row.block);
        packet.insert(packet.end(), block.begin(), block.end());
        // A length that is no multiple of four, so media bytes mistaken for part of the block, or
        // block bytes left in the media, show up in the comparison.
        const std::vector<uint8_t> media = {0xa1, 0xa2, 0xa3};
        packet.insert(packet.end(), media.begin(), media.end());
        Receive(packet);
        ASSERT_EQ(origin_->payloads.size(), index + 1);
        const auto& payload = origin_->payloads.back();
        // For the row whose block goes entirely this is empty, so the expected extension size is 0
        // and the buffer holds the media alone.
        auto expected = tavrin::crypto::test::FromHex(row.left);
        EXPECT_EQ(payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, expected.size());
        expected.insert(expected.end(), media.begin(), media.end());
        EXPECT_EQ(BytesOf(payload->GetBuffer2()), expected);
    }
}

// A packet lost on the way comes back from the ULPFEC packet behind it (RFC 5109, written here byte by
// byte), with its own sequence number and bytes, right behind the FEC packet that made it recoverable.
TEST_F(RtpStreamSourcePipelineTest, FecRecoversALostPacketOnTheReceiveRoad) {
    Add("m=video 9 UDP/TLS/RTP/SAVPF 96 116 117\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 H264/90000\r\n"
        "a=rtpmap:116 red/90000\r\na=rtpmap:117 ulpfec/90000\r\na=ssrc:" +
        std::to_string(kSsrc) + " cname:a\r\n");
    std::vector<tavrin::protocol::test::FecTestMediaPacket> media;
    for (uint16_t sequenceNumber = 1; sequenceNumber <= 3; ++sequenceNumber) {
        tavrin::protocol::test::FecTestMediaPacket packet;
        packet.sequenceNumber = sequenceNumber;
        packet.timestamp = 3000;
        packet.marker = sequenceNumber == 3;
        // Payloads of 110, 120 and 130 bytes, each filled with its own sequence number. The
        // differing lengths make the recovery restore the length of packet 2 as well as its
        // content.
        packet.payload.assign(100 + 10 * sequenceNumber, static_cast<uint8_t>(sequenceNumber));
        media.push_back(packet);
    }
    const auto fec = tavrin::protocol::test::MakeReferenceUlpfecPacket(media, 1, 4);
    // Writes the fixed 12-byte RTP header in network byte order (version 2, no CSRC, no extension)
    // and then the payload. The marker shares its byte with the payload type, and media and FEC
    // packets alike get kSsrc, the stream that was registered.
    const auto wire = [](const tavrin::protocol::test::FecTestMediaPacket& packet) {
        std::vector<uint8_t> bytes = {0x80, static_cast<uint8_t>((packet.marker ? 0x80 : 0) | packet.payloadType),
                                      static_cast<uint8_t>(packet.sequenceNumber >> 8),
                                      static_cast<uint8_t>(packet.sequenceNumber)};
        for (const uint32_t word : {packet.timestamp, kSsrc}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                bytes.push_back(static_cast<uint8_t>(word >> shift));
            }
        }
        bytes.insert(bytes.end(), packet.payload.begin(), packet.payload.end());
        return bytes;
    };
    Receive(wire(media[0]));
    Receive(wire(media[2]));  // 2 is lost
    Receive(wire(fec));
    std::vector<uint64_t> sequenceNumbers;
    for (const auto& payload : origin_->payloads) {
        // Drops the cycle count above the low 16 bits.
        sequenceNumbers.push_back(payload->GetSequenceNumber() & 0xffff);
    }
    // The FEC packet is published too, as number 4. Packet 2 can follow only after it, since 1 and
    // 3 alone are not enough to rebuild it.
    ASSERT_EQ(sequenceNumbers, (std::vector<uint64_t>{1, 3, 4, 2}));
    const auto& recovered = origin_->payloads[3];
    EXPECT_EQ(BytesOf(recovered->GetBuffer2()), media[1].payload);
    EXPECT_EQ(recovered->GetPayloadInfo().GetRtpInfo().type, 96u);
    // Compares the low 32 bits, the part of the time stamp that an RTP header carries.
    EXPECT_EQ(recovered->GetRtpTimeStamp() & 0xffffffff, 3000u);
}

// Counted, never timed: once a stream runs, an SRTP packet crosses the whole receive road, from the
// datagram to the origin, without one heap allocation (payloads, plain text and statistics records
// are all reused), whatever the media section adds to the road.
TEST_F(RtpStreamSourcePipelineTest, SrtpInSteadyStateCrossesTheRoadWithoutAllocating) {
    struct Row {
        std::string name;
        std::string media;
        size_t payloadLength;
        bool extension;
    };
    const std::string ssrc = "a=ssrc:" + std::to_string(kSsrc) + " cname:a\r\n";
    const std::vector<Row> rows = {
        {"audio", "m=audio 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 opus/48000/2\r\n" + ssrc, 80,
         false},
        {"video with an extension", kVideo, 1200, true},
        {"video with RED and ULPFEC",
         "m=video 9 UDP/TLS/RTP/SAVPF 96 116 117\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 H264/90000\r\n"
         "a=rtpmap:116 red/90000\r\na=rtpmap:117 ulpfec/90000\r\n" +
             ssrc,
         1200, true},
    };
    handler_->SetDtlsContextRetriever(srtp_);
    // The first 200 packets may allocate while pools and buffers grow to their working size; the
    // 300 after them may not.
    constexpr uint16_t kWarmUp = 200;
    constexpr uint16_t kCounted = 300;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Add(row.media);
        // A new sender for each row, because the sequence numbers start again at 0 with each new
        // registration.
        tavrin::protocol::test::LibsrtpSession peer(false, kKeyAndSalt,
                                                    tavrin::protocol::test::LibsrtpSession::Direction::Outbound, kSsrc);
        // One block per datagram, as a socket hands them over.
        std::vector<memory::Buffer2> datagrams;
        // Protecting and wrapping the packets allocates, so it is finished for the whole run
        // before counting begins.
        for (uint16_t n = 0; n < kWarmUp + kCounted; ++n) {
            datagrams.push_back(tavrin::protocol::test::BufferOf(
                peer.Protect(RtpTestPacket::Make(n, kSsrc, row.payloadLength, 0, row.extension))));
        }
        // Room for the whole run, so that recording in the origin does not allocate inside the
        // counted stretch. Clearing a vector keeps its capacity.
        origin_->payloads.reserve(kWarmUp + kCounted);
        origin_->frames.reserve(kWarmUp + kCounted);
        const auto receive = [&](uint16_t n) {
            clock_->Advance(std::chrono::milliseconds(20));
            // Moves the datagram in, so the test keeps no reference of its own to the block.
            handler_->HandleMessage(std::move(datagrams[n]), socket_, addressPair_);
            // The origin lets each payload go, as a renderer that is done with it does.
            origin_->payloads.clear();
        };
        for (uint16_t n = 0; n < kWarmUp; ++n) {
            receive(n);
        }
        // The counter belongs to the calling thread, so the check covers the work done within
        // HandleMessage on this thread.
        const uint64_t before = tavrin::test::CountedAllocations::OnThisThread();
        for (uint16_t n = kWarmUp; n < kWarmUp + kCounted; ++n) {
            receive(n);
        }
        EXPECT_EQ(tavrin::test::CountedAllocations::OnThisThread() - before, 0u);
        const auto record = Statistics();
        ASSERT_NE(record, nullptr);
        // The rows share SSRC and origin identifier, so 500 also shows that each registration
        // starts with a fresh record; one carried over would give 1000 in the second row.
        EXPECT_EQ(record->packetCount, kWarmUp + kCounted);
        EXPECT_EQ(record->highestSequenceNumber, 65536u + kWarmUp + kCounted - 1);
        registration_.reset();
        // Frames are not cleared per packet as payloads are. Left in place, they could outgrow the
        // reserved 500 in a later row and allocate while counting.
        origin_->frames.clear();
    }
}

// RFC 3550 loss and jitter as tshark's RTP stream analysis computes them from the same capture.
TEST_F(RtpStreamSourcePipelineTest, StatisticsAgreeWithTsharkOnTheSameCapture) {
    const auto probe = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (probe.exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    Add("m=audio 9 UDP/TLS/RTP/SAVPF 0\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:0 PCMU/8000\r\na=ssrc:" + std::to_string(kSsrc) +
        " cname:a\r\n");
    tavrin::test::ScratchDirectory directory("tavrin-rtp-statistics");
    const std::string path = directory.File("rtp.pcap");
    tavrin::protocol::test::PcapWriter pcap(path);
    // Microseconds, the unit of the arrival times and of the clock steps below.
    const uint64_t start = 1700000000ull * 1000000;
    double jitterSum = 0;
    double jitterMax = 0;
    int counted = 0;
    for (uint16_t index = 0; index < 300; ++index) {
        const uint16_t sequenceNumber = static_cast<uint16_t>(65400 + index);  // wraps on the way
        // Two neighbouring losses before the wrap, which comes at index 136, and one after it. The
        // first and last index are received, so 300 packets are expected and 297 arrive.
        if (index == 40 || index == 41 || index == 200) {
            continue;  // lost
        }
        auto packet = RtpTestPacket::Make(sequenceNumber, kSsrc, 160);
        packet[1] = 0;  // PCMU
        // 160 samples are 20 ms at 8000 Hz, matching the nominal spacing of the arrivals. This
        // replaces the time stamp that Make wrote, in network byte order.
        const uint32_t timestamp = 160u * index;
        packet[4] = static_cast<uint8_t>(timestamp >> 24);
        packet[5] = static_cast<uint8_t>(timestamp >> 16);
        packet[6] = static_cast<uint8_t>(timestamp >> 8);
        packet[7] = static_cast<uint8_t>(timestamp);
        // 20 ms apart with up to 12 ms of arrival jitter.
        const uint64_t arrival = start + index * 20000ull + (index * 7919u % 13u) * 1000u;
        pcap.WriteAt(5004, 5004, packet, arrival);
        // Advances by the difference, so the clock stands exactly at the arrival time written to
        // the capture; the first step is the large one from the fixture's starting time.
        clock_->Advance(std::chrono::microseconds(static_cast<int64_t>(arrival) -
                                                  clock_->GetSteadyClockTimePoint().time_since_epoch().count()));
        Receive(packet);
        const auto record = Statistics();
        ASSERT_NE(record, nullptr);
        // The record holds sixteen times the jitter in time stamp units, of which 8 make a
        // millisecond at 8000 Hz. A stored 256 is 16 units, or 2 ms.
        const double jitter = (record->interarrivalJitterScaled / 16.0) / 8.0;  // ms
        jitterSum += jitter;
        jitterMax = std::max(jitterMax, jitter);
        ++counted;
    }
    // Closed before tshark opens the file, so that it reads a finished capture.
    pcap.Close();
    const auto record = Statistics();
    EXPECT_EQ(record->expectedPacketCount - record->packetCount, 3u);
    // 65400 + 299 is 65699, which wraps to 163.
    EXPECT_EQ(record->highestSequenceNumber & 0xffff, (65400u + 299) & 0xffff);

    // The capture holds no signalling that would mark the port as RTP, so -d tells tshark to
    // decode it that way; -q leaves the summary without a line per packet.
    const auto result = tavrin::test::ExternalProcess::Run(
        {"tshark", "-r", path, "-q", "-d", "udp.port==5004,rtp", "-z", "rtp,streams"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // "... SSRC Payload Pkts Lost (pct) MinDelta MeanDelta MaxDelta MinJitter MeanJitter MaxJitter Problem?"
    std::vector<std::string> lines;
    boost::algorithm::split(lines, result.output, boost::is_any_of("\n"));
    std::vector<std::string> fields;
    for (const auto& line : lines) {
        if (line.find("0x2A3B4C5D") != std::string::npos) {
            // Trimming and compressing the column padding prevents empty fields, so the first
            // character of a field can be read below.
            boost::algorithm::split(fields, boost::algorithm::trim_copy(line), boost::is_any_of(" "),
                                    boost::token_compress_on);
        }
    }
    ASSERT_FALSE(fields.empty()) << result.output;
    const auto ssrc = std::find(fields.begin(), fields.end(), "0x2A3B4C5D");
    ASSERT_NE(ssrc, fields.end());
    std::vector<std::string> rest(ssrc + 1, fields.end());
    // Payload name, packets, lost.
    size_t at = 0;
    // The payload name may span several words, so fields are skipped up to the first that starts
    // with a digit, the packet count. The lost count comes right behind it.
    while (at < rest.size() && !std::isdigit(static_cast<unsigned char>(rest[at][0]))) {
        ++at;
    }
    ASSERT_LT(at + 1, rest.size()) << result.output;
    EXPECT_EQ(std::stoul(rest[at]), record->packetCount) << result.output;
    EXPECT_EQ(std::stol(rest[at + 1]), 3) << result.output;
    // The jitter columns are the last three numbers before any problem flag.
    std::vector<double> numbers;
    for (const auto& field : rest) {
        // Keeps the fields that are numbers from end to end. Words and the bracketed loss
        // percentage make stod throw, and a number with text behind it fails the length check, so
        // the last three kept are the minimum, mean and maximum jitter.
        try {
            size_t used = 0;
            const double value = std::stod(field, &used);
            if (used == field.size()) {
                numbers.push_back(value);
            }
        } catch (const std::exception&) {
        }
    }
    ASSERT_GE(numbers.size(), 3u) << result.output;
    const double tsharkMeanJitter = numbers[numbers.size() - 2];
    const double tsharkMaxJitter = numbers[numbers.size() - 1];
    EXPECT_NEAR(jitterMax, tsharkMaxJitter, 1.0) << result.output;
    // The mean is taken over the 297 received packets, since a lost one gives no jitter sample.
    EXPECT_NEAR(jitterSum / counted, tsharkMeanJitter, 1.0) << result.output;
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
