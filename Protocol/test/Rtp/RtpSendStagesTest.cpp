// The optional stages of the send pipeline, chosen from the three descriptions: packets in, packets
// on the wire out. FEC and RED from the send pipeline are recovered by our own receive pipeline, and
// tshark dissects the RED blocks and the header extensions under the negotiated ids.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/Stun/IceUdpTestSocket.h"
#include "ProtocolTest/TsharkFields.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadGenerator.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFactory.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpMessageHandler.h"
#include "Rtp/RtpStreamDestinationFactory.h"
#include "Rtp/RtpStreamSourceFactory.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>
#include <boost/asio/ip/udp.hpp>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using tavrin::crypto::test::BytesOf;

// The stream's own SSRC, carried by the payloads going in, against the one below under which the
// packets leave.
constexpr uint32_t kStreamSsrc = 0x01020304;
constexpr uint32_t kOutgoingSsrc = 0x2a3b4c5d;

// The end of the send pipeline: each datagram is copied into writes in sending order, and the
// tests read their results from there. Nothing goes to a real socket.
class CapturingSocketManager final : public network::ISocketManager {
public:
    std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<network::ISocketReaderWriter>&) override {
        return nullptr;
    }
    std::optional<std::shared_ptr<network::ISocketReaderWriter>> WriteData(
        const network::SocketId&, const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
        memory::Buffer2&& data, WriteCompletionType&&) override {
        writes.push_back(BytesOf(data));
        // An optional that has a value, though the socket pointer in it is null, which is
        // different from returning no value. The completion callback is not called.
        return std::shared_ptr<network::ISocketReaderWriter>();
    }
    void Dispatch(const network::SocketId&, std::function<void()>&&) override {}
    bool TryGetThreadSafeDispatcher(const network::SocketId&,
                                    std::shared_ptr<threading::ThreadsafeDispatcher>*) const override {
        return false;
    }
    std::vector<std::vector<uint8_t>> writes;
};

// A connection that claims a round-trip time and an answer at its creation time, without any STUN
// exchange, so that strategy_ has an answered connection to choose for sending.
class AnsweredStunConnection final : public stun::StunConnection {
public:
    using StunConnection::StunConnection;
    bool TryGetWeightedRtt(stun::StunMessageDuration* rtt) const override {
        *rtt = stun::StunMessageDuration(20000);
        return true;
    }
    stun::StunMessageTime GetLastIncomingPongTime() const override { return GetCreationTime(); }
};

// The receiving side's origin for the FEC test: it keeps each published payload so that Receiver
// can read the media bytes back.
class RtpSendStagesPublishedPayloads : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "PublishedPayloads"; }
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override { payloads.push_back(payload); }
    void PublishNack(const Nack&) override {}
    void PublishNewFrame(const NewFrame&) override {}
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(21); }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
};

// One RTP packet as it left, read back field by field.
struct WirePacket {
    uint8_t payloadType = 0;
    uint16_t sequenceNumber = 0;
    bool marker = false;
    std::map<uint8_t, std::vector<uint8_t>> elements;  // one-byte form (RFC 8285 section 4.2)
    // The RED block's payload type and F bit (RFC 2198) when the packet is RED.
    int blockPayloadType = -1;
    std::vector<uint8_t> payload;  // behind the header, extension and RED block header

    // Parses a plain RTP datagram from front to back, with offset marking the end of what has been
    // read. The RED payload type has to be given, since nothing else in the packet tells a RED
    // block header from media bytes.
    static WirePacket Read(const std::vector<uint8_t>& bytes, uint8_t redPayloadType) {
        WirePacket packet;
        EXPECT_GE(bytes.size(), 12u);
        packet.payloadType = bytes[1] & 0x7f;
        packet.marker = (bytes[1] & 0x80) != 0;
        packet.sequenceNumber = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
        // The fixed header is 12 bytes, and each contributing source counted in the low four bits
        // adds 4 more.
        size_t offset = 12 + 4 * (bytes[0] & 0x0f);
        if ((bytes[0] & 0x10) != 0) {
            EXPECT_EQ(bytes[offset], 0xbe);
            EXPECT_EQ(bytes[offset + 1], 0xde);
            // The extension's length field counts 32-bit words behind its own 4-byte header: at
            // offset 12 with 2 words the end is 12 + 4 + 8 = 24.
            const size_t end = offset + 4 + 4 * static_cast<size_t>(bytes[offset + 2] << 8 | bytes[offset + 3]);
            for (size_t at = offset + 4; at < end && bytes[at] != 0;) {
                // One byte holds the id in the high half and the length minus one in the low half:
                // 0xC2 is id 12 with 3 bytes of data.
                const uint8_t id = bytes[at] >> 4;
                const size_t length = (bytes[at] & 0x0f) + 1u;
                packet.elements[id].assign(bytes.begin() + at + 1, bytes.begin() + at + 1 + length);
                at += 1 + length;
                // Zero bytes are padding, which may stand between elements as well as behind the
                // last one. Left unskipped, one between two elements would end the outer loop
                // early.
                while (at < end && bytes[at] == 0) {
                    ++at;
                }
            }
            offset = end;
        }
        if (packet.payloadType == redPayloadType) {
            // A clear top bit marks the last block, whose header is this single byte. A set bit
            // would mean a longer header, which is not parsed here.
            EXPECT_EQ(bytes[offset] & 0x80, 0) << "one final block";
            packet.blockPayloadType = bytes[offset] & 0x7f;
            ++offset;
        }
        packet.payload.assign(bytes.begin() + offset, bytes.end());
        return packet;
    }
};

std::string Sdp(const std::string& media) {
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + media;
}

// The media line lists 96, 116 and 117, but only 96 is mapped to a codec. RED and FEC come into
// play when kRed or kRedFec is appended.
const std::string kH264 = "m=video 9 RTP/AVPF 96 116 117\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 H264/90000\r\n";
const std::string kRedFec = "a=rtpmap:116 red/90000\r\na=rtpmap:117 ulpfec/90000\r\n";
const std::string kRed = "a=rtpmap:116 red/90000\r\n";
// FEC over every two frames of at least four packets, half as many FEC packets as media.
const std::string kFecTuning =
    "a=x-fec-redundancy-ratio:0.5\r\na=x-fec-minimum-payloads-to-encode:4\r\na=x-fec-minimum-frames-to-encode:2\r\n";
