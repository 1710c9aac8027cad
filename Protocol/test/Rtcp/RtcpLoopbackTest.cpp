// A send pipeline and a receive pipeline over a UDP socket pair on loopback: what one side's send
// pipeline protects, the other side's receive pipeline authenticates, decrypts and hands to its
// handlers, compound by compound; the receive side chooses its key by the first datagram.
#include "Common/System/InputDropCounter.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Rtcp/RtcpSourceRetriever.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/RtcpSourceFactory.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using namespace std::chrono_literals;
using tavrin::crypto::test::FromHex;
using Type = RtcpDestinationFactory::DestinationPipelineType;
using View = memory::Buffer2View<const uint8_t*>;

// Sixteen bytes of master key followed by fourteen bytes of salt. Both sides hold this pair, so it
// is the one that authenticates.
const std::vector<uint8_t> kKeyAndSalt = FromHex("e1f97a0d3e018be0d64fa32c06de4139 0ec675ad498afeebb6960b3aabe6");
// Same salt but another key, so a candidate made from it cannot authenticate what the sender
// protects.
const std::vector<uint8_t> kOtherKeyAndSalt = FromHex("00112233445566778899aabbccddeeff 0ec675ad498afeebb6960b3aabe6");

// A UDP socket on loopback, on a port the kernel picks.
class UdpSocket {
public:
    // Binds with port 0, which makes the kernel choose a free port, and then reads the chosen
    // address back into address_. Without that second step a peer would have no port to send to.
    UdpSocket() : descriptor_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // getsockname reads this as the room available and overwrites it with the size used, so it
        // must be set first.
        socklen_t length = sizeof(address_);
        EXPECT_EQ(getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address_), &length), 0);
    }
    // The object owns the descriptor; copying is disabled because two copies would close it twice.
    ~UdpSocket() { close(descriptor_); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Takes the destination from the other socket's stored address, so neither side needs
    // connecting. A short or failed send shows up as a size mismatch.
    void SendTo(const UdpSocket& other, const std::vector<uint8_t>& datagram) const {
        EXPECT_EQ(sendto(descriptor_, datagram.data(), datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&other.address_), sizeof(other.address_)),
                  static_cast<ssize_t>(datagram.size()));
    }
    // The next datagram, waiting at most 5 s; empty when none came.
    std::vector<uint8_t> Receive() const {
        pollfd ready{descriptor_, POLLIN, 0};
        // poll gives 0 on timeout and -1 on error; both end as an empty result.
        if (poll(&ready, 1, 5000) != 1) {
            return {};
        }
        // Larger than any UDP payload, so recv cannot cut a datagram short.
        std::vector<uint8_t> buffer(65536);
        const ssize_t received = recv(descriptor_, buffer.data(), buffer.size(), 0);
        // A failed recv returns -1, which must become 0 before the cast or the resize would ask
        // for a huge size.
        buffer.resize(received < 0 ? 0 : static_cast<size_t>(received));
        return buffer;
    }

private:
    const int descriptor_;
    sockaddr_in address_{};
};

// The end of the send pipeline: writes every payload to the peer socket.
class SocketWritingFilter final : public RtcpPayloadFilter {
public:
    // Holds references only, so both sockets must outlive the pipeline that contains this filter.
    SocketWritingFilter(const UdpSocket& from, const UdpSocket& to) : from_(from), to_(to) {}
    void Print(std::ostream* stream) const override { *stream << "SocketWritingFilter[]"; }
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override {
        // The payload's buffer may be in fragments; BytesOf joins them so that one payload leaves
        // as one datagram.
        from_.SendTo(to_, tavrin::crypto::test::BytesOf(payload->GetBuffer2()));
        sink(payload);
    }

private:
    const UdpSocket& from_;
    const UdpSocket& to_;
};

// A fixed printable name for the source that the buffer converter asks for with each datagram.
class Printable final : public system::IPrintable {
public:
    void Print(std::ostream* stream) const override { *stream << "loopback"; }
};

// The payload types of every message it sees, one string per message.
class RtcpLoopbackRecordingHandler final : public IRtcpDecryptedCompoundMessageHandler {
public:
    void Print(std::ostream* stream) const override { *stream << "RecordingHandler[]"; }
    // A compound of a receiver report and an SDES becomes "201,202". Returning true leaves the
    // message to whatever follows, so recording does not change the flow.
    bool HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
                           const std::shared_ptr<pipeline::Payload>& /*payload*/) override {
        std::string types;
        for (const auto& packet : message->GetPackets()) {
            types += (types.empty() ? "" : ",") + std::to_string(static_cast<int>(packet->GetPayloadType()));
        }
        seen.push_back(types);
        return true;
    }
    std::vector<std::string> seen;
};

