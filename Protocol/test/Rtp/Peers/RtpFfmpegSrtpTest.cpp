// ffmpeg's SRTP muxer as the peer on loopback, keyed as an a=crypto line keys a stream: its datagrams
// enter through the RTP message handler manager behind a stub STUN collection, are authenticated and
// decrypted by the receive pipeline and reach the stream origin as the PCMU frames ffmpeg sent.
#include "../../Rtcp/Peers/LoopbackDatagramSocket.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Network/Endpoint.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpMessageHandler.h"
#include "Rtp/RtpMessageHandlerManager.h"
#include "Rtp/RtpStreamSourceFactory.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using namespace std::chrono_literals;

// Given to ffmpeg on its command line and expected back twice: as the payload identifier of each
// frame and as part of the key of the statistics.
constexpr uint32_t kSsrc = 0x11223344;
// 16 bytes of key and 14 of salt, and the same in base64 as an a=crypto inline key carries them.
const std::vector<uint8_t> kKeyAndSalt = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                          0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                          0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};
// Thirty bytes become 40 base64 characters without padding. ffmpeg and the SDP text use this form
// while the receive side's key candidate uses the binary one, so the two constants have to be
// changed together or authentication fails.
const char* const kInlineKey = "4fl6DT4Bi+DWT6MsBt5BOQ7Gda1Jiv7rtpYLOqvm";

// Stands at the end of the receive pipeline and keeps what is published, in order of arrival, for
// the test to inspect. Nacks and new frames are ignored.
class Origin : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "Origin"; }
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override { payloads.push_back(payload); }
    void PublishNack(const Nack&) override {}
    void PublishNewFrame(const NewFrame&) override {}
    // The same number is used at the end of the test to look up the statistics of this stream.
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(9); }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
};