// The ids are deliberately distinct from one another, since the tests recognise each element on
// the wire by its id alone: 12 send time, 9 playout delay, 4 marker, 11 ori-seq.
const std::string kExtensions =
    "a=extmap:12 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
    "a=extmap:9 http://www.webrtc.org/experiments/rtp-hdrext/playout-delay\r\na=extmap:4 ext-marker\r\n"
    "a=extmap:11 ori-seq\r\na=x-playout-delay:100 1.5 400\r\n";

// Sends payloads through a real send pipeline on a settable clock. The usual path is Frames to
// make payloads, Build to choose the stages from three descriptions, and Send to push the payloads
// through and parse what sockets_ captured. The sockets and the clock are shared by all pipelines
// of a test, so loops over rows have to clear the writes themselves.
class RtpSendStagesTest : public ::testing::Test {
protected:
    // Parses a one-section description and returns that section. On a parse error the test is
    // marked as failed and null is returned.
    std::shared_ptr<sdp::SdpMedia> Media(const std::string& media) {
        const auto sdp = sdpSupport_.Read(Sdp(media));
        EXPECT_NE(sdp, nullptr) << media;
        sdps_.push_back(sdp);  // a section reaches its session's lines through its parent
        return sdp ? sdp->GetSdpMedias().front() : nullptr;
    }

    // Gives strategy_ its one connection, on loopback from port 5000 to 6000. Build runs it each
    // time, and the flag keeps a test with several pipelines from adding the connection again.
    void Connect() {
        if (connected_) {
            return;
        }
        connected_ = true;
        const auto local = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 6000));
        const auto candidate = std::make_shared<stun::StunCandidate>(
            stun::StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kUnknown,
            std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{}, sdp::IceCredentials(),
            sdp::IceCredentials(), nullptr, 1);
        ASSERT_TRUE(connections_->TryAddConnection(std::make_shared<AnsweredStunConnection>(
            clock_->GetSteadyClockTimePoint(), candidate,
            network::SocketId(network::ProtocolType::kUdp, network::Port(5000)),
            std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local),
            stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), eventHandlerFactory_)));
    }

    // The form for tests that read the packets: it uses plain_, so the datagrams leave unencrypted
    // and WirePacket can parse them.
    std::shared_ptr<RtpStreamDestinationFactory::Pipeline> Build(const std::string& stream, const std::string& local,
                                                                 const std::string& remote) {
        return Build(stream, local, remote, plain_);
    }

    // The pipeline comes back through an out parameter and stays null if the factory does not set
    // it. timers_ is null here unless the test has set it.
    std::shared_ptr<RtpStreamDestinationFactory::Pipeline> Build(
        const std::string& stream, const std::string& local, const std::string& remote,
        const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever>& retriever) {
        Connect();
        std::shared_ptr<RtpStreamDestinationFactory::Pipeline> pipeline;
        factory_.CreateSocketEndingRtpStreamDestinationPipeline(
            SubscriptionStreamIdentifier(3), parsing::RtpSsrc(kStreamSsrc), parsing::RtpSsrc(kOutgoingSsrc),
            Media(stream), Media(local), Media(remote), timers_, sockets_, strategy_, {}, nullptr, retriever, logger_,
            &pipeline);
        return pipeline;
    }

    // Frames of `perFrame` packets as a receive pipeline publishes them: media bytes only, the
    // stream's payload type, a frame end on each last packet.
    static std::vector<std::shared_ptr<pipeline::Payload>> Frames(uint8_t payloadType, size_t frames, size_t perFrame) {
        std::vector<std::shared_ptr<pipeline::Payload>> payloads;
        for (size_t frame = 0; frame < frames; ++frame) {
            for (size_t index = 0; index < perFrame; ++index) {
                // The low 16 bits start at 65530, so the seventh packet has 0 there. Six packets
                // stop just short of the wrap; longer runs cross it.
                const uint64_t sequenceNumber = 65536u + 65530u + payloads.size();  // wraps on the way
                // The sizes differ within a frame and between frames: 100, 113 and 126 bytes in
                // frame 0, one more each in frame 1. FEC therefore has to cope with packets of
                // unequal length.
                std::vector<uint8_t> media(100 + 13 * index + frame);
                for (size_t at = 0; at < media.size(); ++at) {
                    // The contents depend on position and sequence number, so bytes restored to
                    // the wrong packet or the wrong place do not match.
                    media[at] = static_cast<uint8_t>(at * 7 + sequenceNumber);
                }
                pipeline::rtp::RtpPayloadInfo info;
                info.type = payloadType;
                // A new builder for each packet, as the last call moves the contents out of it.
                // The RTP timestamp rises by 3000 per frame, a thirtieth of a second at 90 kHz,
                // beside 33 ms in the payload's own timestamp.
                pipeline::PayloadBuilder builder;
                builder.WithMediaData(tavrin::protocol::test::BufferOf(media))
                    .WithMediaType(pipeline::MediaType::kRtp)
                    .WithSequenceNumber(sequenceNumber)
                    .WithRtpTimeStamp(3000u * (frame + 1))
                    .WithTimeStamp(pipeline::Payload::TimeStamp(std::chrono::milliseconds(33 * (frame + 1))))
                    .WithMarker(index + 1 == perFrame ? pipeline::MediaMarker::kLastPacketInFrame
                                                      : pipeline::MediaMarker::kNone)
                    .WithExtendedMarker(pipeline::ExtendedMediaMarker::kPreRoll)
                    .WithPayloadIdentifier(pipeline::PayloadIdentifier(kStreamSsrc))
                    .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
                payloads.push_back(builder.BuildPayloadWithMoving());
            }
        }
        return payloads;
    }

    // Returns every datagram captured since writes was last cleared, not only those of this call,
    // so index i of the result matches sockets_->writes[i].
    std::vector<WirePacket> Send(const std::shared_ptr<RtpStreamDestinationFactory::Pipeline>& pipeline,
                                 const std::vector<std::shared_ptr<pipeline::Payload>>& payloads) {
        for (const auto& payload : payloads) {
            // Time moves before each packet, so consecutive packets carry send times 5 ms apart.
            clock_->Advance(std::chrono::milliseconds(5));
            pipeline->ApplyFilters(pipeline::PayloadContainer(payload));
        }
        std::vector<WirePacket> packets;
        for (const auto& bytes : sockets_->writes) {
            packets.push_back(WirePacket::Read(bytes, 116));
        }
        return packets;
    }

    sdp::test::SdpCodecTestSupport sdpSupport_;
    // Holds the parsed sessions for the whole test, because the sections taken from them are still
    // in use by the pipelines.
    std::vector<std::shared_ptr<sdp::Sdp>> sdps_;
    // The timers of a leaky bucket; none unless a test paces.
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_;
    bool connected_ = false;
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RTP", boost::none, false);
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(1000000000);
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
    const std::shared_ptr<stun::StunConnectionCollection> connections_ =
        std::make_shared<stun::StunConnectionCollection>(eventHandlerFactory_);
    // Shares connections_ with Connect, so a connection added after construction is still seen
    // when packets are sent.
    const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy> strategy_ =
        std::make_shared<stun::ActiveStunConnectionSelectionStrategy>(
            clock_, std::make_shared<stun::StunConnectionPriorityCalculator>(logger_), connections_, logger_);
    const std::shared_ptr<CapturingSocketManager> sockets_ = std::make_shared<CapturingSocketManager>();
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<statistics::PointFactory> points_ = std::make_shared<statistics::PointFactory>(clock_);
    const std::shared_ptr<fec::FecMessageReader> fecReader_ =
        std::make_shared<fec::FecMessageReader>(std::make_shared<fec::FecHeaderReader>());
    // Built from members declared above it, which have to stay above it, as members are
    // initialised in order of declaration. The mask array factory gets a function returning the
    // same number each time, so that what depends on it does not vary between runs.
    const RtpStreamDestinationFactory factory_{
        bufferFactory_,
        std::make_shared<pipeline::PayloadFactory>(),
        std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_),
        std::make_shared<RtpStreamDestinationFactory::StatisticsManager>(),
        clock_,
        std::make_shared<disposable::DisposableFactory>(),
        points_,
        std::make_shared<fec::FecEncodingStrategyFactory>(
            bufferFactory_, fecReader_, std::make_shared<fec::FecPayloadGenerator>(bufferFactory_),
            std::make_shared<fec::FecPayloadWithAssociatePayloadsFactory>(fecReader_),
            std::make_shared<fec::FecMaskArrayFactory>([] { return 11u; }), logger_),
        std::make_shared<ByteCountStatisticUpdatingRtpStreamSourceFactory>(points_),
        std::make_shared<FrameCountingFilterFactory>(clock_,
                                                     std::make_shared<pipeline::FrameTrackingUtilities>(points_)),
        logger_};
    // With DTLS switched off the pipeline sends plain RTP, which the parsing tests rely on.
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> plain_ = [] {
        auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        return retriever;
    }();
    // Offers one fixed local key, 16 bytes of key and 14 of salt, so that the same payloads
    // encrypt to the same datagrams in each run. The digests below depend on that.
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> srtp_ = [] {
        auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        retriever->candidates[protocol::crypto::CryptoType::Local].push_back(
            {protocol::crypto::kSrtpAes128CmSha1_80,
             tavrin::protocol::test::MakeCryptoKey({0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                                    0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                                    0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6}),
             {}});
        return retriever;
    }();
};