// Holds both ends of the loopback. One clock and one set of readers serve the send and receive
// factories, while each side has its own key retriever. Members are initialized in declaration
// order and many use earlier ones, so their order matters.
class RtcpLoopbackTest : public ::testing::Test {
protected:
    RtcpLoopbackTest() {
        // The sender has a single local candidate, so what it protects with is fixed.
        sendRetriever->candidates[protocol::crypto::CryptoType::Local] = {
            {protocol::crypto::kSrtpAes128CmSha1_80, protocol::test::MakeCryptoKey(kKeyAndSalt), boost::none}};
        // The candidate that cannot match comes first on purpose: a receiver that simply took the
        // first entry, without trying it on the datagram, would fail the tests.
        receiveRetriever->candidates[protocol::crypto::CryptoType::Remote] = {
            {protocol::crypto::kSrtpAes128CmSha1_32, protocol::test::MakeCryptoKey(kOtherKeyAndSalt), boost::none},
            {protocol::crypto::kSrtpAes128CmSha1_80, protocol::test::MakeCryptoKey(kKeyAndSalt), boost::none}};
    }

    // Builds a send pipeline whose socket writer sends from senderSocket to receiverSocket. The
    // registration is kept in the fixture so that it lives beyond this call.
    std::shared_ptr<RtcpDestinationFactory::Pipeline> CreateSendPipeline() {
        std::shared_ptr<RtcpDestinationFactory::Pipeline> pipeline;
        std::unique_ptr<disposable::IDisposable> registration;
        EXPECT_TRUE(destinations.TryCreateRtcpDestinationPipeline(
            Type::kOrigin, std::nullopt, statistics, sendRetriever, std::make_shared<test::PostingFilter>(dispatcher),
            {}, {std::make_shared<SocketWritingFilter>(senderSocket, receiverSocket)}, logger, &pipeline,
            &registration));
        registrations.push_back(std::move(registration));
        return pipeline;
    }

    // The next datagram through the receive side: the pipeline is made from the first one.
    bool Receive() { return Receive({recording}); }
    // Takes one datagram through the receive side. The handlers matter only on the call that
    // creates the pipeline; later calls ignore theirs. False means that no datagram came in time,
    // that no pipeline could be made, or that the datagram could not be converted.
    bool Receive(RtcpSourceFactory::Handlers&& handlers) {
        const auto datagram = receiverSocket.Receive();
        if (datagram.empty()) {
            return false;
        }
        const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({datagram});
        // The datagram that selects the key is not used up by doing so: it continues below and is
        // also the first one through the new pipeline.
        if (receivePipeline == nullptr) {
            std::unique_ptr<disposable::IDisposable> registration;
            if (!sources.TryCreateRtcpSourcePipeline(View(buffer), receiveRetriever, receiveStatistics, logger,
                                                     std::move(handlers), &receivePipeline, &registration)) {
                return false;
            }
            registrations.push_back(std::move(registration));
        }
        std::shared_ptr<pipeline::Payload> payload;
        // A failure here leaves an already created pipeline in place for the next call.
        if (!fromBuffer.TryBuildMessage(View(buffer), receiveRetriever, source, &payload)) {
            return false;
        }
        // The tests look at the results as soon as this returns, so they rely on the handlers
        // having run within the call.
        receivePipeline->ApplyFilters(payload);
        return true;
    }

    tavrin::test::ThreadingTestServices services;
    // Goes to the posting filter of the send pipeline; the receive factory is given no dispatcher.
    std::shared_ptr<threading::IDispatcher> dispatcher =
        services.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            256, "RtcpSend", threading::ProducerConsumerOverflowPolicy::Fail, true);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("RtcpLoopbackTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    // Moves only when a test advances it, and both factories read it, so a single Advance shifts
    // the time limits of both sides together.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<RtcpMessageToPipelinePayloadConverter> toPayload =
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock);
    std::shared_ptr<PipelinePayloadToRtcpMessageConverter> toMessage =
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader());
    std::shared_ptr<test::FakeStatisticsHandlerFactory> statistics =
        std::make_shared<test::FakeStatisticsHandlerFactory>();
    RtcpDestinationFactory destinations{std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
                                        toMessage,
                                        toPayload,
                                        bufferFactory,
                                        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
                                        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
                                        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory),
                                        readers.GetIndexWriter(),
                                        clock,
                                        logger};
    RtcpSourceFactory sources{bufferFactory,
                              std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
                              toMessage,
                              std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
                              std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
                              std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory),
                              readers.GetEncryptedMessageReader(),
                              readers.GetIndexWriter(),
                              clock,
                              logger};
    RtcpBufferToPipelinePayloadConverter fromBuffer{
        readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(), toPayload, bufferFactory};
    std::shared_ptr<const system::IPrintable> source = std::make_shared<Printable>();
    std::shared_ptr<protocol::test::FakeDtlsContextRetriever> sendRetriever =
        std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    std::shared_ptr<protocol::test::FakeDtlsContextRetriever> receiveRetriever =
        std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    // Counts messages on the receive side separately from what the handlers are shown, which lets
    // a test tell the two apart.
    std::shared_ptr<test::CountingStatisticsHandler> receiveStatistics =
        std::make_shared<test::CountingStatisticsHandler>();
    // The handler used when Receive is called without arguments.
    std::shared_ptr<RtcpLoopbackRecordingHandler> recording = std::make_shared<RtcpLoopbackRecordingHandler>();
    UdpSocket senderSocket;
    UdpSocket receiverSocket;
    // Null until a first datagram authenticates; that null is what makes Receive create the
    // pipeline.
    std::shared_ptr<RtcpSourceFactory::Pipeline> receivePipeline;
    // Declared last and therefore destroyed first: the registrations go before the receive
    // pipeline, the sockets and the dispatcher.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