TEST(RtpFfmpegSrtpTest, FfmpegsSrtpReachesTheOriginDecrypted) {
    // Running the program is the probe: a non-zero exit code skips the test instead of failing it.
    if (tavrin::test::ExternalProcess::Run({"ffmpeg", "-version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("ffmpeg is not installed");
    }
    // Opened before ffmpeg is started, because its port goes into the command line and the
    // datagrams have to queue in it until they are read after the run.
    const rtcp::test::LoopbackDatagramSocket socket;
    // Half a second of a 440 Hz tone, resampled to 8 kHz mono mu-law, which is the PCMU/8000
    // announced in the SDP below. The suite and the key must match the a=crypto line there.
    const auto result = tavrin::test::ExternalProcess::Run({"ffmpeg",
                                                            "-hide_banner",
                                                            "-loglevel",
                                                            "error",
                                                            "-f",
                                                            "lavfi",
                                                            "-i",
                                                            "sine=frequency=440:duration=0.5",
                                                            "-ar",
                                                            "8000",
                                                            "-ac",
                                                            "1",
                                                            "-c:a",
                                                            "pcm_mulaw",
                                                            "-f",
                                                            "rtp",
                                                            "-ssrc",
                                                            std::to_string(kSsrc),
                                                            "-srtp_out_suite",
                                                            "AES_CM_128_HMAC_SHA1_80",
                                                            "-srtp_out_params",
                                                            kInlineKey,
                                                            "srtp://127.0.0.1:" + std::to_string(socket.GetPort())});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::vector<uint8_t>> datagrams;
    // ffmpeg has finished by now, so nothing more is on its way and a wait of zero is enough. An
    // empty datagram marks the end of the queue.
    for (auto datagram = socket.Receive(0ms); !datagram.empty(); datagram = socket.Receive(0ms)) {
        datagrams.push_back(std::move(datagram));
    }
    // Guards against a run that succeeds but sends next to nothing. It also makes index 1, used
    // further down, valid.
    ASSERT_GE(datagrams.size(), 10u);

    // The receive side: the manager behind a STUN collection that knows the pair, no DTLS expected.
    tavrin::test::ThreadingTestServices services;
    const auto logger = std::make_shared<logging::Logger>("RTP", boost::none, false);
    // One clock is shared by the payload converter and the stream source factory, so that both see
    // the same time.
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto connections = std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
    // The same object is registered with the connection and later passed with each datagram. Port
    // 6000 is just one half of the pair: the datagrams are handed over by a call and do not arrive
    // through a socket there.
    const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
        std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 6000)),
        std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), socket.GetPort())));
    ASSERT_TRUE(connections->TryAddConnection(std::make_shared<stun::StunConnection>(
        stun::StunMessageTime(),
        std::make_shared<stun::StunCandidate>(stun::StunCandidateOrigin::kNetwork,
                                              sdp::SdpCandidateAttributeCandidateType::kUnknown,
                                              std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{},
                                              sdp::IceCredentials(), sdp::IceCredentials(), nullptr, 1),
        network::SocketId(network::ProtocolType::kUdp, network::Port(socket.GetPort())), pair,
        stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), services.eventHandlerFactory)));
    const parsing::RtpMessageReaderFactory readers;
    // The test keeps its own reference to the statistics given to the stream source factory, so
    // that the counts can be read after the packets have gone through.
    const auto statistics = std::make_shared<RtpStreamSourceFactory::StatisticsManager>();
    // The list of payload filters is empty, so what the origin receives has not been changed by
    // one of them.
    const auto handler = std::make_shared<RtpMessageHandler>(
        std::make_shared<RtpBufferToPipelinePayloadConverter>(
            std::make_shared<parsing::RtpHeaderReader>(), readers.CreateRtpReader(),
            std::make_shared<RtpMessageToPipelinePayloadConverter>(clock), bufferFactory),
        nullptr,
        std::make_shared<RtpStreamSourceFactory>(
            bufferFactory, std::make_shared<pipeline::PayloadFactory>(), clock,
            std::make_shared<RtpKeychainFactory>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory)),
            statistics, logger),
        bufferFactory, std::make_shared<disposable::DisposableFactory>(), services.eventHandlerFactory,
        std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>{}, logger);
    // The a=crypto key as the remote candidate.
    const auto keys = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    // Filed as the remote side's key because ffmpeg, the sender, encrypted with it. The suite has
    // to be the one on ffmpeg's command line.
    keys->candidates[protocol::crypto::CryptoType::Remote].push_back(
        {protocol::crypto::kSrtpAes128CmSha1_80, tavrin::protocol::test::MakeCryptoKey(kKeyAndSalt), {}});
    handler->SetDtlsContextRetriever(keys);
    const auto dtls = std::make_shared<tavrin::protocol::test::FakeDtlsContextManager>(services.futureFactory);
    // The one handler fills two of the manager's parameters, so both roles end in the same object.
    const auto manager = RtpMessageHandlerManager::CreateRtpMessageHandlerManager(
        connections, dtls, std::make_shared<HandshakeStatus>(), handler, handler, services.eventHandlerFactory, logger);
    // Settles the fake's promise before the first datagram is handed in, so that no DTLS result is
    // pending while media are handled.
    dtls->promise->Resolve({false});

    sdp::test::SdpCodecTestSupport sdpSupport;
    // Payload type 0 and the a=crypto line describe the stream ffmpeg sent. There is no a=ssrc
    // line, so the handler learns the SSRC from the packets alone.
    const auto sdp = sdpSupport.Read(
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/SAVP 0\r\nc=IN IP4 0.0.0.0\r\n"
        "a=rtpmap:0 PCMU/8000\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:" +
        std::string(kInlineKey) + "\r\n");
    ASSERT_NE(sdp, nullptr);
    const auto media = sdp->GetSdpMedias().front();
    const auto origin = std::make_shared<Origin>();
    // The single media section serves for all three descriptions. The result is kept in a variable
    // so that it lives past the loop that hands in the datagrams.
    const auto registration = handler->AddIStream(media, media, media, origin);

    for (auto& datagram : datagrams) {
        // The view passed on is writable, yet the datagram is used again below as the encrypted
        // reference. Handling must therefore leave the bytes in the vector as they were received.
        memory::Buffer2 buffer = tavrin::protocol::test::BufferOf(datagram);
        manager->HandleMessage(memory::Buffer2View<uint8_t*>(buffer, 0, buffer.GetTotalSize()), nullptr, pair);
    }
    // Checked straight after the loop without waiting, so each payload has to be published before
    // its HandleMessage call returns. A packet that failed authentication would leave the count
    // short.
    ASSERT_EQ(origin->payloads.size(), datagrams.size()) << "every packet authenticated";
    // The first number is read from the stream and not assumed. Those after it must rise by one
    // without wrapping: after 65535 the test expects 65536, not 0.
    const uint64_t first = origin->payloads.front()->GetSequenceNumber();
    for (size_t index = 0; index < origin->payloads.size(); ++index) {
        const auto& payload = origin->payloads[index];
        EXPECT_EQ(payload->GetSequenceNumber(), first + index);
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(), kSsrc);
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtp);
        // ffmpeg's PCMU packets carry their samples after a bare fixed header and a 10-byte tag.
        EXPECT_EQ(payload->GetBuffer2().GetTotalSize(), datagrams[index].size() - 12 - 10);
    }
    // A sine wave in mu-law is no constant run: the bytes were decrypted, not passed through.
    const memory::Buffer2& samples = origin->payloads[1]->GetBuffer2();
    std::vector<uint8_t> bytes(samples.GetTotalSize());
    // Copies the view into one vector so that it can be compared with a slice of the datagram.
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(samples), bytes.data(), 0, bytes.size());
    // The same stretch of the packet as the decrypted payload, without header and tag. As the
    // lengths agree, a difference can only come from the content.
    const std::vector<uint8_t> encrypted(datagrams[1].begin() + 12, datagrams[1].end() - 10);
    EXPECT_NE(bytes, encrypted);
    std::shared_ptr<RtpStatistics> counted;
    // The key joins the origin's identifier with the SSRC, so this also shows that the packets
    // were counted for the right stream.
    ASSERT_TRUE(statistics->TryGetStatistics(StatisticsType::Incoming, {StreamIdentifier(9), parsing::RtpSsrc(kSsrc)},
                                             &counted));
    std::shared_ptr<RtpStatisticsRecord> record;
    ASSERT_TRUE(counted->TryGetStatisticsRecord(&record));
    // Received and expected packets both equal the number of datagrams, so the statistics show
    // neither a loss nor a packet counted twice.
    EXPECT_EQ(record->packetCount, datagrams.size());
    EXPECT_EQ(record->expectedPacketCount, datagrams.size());
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