// What each combination of descriptions puts on the wire for the same six packets of two frames.
TEST_F(RtpSendStagesTest, TheDescriptionsChooseTheStages) {
    struct Row {
        const char* name;
        std::string stream, local, remote;
        uint8_t streamPayloadType;
        uint8_t wirePayloadType;     // of the media packets
        int blockPayloadType;        // -1: not RED
        std::set<uint8_t> elements;  // ids on every media packet
        bool fec;                    // FEC packets among them
    };
    const std::string originH264 = kH264 + "a=x-origin:camera\r\n";
    // RED appears only when both connection sides map it. FEC needs the origin line on the stream
    // as well: without it the last row still sends RED blocks but no FEC. Under FEC an ori-seq
    // element is added, with id 7 when none was negotiated and with the negotiated 11 otherwise.
    // Without FEC the negotiated ori-seq is not sent, hence just 12 and 4 in the extensions row.
    const Row rows[] = {
        {"plain", kH264, kH264, kH264, 96, 96, -1, {}, false},
        {"renumbered",
         "m=video 9 RTP/AVPF 100\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:100 H264/90000\r\n",
         kH264,
         kH264,
         100,
         96,
         -1,
         {},
         false},
        {"RED on both connection sides", kH264, kH264 + kRed, kH264 + kRed, 96, 116, 96, {}, false},
        {"RED only at the remote", kH264, kH264, kH264 + kRed, 96, 96, -1, {}, false},
        {"negotiated extensions", kH264, kH264 + kExtensions, kH264 + kExtensions, 96, 96, -1, {12, 4}, false},
        {"FEC at the origin", originH264, kH264 + kRedFec + kFecTuning, kH264 + kRedFec, 96, 116, 96, {7}, true},
        {"FEC at the origin with negotiated ori-seq",
         originH264,
         kH264 + kRedFec + kFecTuning + kExtensions,
         kH264 + kRedFec,
         96,
         116,
         96,
         {11, 12, 4},
         true},
        {"FEC without x-origin", kH264, kH264 + kRedFec + kFecTuning, kH264 + kRedFec, 96, 116, 96, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The captured datagrams outlive a row, and Send would otherwise parse those of the row
        // before again.
        sockets_->writes.clear();
        // Two frames of three packets reach both thresholds of kFecTuning, four packets and two
        // frames, so an FEC group is complete by the end.
        const auto packets = Send(Build(row.stream, row.local, row.remote), Frames(row.streamPayloadType, 2, 3));
        size_t media = 0;
        size_t fecPackets = 0;
        for (const auto& packet : packets) {
            // FEC travels as a RED block too, so the block's type and not the header's tells it
            // from media. It is left out of the per-packet checks.
            if (packet.blockPayloadType == 117) {
                ++fecPackets;
                continue;
            }
            ++media;
            EXPECT_EQ(packet.payloadType, row.wirePayloadType);
            EXPECT_EQ(packet.blockPayloadType, row.blockPayloadType);
            std::set<uint8_t> ids;
            for (const auto& element : packet.elements) {
                if (element.first != 9) {  // playout delay: only on a frame's first packet
                    ids.insert(element.first);
                }
            }
            // Compared as whole sets, so an element that should not be there fails the row just as
            // an absent one does.
            EXPECT_EQ(ids, row.elements);
        }
        EXPECT_EQ(media, 6u);
        EXPECT_EQ(fecPackets > 0, row.fec);
        // Consecutive numbers on the wire, FEC packets among them.
        for (size_t index = 1; index < packets.size(); ++index) {
            // The cast back to 16 bits makes the step from 65535 to 0 count as 1.
            EXPECT_EQ(static_cast<uint16_t>(packets[index].sequenceNumber - packets[index - 1].sequenceNumber), 1u);
        }
    }
}

// FNV-1a over each datagram's length and bytes, in the order they left.
uint64_t DigestOf(const std::vector<std::vector<uint8_t>>& datagrams) {
    uint64_t digest = 0xcbf29ce484222325u;
    const auto take = [&digest](uint8_t byte) {
        // The XOR before the multiplication is what makes this the 1a variant. The product is
        // meant to wrap at 64 bits.
        digest ^= byte;
        digest *= 0x100000001b3u;
    };
    for (const auto& datagram : datagrams) {
        // Four length bytes, lowest first, go in ahead of the contents. Without them, moving a
        // byte from the end of one datagram to the start of the next would leave the digest
        // unchanged.
        for (int shift = 0; shift < 32; shift += 8) {
            take(static_cast<uint8_t>(datagram.size() >> shift));
        }
        for (const uint8_t byte : datagram) {
            take(byte);
        }
    }
    return digest;
}

// The SRTP datagrams of each combination of stages, byte for byte as the send road has put them on
// the wire since it was first proven against libsrtp and tshark: a change inside the road that moves
// one byte, or drops or adds a datagram, shows here.
TEST_F(RtpSendStagesTest, SrtpDatagramsOfEachCombinationOfStagesKeepTheirBytes) {
    struct Row {
        const char* name;
        std::string stream, local, remote;
        uint8_t streamPayloadType;
        size_t datagrams;
        uint64_t digest;
    };
    const std::string originH264 = kH264 + "a=x-origin:camera\r\n";
    const std::string kOpus = "m=audio 9 RTP/AVPF 111\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:111 opus/48000/2\r\n";
    // The renumbered row has the digest of the plain one, since payload type 100 leaves as 96 and
    // nothing else differs. With FEC there are 18 datagrams: 12 media packets and half as many FEC
    // packets. The clock is not reset between rows, so a row that is added, removed or moved
    // shifts the send times, and with them the digests, of later rows that carry them.
    const Row rows[] = {
        {"plain", kH264, kH264, kH264, 96, 12, 0x052d2fce72bbf160},
        {"audio", kOpus, kOpus, kOpus, 111, 12, 0x52ccbbaf544f956b},
        {"renumbered", "m=video 9 RTP/AVPF 100\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:100 H264/90000\r\n", kH264, kH264, 100,
         12, 0x052d2fce72bbf160},
        {"RED", kH264, kH264 + kRed, kH264 + kRed, 96, 12, 0x1ffd49f7fc73b17c},
        {"negotiated extensions", kH264, kH264 + kExtensions, kH264 + kExtensions, 96, 12, 0x75f33a9f194a8f6f},
        {"FEC at the origin with every extension", originH264, kH264 + kRedFec + kFecTuning + kExtensions,
         kH264 + kRedFec, 96, 18, 0x6985eb180caf9ff0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sockets_->writes.clear();
        // A new pipeline for each row, so that no sequence or encryption state carries over from
        // the row before.
        const auto pipeline = Build(row.stream, row.local, row.remote, srtp_);
        for (const auto& payload : Frames(row.streamPayloadType, 4, 3)) {
            // The same 5 ms steps as in Send, which is not used here because it would try to parse
            // the encrypted datagrams.
            clock_->Advance(std::chrono::milliseconds(5));
            pipeline->ApplyFilters(pipeline::PayloadContainer(payload));
        }
        EXPECT_EQ(sockets_->writes.size(), row.datagrams);
        EXPECT_EQ(DigestOf(sockets_->writes), row.digest);
    }
}

TEST_F(RtpSendStagesTest, NegotiatedElementsCarryTheirValues) {
    // The extension lines stand in the local description only, and that is enough for the elements
    // to be sent.
    const auto packets = Send(Build(kH264, kH264 + kExtensions, kH264), Frames(96, 2, 3));
    ASSERT_EQ(packets.size(), 6u);
    for (size_t index = 0; index < packets.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& elements = packets[index].elements;
        ASSERT_EQ(elements.count(12), 1u);
        EXPECT_EQ(elements.at(12).size(), 3u) << "24-bit abs-send-time";
        EXPECT_EQ(elements.at(4), std::vector<uint8_t>{2}) << "pre-roll";
        // The first packet of each frame: 50 ms minimum on the way to 100, 400 ms maximum, in 10 ms units.
        if (index % 3 == 0) {
            ASSERT_EQ(elements.count(9), 1u);
            // Two 12-bit values in 3 bytes: 0x005 is 5 units of 10 ms, so 50 ms, and 0x028 is 40
            // units, so 400 ms.
            EXPECT_EQ(elements.at(9), (std::vector<uint8_t>{0x00, 0x50, 0x28}));
        } else {
            // The second and third packets of a frame carry no playout delay, which is why the
            // test of the stages leaves id 9 out of its sets.
            EXPECT_EQ(elements.count(9), 0u);
        }
    }
    // 5 ms apart on the sender's clock: 5/1000 s in 6.18 fixed point is 1310.72.
    const auto sendTime = [&](size_t index) {
        const auto& bytes = packets[index].elements.at(12);
        // Puts the 24-bit value together, highest byte first. It has 18 bits of fraction, so one
        // second is 262144 units.
        return static_cast<uint32_t>(bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
    };
    // A tolerance of one unit, because each of the two times is rounded to a whole unit on its
    // own.
    EXPECT_NEAR(static_cast<double>(sendTime(1) - sendTime(0)), 1310.72, 1.0);
}

// A resend request for a packet that left is answered by the look-back cache with the same bytes.
TEST_F(RtpSendStagesTest, AResendRequestSendsThePacketAgain) {
    const auto pipeline = Build(kH264, kH264, kH264);
    Send(pipeline, Frames(96, 1, 3));
    ASSERT_EQ(sockets_->writes.size(), 3u);
    // The request names the number the packet had on the wire, so it is read from the captured
    // datagram and not from the payload that went in.
    const auto second = WirePacket::Read(sockets_->writes[1], 116).sequenceNumber;
    pipeline::PayloadBuilder request;
    request.WithMediaType(pipeline::MediaType::kControl)
        .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
            pipeline::control::ControlPayloadType::kRequestPacket, uint64_t{second})));
    // The request enters through the same pipeline as the media. The answer shows up as one more
    // captured datagram, and the request itself is not sent.
    pipeline->ApplyFilters(pipeline::PayloadContainer(request.BuildPayloadWithMoving()));
    ASSERT_EQ(sockets_->writes.size(), 4u);
    EXPECT_EQ(sockets_->writes[3], sockets_->writes[1]);
}