TEST_F(RtcpLoopbackTest, EveryCompoundReachesTheHandlersAndThePeerPicksItsKeyByTheFirstDatagram) {
    const auto pipeline = CreateSendPipeline();
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> compounds = {
        {"80c90001 11223344 81ca0003 11223344 01046162 63640000", "201,202"},
        {"80c90001 11223344 81cd0003 11223344 55667788 00640002", "201,205"},
        {"80c80006 11223344 e020a2a9 52a53fc0 00015f90 00000046 0000121d", "200"},
        {"80c90001 11223344 81ce0002 11223344 55667788", "201,206"},
        {"80c90001 11223344 81cb0001 11223344", "201,203"},
    };
    // clang-format on
    for (const auto& compound : compounds) {
        // All five are sent before any is read, so they wait in the receiving socket's queue and
        // the loop below takes them in the order sent.
        pipeline->ApplyFilters(test::PayloadOf(readers, *toPayload, FromHex(compound.first)));
    }
    for (size_t index = 0; index < compounds.size(); ++index) {
        // Stops at the first failure, since each further missing datagram would cost another wait
        // of 5 s.
        ASSERT_TRUE(Receive()) << index;
    }
    std::vector<std::string> expected;
    for (const auto& compound : compounds) {
        expected.push_back(compound.second);
    }
    // Comparing whole vectors checks order and number as well as content.
    EXPECT_EQ(recording->seen, expected);
    EXPECT_EQ(receiveStatistics->messages, static_cast<int>(compounds.size()));
    // Five datagrams but one verification: the key is settled when the pipeline is made and not
    // chosen again.
    EXPECT_EQ(receiveRetriever->verifications, 1);
    EXPECT_EQ(receiveRetriever->verified[protocol::crypto::CryptoType::Remote].protectionProfile,
              protocol::crypto::kSrtpAes128CmSha1_80)
        << "the second candidate verifies the first datagram";
}