// The look-back window: the section's "x-max-packet-age", else its session's, else 2000 ms. A request
// for a packet 957 ms of media time behind the newest is answered only within a wider window.
TEST_F(RtpSendStagesTest, TheLookbackWindowComesFromTheSectionOrItsSession) {
    struct Row {
        const char* name;
        std::string session, media;
        bool resent;
    };
    // Thirty frames 33 ms apart put the first packet 29 * 33 = 957 ms behind the last. That lies
    // within 1000 and 2000 ms but outside 900 and 500. The age is one of media time: on the clock
    // only 29 * 5 = 145 ms pass, which would fit all four windows.
    const Row rows[] = {
        {"default 2000 ms", "", "", true},
        {"500 ms on the session", "a=x-max-packet-age:500\r\n", "", false},
        {"1000 ms on the section over 500 on the session", "a=x-max-packet-age:500\r\n", "a=x-max-packet-age:1000\r\n",
         true},
        {"900 ms on the section", "", "a=x-max-packet-age:900\r\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sockets_->writes.clear();
        const auto sdp =
            sdpSupport_.Read("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + row.session + kH264 + row.media);
        ASSERT_NE(sdp, nullptr);
        // The section is used for both connection sides, and sdp stays in scope until the end of
        // the row, so its session's lines remain within reach.
        const auto local = sdp->GetSdpMedias().front();
        Connect();
        std::shared_ptr<RtpStreamDestinationFactory::Pipeline> pipeline;
        // Called directly and not through Build, because Build parses its descriptions without
        // session attributes. The null timer factory means that no packet is paced.
        factory_.CreateSocketEndingRtpStreamDestinationPipeline(
            SubscriptionStreamIdentifier(3), parsing::RtpSsrc(kStreamSsrc), parsing::RtpSsrc(kOutgoingSsrc),
            Media(kH264), local, local, nullptr, sockets_, strategy_, {}, nullptr, plain_, logger_, &pipeline);
        Send(pipeline, Frames(96, 30, 1));
        ASSERT_EQ(sockets_->writes.size(), 30u);
        pipeline::PayloadBuilder request;
        request.WithMediaType(pipeline::MediaType::kControl)
            .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
                pipeline::control::ControlPayloadType::kRequestPacket,
                uint64_t{WirePacket::Read(sockets_->writes[0], 116).sequenceNumber})));
        pipeline->ApplyFilters(pipeline::PayloadContainer(request.BuildPayloadWithMoving()));
        // 30 sent packets, plus one if the request was answered.
        EXPECT_EQ(sockets_->writes.size(), row.resent ? 31u : 30u);
    }
}

// The receive road of the peer: handler, our source pipeline factory, the origin.
class Receiver {
public:
    // The retriever is set in the body, when all members exist; handler_ is declared before plain_
    // and could not use it in its own initialiser.
    explicit Receiver(const std::shared_ptr<sdp::SdpMedia>& media) {
        handler_->SetDtlsContextRetriever(plain_);
        registration_ = handler_->AddIStream(media, media, media, origin_);
    }
    void Receive(const std::vector<uint8_t>& bytes) {
        handler_->HandleMessage(tavrin::protocol::test::BufferOf(bytes), socket_, addressPair_);
    }
    // The media bytes each sequence number reached the origin with.
    std::map<uint16_t, std::vector<uint8_t>> Published() const {
        // Keyed by the 16-bit number, so the order of publishing does not matter when two
        // receivers are compared. If a number were published twice, the later bytes would replace
        // the earlier ones.
        std::map<uint16_t, std::vector<uint8_t>> published;
        for (const auto& payload : origin_->payloads) {
            std::vector<uint8_t> bytes;
            // A payload holds its media in one of two forms, and both are turned into plain bytes
            // so that received and recovered packets can be compared.
            if (payload->HasMediaDataAsBuffer2()) {
                bytes = BytesOf(payload->GetBuffer2());
            } else {
                const auto& data = payload->GetMediaData();
                for (size_t at = 0; at < data->GetSize(); ++at) {
                    bytes.push_back(data->GetUInt8(at));
                }
            }
            published[static_cast<uint16_t>(payload->GetSequenceNumber())] = std::move(bytes);
        }
        return published;
    }

private:
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(1000000000);
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const parsing::RtpMessageReaderFactory readers_;
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RTP", boost::none, false);
    // Uses clock_, bufferFactory_, readers_ and logger_ while it is being built, so these have to
    // be declared before it. It gets no timer factory and no extra filters.
    const std::shared_ptr<RtpMessageHandler> handler_ = std::make_shared<RtpMessageHandler>(
        std::make_shared<RtpBufferToPipelinePayloadConverter>(
            std::make_shared<parsing::RtpHeaderReader>(), readers_.CreateRtpReader(),
            std::make_shared<RtpMessageToPipelinePayloadConverter>(clock_), bufferFactory_),
        nullptr,
        std::make_shared<RtpStreamSourceFactory>(
            bufferFactory_, std::make_shared<pipeline::PayloadFactory>(), clock_,
            std::make_shared<RtpKeychainFactory>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_)),
            std::make_shared<RtpStreamSourceFactory::StatisticsManager>(), logger_),
        bufferFactory_, std::make_shared<disposable::DisposableFactory>(),
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>()),
        std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>{}, logger_);
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> plain_ = [] {
        auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        return retriever;
    }();
    const std::shared_ptr<RtpSendStagesPublishedPayloads> origin_ = std::make_shared<RtpSendStagesPublishedPayloads>();
    const std::shared_ptr<stun::test::IceUdpTestSocket> socket_ = std::make_shared<stun::test::IceUdpTestSocket>();
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair_ =
        std::make_shared<network::SenderReceiverSocketAddressPair>(socket_->GetLocalEndpoint(),
                                                                   socket_->GetLocalEndpoint());
    // Declared last and so destroyed first, while the handler it belongs to still exists.
    std::unique_ptr<disposable::IDisposable> registration_;
};