// Follows compounds as far as the calls on stream objects. Sender reports and BYE reach the origin
// registered under the sender's SSRC; feedback and report blocks reach the subscription registered
// under the media SSRC.
TEST_F(RtcpLoopbackTest, CompoundsSentOnOneSideBecomeTheEventsOfTheStreamsOnTheOther) {
    const auto calls = std::make_shared<std::vector<std::string>>();
    const auto origins = std::make_shared<RtcpSourceRetriever<IRtcpSourceOrigin>>();
    // 0x11223344 is 287454020 in decimal, the sender SSRC in the expected strings.
    origins->AddSource(rtp::parsing::RtpSsrc(0x11223344), std::make_shared<test::FakeSourceOrigin>("O", calls));
    const auto subscriptions = std::make_shared<RtcpSourceRetriever<IRtcpSourceSubscription>>();
    // 0x55667788 is 1432778632, the media SSRC in the expected strings; the 7 returns as
    // subscriptionStreamId.
    subscriptions->AddSource(rtp::parsing::RtpSsrc(0x55667788),
                             std::make_shared<test::FakeSourceSubscription>("S", calls, 7));
    const auto pipeline = CreateSendPipeline();
    // clang-format off
    const std::vector<std::pair<std::string, std::vector<std::string>>> compounds = {
        {"80c80006 11223344 e020a2a9 52a53fc0 00015f90 00000046 0000121d 81ca0003 11223344 01046162 63640000",
         {"O SR 287454020"}},
        {"80c90001 11223344 81ce0002 11223344 55667788",
         {"S KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=1432778632]"}},
        {"80c90001 11223344 81cd0003 11223344 55667788 00640002",
         {"S ResendPacketRequest[SenderSsrc=287454020, MediaSsrc=1432778632, PacketIdentifier=100]",
          "S ResendPacketRequest[SenderSsrc=287454020, MediaSsrc=1432778632, PacketIdentifier=102]"}},
        {"81c90007 11223344 55667788 40000003 00010203 00000011 00000000 00000000",
         {"S ReceiverReport[subscriptionStreamId=7, senderSsrc=287454020, mediaSsrc=1432778632, fractionLost=64, "
          "cumulativeNumberOfPacketsLost=3, extendedHighestSequenceNumberReceived=66051, interarrivalJitter=17ms, "
          "senderReportCompactNtpTimeStamp=0, delaySinceLastSr=0, roundTripTime=0us]"}},
        {"80c90001 11223344 81cb0001 11223344", {"O BYE 1"}},
        {"80c90001 11223344 80cf0001 11223344 80cb0000", {}},
    };
    // clang-format on
    for (const auto& compound : compounds) {
        pipeline->ApplyFilters(test::PayloadOf(readers, *toPayload, FromHex(compound.first)));
    }
    // Worked values: the NACK word 00640002 holds packet 0x0064 = 100 and a mask with bit 1 set,
    // which adds 100 + 2 = 102, hence two requests. In the report block, 40 is a loss fraction of
    // 64 and 00010203 a highest sequence number of 66051. The last compound ends in a BYE that
    // names no source, so it calls nothing.
    for (const auto& compound : compounds) {
        // Leaves only the calls of the current compound to compare.
        calls->clear();
        // New handlers are built on each round, but only those of the first enter the pipeline.
        // The origin handler stands before the subscription one, so the "S" events also show that
        // it lets messages through.
        ASSERT_TRUE(Receive({sources.CreateStreamOriginFeedingRtcpSource(origins, logger),
                             sources.CreateStreamSubscriptionFeedingRtcpSource(subscriptions, {}, nullptr, logger)}))
            << compound.first;
        EXPECT_EQ(*calls, compound.second) << compound.first;
    }
}

// Checks that the limit on picture loss indications removes just that packet: the receiver report
// sharing its compound still arrives, and a later indication is accepted again.
TEST_F(RtcpLoopbackTest, APictureLossIndicationTooSoonLeavesTheRestOfItsCompound) {
    const auto pipeline = CreateSendPipeline();
    const std::string pli = "80c90001 11223344 81ce0002 11223344 55667788";
    const std::string rrAndPli =
        "81c90007 11223344 55667788 00000000 00000001 00000000 00000000 00000000"
        " 81ce0002 11223344 55667788";
    // Each compound is received before the clock moves on, so both sides handle it at the same
    // clock time. The assertion leaves only this lambda, not the whole test.
    auto sendAndReceive = [&](const std::string& hex) {
        pipeline->ApplyFilters(test::PayloadOf(readers, *toPayload, FromHex(hex)));
        ASSERT_TRUE(Receive());
    };
    sendAndReceive(pli);
    clock->Advance(100ms);  // past the send side's 30 ms, within the receive side's 150 ms
    sendAndReceive(rrAndPli);
    // Now 150 ms after the first indication and 50 ms after the dropped one. It is accepted, so
    // the limit runs from the last accepted indication and ends at exactly 150 ms; had the dropped
    // one restarted it, this one would be lost too.
    clock->Advance(50ms);
    sendAndReceive(pli);
    // The middle entry is "201" alone: its 206 packet was taken out and the report kept.
    EXPECT_EQ(recording->seen, (std::vector<std::string>{"201,206", "201", "201,206"}));
    EXPECT_EQ(receiveStatistics->messages, 3) << "statistics count the whole compound";
}

TEST_F(RtcpLoopbackTest, ADatagramNoCandidateAuthenticatesMakesNoPipeline) {
    // Removes the matching candidate, leaving only the one with the other key.
    receiveRetriever->candidates[protocol::crypto::CryptoType::Remote].pop_back();
    const auto pipeline = CreateSendPipeline();
    pipeline->ApplyFilters(test::PayloadOf(readers, *toPayload, FromHex("80c90001 11223344")));
    // The counter belongs to the process, not to the fixture, so earlier tests may have raised it;
    // only the difference is compared.
    const uint64_t refusedBefore = system::InputDropCounter::CountOf("srtcp-auth-failed");
    // False would also result from a timeout; the counter check below shows that a datagram did
    // arrive and was refused.
    EXPECT_FALSE(Receive());
    EXPECT_EQ(receivePipeline, nullptr);
    // The retriever is told of a verification only when a candidate succeeds, so it stays at zero.
    EXPECT_EQ(receiveRetriever->verifications, 0);
    EXPECT_EQ(system::InputDropCounter::CountOf("srtcp-auth-failed"), refusedBefore + 1);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