// The origin's ULPFEC in RED (RFC 5109, RFC 2198) as our receiver takes it: every media packet
// dropped on its own comes back, with the bytes it has when nothing is lost.
TEST_F(RtpSendStagesTest, OurReceiverRecoversADroppedPacketFromTheSentFec) {
    // Twelve media packets in four frames, enough for two FEC groups of two frames each under
    // kFecTuning.
    const auto packets =
        Send(Build(kH264 + "a=x-origin:camera\r\n", kH264 + kRedFec + kFecTuning, kH264 + kRedFec), Frames(96, 4, 3));
    // The receiver has to expect the outgoing SSRC, as that is the one in the headers of the
    // captured packets.
    const auto receiving = Media(kH264 + kRedFec + "a=ssrc:" + std::to_string(kOutgoingSsrc) + " cname:a\r\n");
    std::map<uint16_t, std::vector<uint8_t>> reference;
    {
        // The reference run without loss: what the origin gets here is what each run with a
        // dropped packet has to reproduce.
        Receiver receiver(receiving);
        for (const auto& bytes : sockets_->writes) {
            receiver.Receive(bytes);
        }
        reference = receiver.Published();
    }
    // The media numbers that one FEC packet protects: its base and mask (RFC 5109 sections 7.3, 7.4).
    std::set<uint16_t> protectedNumbers;
    for (const auto& packet : packets) {
        if (packet.blockPayloadType != 117) {
            continue;
        }
        const auto& fec = packet.payload;
        // 10 bytes of FEC header, 2 of protection length and at least 2 of mask: the mask begins
        // at byte 12.
        ASSERT_GE(fec.size(), 14u);
        // This flag selects the long mask of 48 bits in 6 bytes over the short one of 16 bits in
        // 2.
        const bool longMask = (fec[0] & 0x40) != 0;
        const uint16_t base = static_cast<uint16_t>(fec[2] << 8 | fec[3]);
        const size_t maskBytes = longMask ? 6 : 2;
        for (size_t bit = 0; bit < 8 * maskBytes; ++bit) {
            // The mask is read from the highest bit down: bit 0 stands for the base number itself,
            // and bit 9 is found in byte 13 after a shift by 6.
            if ((fec[12 + bit / 8] >> (7 - bit % 8)) & 1) {
                // The cast lets a group run across the wrap: base 65530 with bit 6 set is number
                // 0.
                protectedNumbers.insert(static_cast<uint16_t>(base + bit));
            }
        }
    }
    // Without this check an absence of FEC would leave the recovery loop below with nothing to do,
    // and the test would pass.
    ASSERT_FALSE(protectedNumbers.empty()) << "FEC was sent";
    size_t media = 0;
    for (const auto& packet : packets) {
        media += packet.blockPayloadType == 96 ? 1 : 0;
    }
    EXPECT_EQ(reference.size(), packets.size()) << "every packet reaches the origin, FEC packets too";
    EXPECT_LT(media, packets.size());
    for (const uint16_t dropped : protectedNumbers) {
        SCOPED_TRACE(dropped);
        // A new receiver for each dropped number, so that each run has exactly one loss and
        // remembers nothing of the packets seen in other runs.
        Receiver receiver(receiving);
        for (size_t index = 0; index < packets.size(); ++index) {
            // packets[index] was parsed from writes[index], so the parsed number decides whether
            // the raw datagram is passed on.
            if (packets[index].sequenceNumber != dropped) {
                receiver.Receive(sockets_->writes[index]);
            }
        }
        const auto published = receiver.Published();
        // An ASSERT, because at() in the next line would throw if the number were not there.
        ASSERT_EQ(published.count(dropped), 1u) << "recovered";
        EXPECT_EQ(published.at(dropped), reference.at(dropped));
        // The whole map has to match, so recovery may neither alter other packets nor publish
        // extra ones.
        EXPECT_EQ(published, reference);
    }
}

// tshark's fields of each packet, "|" between fields and "," between occurrences.
std::vector<std::vector<std::string>> Dissect(const std::vector<std::vector<uint8_t>>& packets,
                                              const std::vector<std::string>& fields) {
    // Two decoding rules are needed: port 5004 is read as RTP, and payload type 116 within it as
    // RED. Neither can be told from the packets themselves, as both are agreed outside them.
    const auto result =
        tavrin::protocol::test::DissectFields(packets, 5004, {"udp.port==5004,rtp", "rtp.pt==116,rtp_rfc2198"}, fields);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : result.lines) {
        rows.push_back(tavrin::protocol::test::SplitFields(line));
    }
    return rows;
}

TEST_F(RtpSendStagesTest, TsharkDissectsOurRedFecAndNegotiatedElements) {
    // The test depends on a program of the host, so it asks whether the program runs before any
    // packets are built.
    if (tavrin::test::ExternalProcess::Run({"tshark", "--version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    const auto packets = Send(Build(kH264 + "a=x-origin:camera\r\n", kH264 + kRedFec + kFecTuning + kExtensions,
                                    kH264 + kRedFec + kExtensions),
                              Frames(96, 4, 3));
    // The checks below address these fields by position: 0 is the sequence number, 1 the payload
    // types, 2 and 3 the element ids and lengths, 5 the RED follow bit, 6 and 7 the dissector's
    // complaints.
    const auto rows =
        Dissect(sockets_->writes, {"rtp.seq", "rtp.p_type", "rtp.ext.rfc5285.id", "rtp.ext.rfc5285.len",
                                   "rtp.ext.rfc5285.data", "rtp.follow", "_ws.malformed", "_ws.expert.severity"});
    ASSERT_EQ(rows.size(), packets.size());
    size_t fecPackets = 0;
    for (size_t index = 0; index < rows.size(); ++index) {
        const auto& fields = rows[index];
        SCOPED_TRACE(boost::algorithm::join(fields, "|"));
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(fields[0], std::to_string(packets[index].sequenceNumber));
        // The RTP header's payload type, then the final block's (F bit clear).
        EXPECT_EQ(fields[1], "116," + std::to_string(packets[index].blockPayloadType));
        // The follow bit is 0, so tshark too sees a single final block in each packet.
        EXPECT_EQ(fields[5], "0");
        std::vector<std::string> ids;
        boost::algorithm::split(ids, fields[2], boost::is_any_of(","));
        std::vector<std::string> lengths;
        boost::algorithm::split(lengths, fields[3], boost::is_any_of(","));
        // The ids and lengths are paired by position below. For a packet without elements both
        // fields are empty, and splitting gives one empty string each, so the sizes still agree.
        ASSERT_EQ(ids.size(), lengths.size());
        std::map<std::string, std::string> lengthById;
        for (size_t element = 0; element < ids.size(); ++element) {
            lengthById[ids[element]] = lengths[element];
        }
        // FEC packets are counted but not asked for the negotiated elements, which are expected on
        // the media packets.
        if (packets[index].blockPayloadType == 117) {
            ++fecPackets;
        } else {
            EXPECT_EQ(lengthById["11"], "8") << "ori-seq";
            EXPECT_EQ(lengthById["12"], "3") << "abs-send-time";
            EXPECT_EQ(lengthById["4"], "1") << "ext-marker";
        }
        EXPECT_EQ(fields[6], "") << "nothing malformed";
        EXPECT_EQ(fields[7], "");
    }
    EXPECT_GT(fecPackets, 0u);
}

// Sets environment variables for the life of the object and restores what was there.
class ScopedEnvironment {
public:
    // Takes pairs of name and value, where no value means that the variable is to be unset for the
    // time being. This lets a test shield itself from what the host has set.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name);
            // The old value is copied into a string before the variable changes, as the pointer
            // from getenv may no longer be valid afterwards. A variable that did not exist is
            // stored as having no value.
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ~ScopedEnvironment() {
        // A variable that was absent before is removed again and not set to an empty string, which
        // a reader could tell apart.
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    // Owns copies of the names as well as of the values, so the destructor does not depend on the
    // caller's strings.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

constexpr const char* kIntervalOverride = "TAVRIN_FORCED_EMISSION_INTERVAL_OVERRIDE";
constexpr const char* kCountOverride = "TAVRIN_FORCED_EMISSION_COUNT_OVERRIDE";

// "x-leaky-bucket" on the local section or its session puts a pacing stage before the socket, with
// the settings the environment may override; without the line the environment is not even read.
TEST_F(RtpSendStagesTest, AnXLeakyBucketLinePacesThePacketsWithItsSettingsOrTheirOverrides) {
    struct Row {
        const char* name;
        std::string session;
        std::string media;
        std::optional<std::string> interval;
        std::optional<std::string> count;
        // The pacing timer's interval, or none when no bucket is made.
        std::optional<std::chrono::milliseconds> timer;
        const char* settings;  // as the bucket reports them
        std::vector<std::string> overrideLines;
    };
    using std::chrono::milliseconds;
    // In the first row both variables hold "abc", which would fail the build if it were read, so a
    // successful build shows that it was not. A line without settings still gets a timer of 5 ms,
    // though the bucket reports its interval as N/A. In the overrides row 15 replaces the interval
    // of 20 from the line, while 3 fills in a count the line does not give, which is why the two
    // messages differ.
    const std::vector<Row> rows = {
        {"no line: the variables are not read", "", "", "abc", "abc", std::nullopt, nullptr, {}},
        {"both settings",
         "",
         "a=x-leaky-bucket:20 2\r\n",
         std::nullopt,
         std::nullopt,
         milliseconds(20),
         "forcedEmissionInterval: [20ms], forcedEmissionCount: [2]",
         {}},
        {"no settings",
         "",
         "a=x-leaky-bucket\r\n",
         std::nullopt,
         std::nullopt,
         milliseconds(5),
         "forcedEmissionInterval: [N/A], forcedEmissionCount: [N/A]",
         {}},
        {"only on the session",
         "a=x-leaky-bucket:30\r\n",
         "",
         std::nullopt,
         std::nullopt,
         milliseconds(30),
         "forcedEmissionInterval: [30ms], forcedEmissionCount: [N/A]",
         {}},
        {"the section's line before the session's",
         "a=x-leaky-bucket:30\r\n",
         "a=x-leaky-bucket:10 1\r\n",
         std::nullopt,
         std::nullopt,
         milliseconds(10),
         "forcedEmissionInterval: [10ms], forcedEmissionCount: [1]",
         {}},
        {"overrides replace and fill",
         "",
         "a=x-leaky-bucket:20\r\n",
         "15",
         "3",
         milliseconds(15),
         "forcedEmissionInterval: [15ms], forcedEmissionCount: [3]",
         {"Ignoring default value [20ms]; returning override [15ms] set via "
          "[TAVRIN_FORCED_EMISSION_INTERVAL_OVERRIDE]",
          "Using override [3] set via [TAVRIN_FORCED_EMISSION_COUNT_OVERRIDE]"}},
        {"an override equal to the setting is silent",
         "",
         "a=x-leaky-bucket:20 2\r\n",
         "20",
         "2",
         milliseconds(20),
         "forcedEmissionInterval: [20ms], forcedEmissionCount: [2]",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the pipeline is built and restored at the end of each row, so that no
        // override leaks into the next.
        const ScopedEnvironment environment{{kIntervalOverride, row.interval}, {kCountOverride, row.count}};
        // A new factory for each row, so that the list of created timers holds only those of this
        // row's pipeline.
        timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
        sockets_->writes.clear();
        // In place before the pipeline is created, because the settings and override messages are
        // looked for right after the build.
        const tavrin::test::CapturingLogSink sink;
        const std::string local = "m=video 9 RTP/AVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 H264/90000\r\n";
        const auto section = sdpSupport_.Read(Sdp(row.session + local + row.media));
        ASSERT_NE(section, nullptr);
        sdps_.push_back(section);
        Connect();
        std::shared_ptr<RtpStreamDestinationFactory::Pipeline> pipeline;
        factory_.CreateSocketEndingRtpStreamDestinationPipeline(
            SubscriptionStreamIdentifier(3), parsing::RtpSsrc(kStreamSsrc), parsing::RtpSsrc(kOutgoingSsrc),
            Media(kH264), section->GetSdpMedias().front(), section->GetSdpMedias().front(), timers_, sockets_,
            strategy_, {}, nullptr, plain_, logger_, &pipeline);
        ASSERT_NE(pipeline, nullptr);

        // The timers are inspected straight after the build, before any packet is sent: the pacing
        // timer has to exist by then.
        const auto created = timers_->GetCreatedTimers();
        if (!row.timer) {
            EXPECT_TRUE(created.empty());
            Send(pipeline, Frames(96, 10, 1));
            EXPECT_EQ(sockets_->writes.size(), 10u) << "unpaced packets leave at once";
            continue;
        }
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].first, std::chrono::microseconds(*row.timer));
        EXPECT_TRUE(sink.Contains(row.settings)) << row.settings;
        for (const std::string& line : row.overrideLines) {
            EXPECT_TRUE(sink.Contains(line)) << line;
        }
        bool anyOverrideLine = false;
        for (const auto& line : sink.Lines()) {
            // Both kinds of override message contain this text, so the check also catches a
            // message in a row that expects none, such as the one where the override equals the
            // setting.
            anyOverrideLine |= line.message.find("override [") != std::string::npos;
        }
        EXPECT_EQ(anyOverrideLine, !row.overrideLines.empty());

        // A burst of 10 leaves over the bucket's passes, every packet once and in order.
        for (const auto& payload : Frames(96, 10, 1)) {
            // The clock stands still during the burst, unlike in Send, so a packet that leaves
            // here was let out without any time passing.
            pipeline->ApplyFilters(pipeline::PayloadContainer(payload));
        }
        EXPECT_LT(sockets_->writes.size(), 10u) << "a burst is spread out";
        // The limit of 100 passes makes a bucket that stops emitting fail the count below and not
        // hang the test.
        for (int pass = 0; pass < 100 && sockets_->writes.size() < 10; ++pass) {
            // The clock moves before the timers, so that a bucket pass run by the timer sees the
            // full interval as elapsed.
            clock_->Advance(*row.timer);
            timers_->AdvanceBy(*row.timer);
        }
        ASSERT_EQ(sockets_->writes.size(), 10u);
        for (size_t index = 1; index < sockets_->writes.size(); ++index) {
            // The expected number is cast to 16 bits because ten packets cross the wrap: the first
            // is followed by index 9 with a smaller number.
            EXPECT_EQ(WirePacket::Read(sockets_->writes[index], 116).sequenceNumber,
                      static_cast<uint16_t>(WirePacket::Read(sockets_->writes[0], 116).sequenceNumber + index));
        }
    }
}

TEST_F(RtpSendStagesTest, AnOverrideThatIsNotANumberFailsTheBuild) {
    // The count variable is unset on purpose, so that a value on the host cannot be the cause of
    // the exception.
    const ScopedEnvironment environment{{kIntervalOverride, std::string("fast")}, {kCountOverride, std::nullopt}};
    timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    const auto local = Media(
        "m=video 9 RTP/AVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 H264/90000\r\n"
        "a=x-leaky-bucket:20\r\n");
    Connect();
    std::shared_ptr<RtpStreamDestinationFactory::Pipeline> pipeline;
    EXPECT_THROW(factory_.CreateSocketEndingRtpStreamDestinationPipeline(
                     SubscriptionStreamIdentifier(3), parsing::RtpSsrc(kStreamSsrc), parsing::RtpSsrc(kOutgoingSsrc),
                     Media(kH264), local, local, timers_, sockets_, strategy_, {}, nullptr, plain_, logger_, &pipeline),
                 system::TavrinException);
    // The out parameter stays null after the exception, so a caller is not left with a half-built
    // pipeline.
    EXPECT_EQ(pipeline, nullptr);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
