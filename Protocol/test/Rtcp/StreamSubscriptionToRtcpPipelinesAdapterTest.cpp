// The RTCP of a sending leg made from its subscription's events: each sender report and goodbye
// through its SSRC's generator and protected pipeline (libsrtp2 reads the result, though the
// generator numbered its message), TMMBN kept for the next sender report.
#include "Common/Disposable/NullDisposable.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/StreamSubscriptionToRtcpPipelinesAdapter.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>

#include <future>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;

// A 16-byte key followed by a 14-byte salt, the sizes AES-128 counter mode takes in SRTP. The
// retriever hands it to the pipelines and the libsrtp sessions get the same bytes, so both ends
// derive matching session keys.
const std::vector<uint8_t> kKeyAndSalt = FromHex("e1f97a0d3e018be0d64fa32c06de4139 0ec675ad498afeebb6960b3aabe6");
// The repeated byte makes each SSRC easy to spot in the packets' hex; Print shows it in decimal,
// 168430090 for 0x0a0a0a0a.
constexpr uint32_t kA = 0x0a0a0a0a;
constexpr uint32_t kB = 0x0b0b0b0b;

// Keeps the listeners the adapter registers, so that a test raises an event by calling the stored
// member as a function. One listener is held per event: a second registration replaces the first.
class FakeDestinationSubscription final : public IRtcpDestinationSubscription {
public:
    // The delegate type depends on T, hence the typename; T is the event's argument, which the
    // listener takes by const reference.
    template <typename T>
    using Listener = typename event::EventHandler<const T&>::InternalDelegateType;

    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>>& listener) override {
        senderReports = listener;
        // Disposing of this registration does not clear the stored listener, so an event raised
        // after the adapter had let go would still call into it.
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const Listener<std::shared_ptr<parsing::RtcpGoodbyePacket>>& listener) override {
        byes = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    // The listener is dropped and no registration is returned: a test cannot raise receiver
    // reports through this fake, nor the bit rate requests below.
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(const Listener<ReceiverReport>&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const Listener<TemporaryMaximumMediaStreamBitRateRequest>&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const Listener<TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) override {
        notifications = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(4); }

    Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>> senderReports;
    Listener<std::shared_ptr<parsing::RtcpGoodbyePacket>> byes;
    Listener<TavrinTemporaryMaximumMediaStreamBitRateNotification> notifications;
};

// Sends what it is given as the whole compound, numbered as a generator numbers its messages.
class FakeGenerator final : public IRtcpMessageGenerator {
public:
    // The message's sender is the report's own SSRC, so the report goes out under the SSRC it was
    // parsed with.
    bool TryGenerateSenderReportMessage(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) override {
        *message = Numbered(senderReport, senderReport->GetSenderSsrc());
        return true;
    }
    // The first SSRC listed becomes the sender, so a goodbye of A and B goes out as A's. The list
    // must not be empty, since front() is called without a check.
    bool TryGenerateGoodbye(const std::shared_ptr<parsing::RtcpGoodbyePacket>& goodbye,
                            std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) override {
        *message = Numbered(goodbye, {goodbye->GetMediaSsrcs().front().GetValue()});
        return true;
    }
    // Counts the call and drops the notification: the tests see that it reached this generator,
    // not what it said.
    void GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {
        ++queued;
    }
    int queued = 0;

private:
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> Numbered(const std::shared_ptr<parsing::IRtcpPacket>& packet,
                                                                    const parsing::RtcpSenderSsrc& sender) {
        // Each message gets the same index word, so A's sender report and A's goodbye both arrive
        // at the pipeline numbered 5. The test reads them with one libsrtp session, whose replay
        // check would refuse a repeated index; it therefore passes only if the pipeline numbers
        // what it sends itself.
        auto index = std::make_shared<parsing::RtcpIndex>();
        index->word = 5;
        return parsing::RtcpDecryptedCompoundMessageBuilder()
            .WithSenderSsrc(sender)
            .AddPacket(packet)
            .WithIndex(index)
            .Build();
    }
};

class StreamSubscriptionToRtcpPipelinesAdapterTest : public ::testing::Test {
protected:
    StreamSubscriptionToRtcpPipelinesAdapterTest() {
        // The pipelines protect what they send, so the key goes under Local, the side whose key
        // encrypts outgoing traffic.
        retriever->candidates[protocol::crypto::CryptoType::Local] = {
            {protocol::crypto::kSrtpAes128CmSha1_80, protocol::test::MakeCryptoKey(kKeyAndSalt), boost::none}};
        StreamSubscriptionToRtcpPipelinesAdapter::Pipelines pipelines;
        // Each SSRC gets its own pipeline, while both end in the same collecting filter and post
        // to the same dispatcher. That puts what A and B send into one list, in the order it was
        // sent.
        for (const uint32_t ssrc : {kA, kB}) {
            std::shared_ptr<RtcpDestinationFactory::Pipeline> pipeline;
            std::unique_ptr<disposable::IDisposable> registration;
            EXPECT_TRUE(factory.TryCreateRtcpDestinationPipeline(
                RtcpDestinationFactory::DestinationPipelineType::kSubscription, rtp::parsing::RtpSsrc(ssrc),
                std::make_shared<test::FakeStatisticsHandlerFactory>(), retriever,
                std::make_shared<test::PostingFilter>(dispatcher), {}, {end}, logger, &pipeline, &registration));
            pipelines[rtp::parsing::RtpSsrc(ssrc)] = pipeline;
            // Kept as long as the fixture, so that neither pipeline's registration is disposed of
            // while a test still sends through it.
            registrations.push_back(std::move(registration));
        }
        // Comes last because it needs the finished pipelines. The generators are keyed by the same
        // two SSRCs as the pipelines, and by the time this returns the subscription must hold the
        // listeners the tests call.
        adapter = StreamSubscriptionToRtcpPipelinesAdapter::CreateStreamSubscriptionToRtcpPipelinesAdapter(
            subscription, pipelines, toPayload,
            {{rtp::parsing::RtpSsrc(kA), generatorA}, {rtp::parsing::RtpSsrc(kB), generatorB}}, dispatcher);
    }
    ~StreamSubscriptionToRtcpPipelinesAdapterTest() override {
        // Work still queued may use the adapter, the pipelines and the end filter. It runs out
        // here, because the members are destroyed only after this body.
        Flush();
        dispatcher.reset();
    }
    // Waits for queued work and for what that work itself posts. A task ahead of the first marker
    // may post another behind it, and the second marker is queued after that one. Work posted two
    // steps deep would need a third round. Call it from the test's thread: on the dispatcher's own
    // thread the wait would block the task it waits for.
    void Flush() {
        for (int round = 0; round < 2; ++round) {
            std::promise<void> done;
            dispatcher->Post([&] { done.set_value(); }, "test");
            done.get_future().wait();
        }
    }
    // Parses the hex as a whole compound and takes one packet out of it. An index past the last
    // packet throws; a packet of another type gives a null pointer.
    template <typename T>
    std::shared_ptr<T> Packet(const std::string& hex, size_t index = 0) {
        return std::dynamic_pointer_cast<T>(test::MessageOf(readers, hex)->GetPackets().at(index));
    }

    // Declared first and so destroyed last: the dispatcher below comes from its factory. The
    // members that follow are initialized in the order they stand, and each uses ones above it, as
    // the readers use the buffer factory and the pipeline factory uses the readers, the converter
    // and the clock.
    tavrin::test::ThreadingTestServices services;
    std::shared_ptr<threading::IDispatcher> dispatcher =
        services.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            256, "RtcpSubscription", threading::ProducerConsumerOverflowPolicy::Fail, true);
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("SubscriptionAdapterTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    // The pipeline factory and the adapter share this converter, so messages entering the
    // pipelines are written in the one form their converter back reads.
    std::shared_ptr<RtcpMessageToPipelinePayloadConverter> toPayload =
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock);
    RtcpDestinationFactory factory{
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        toPayload,
        bufferFactory,
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory),
        readers.GetIndexWriter(),
        clock,
        logger};
    std::shared_ptr<protocol::test::FakeDtlsContextRetriever> retriever =
        std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    std::shared_ptr<test::CollectingFilter> end = std::make_shared<test::CollectingFilter>();
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    std::shared_ptr<FakeDestinationSubscription> subscription = std::make_shared<FakeDestinationSubscription>();
    std::shared_ptr<FakeGenerator> generatorA = std::make_shared<FakeGenerator>();
    std::shared_ptr<FakeGenerator> generatorB = std::make_shared<FakeGenerator>();
    std::shared_ptr<StreamSubscriptionToRtcpPipelinesAdapter> adapter;
};

// Four kinds of event are traced to the wire: two sender reports, a goodbye and a notification
// with a generator, then a notification without one. Only the first three become packets, since a
// notification waits in its generator.
TEST_F(StreamSubscriptionToRtcpPipelinesAdapterTest, SenderReportsAndGoodbyesLeaveProtectedThroughTheirSsrcsPipeline) {
    // Seven 32-bit words, given as 6 in the length field, which counts one less. The two reports
    // differ in nothing but the SSRC, so a report sent through the wrong pipeline shows up as a
    // wrong SSRC.
    const std::string senderReportA = "80c80006 0a0a0a0a e020a2a9 52a53fc0 00015f90 00000046 0000121d";
    const std::string senderReportB = "80c80006 0b0b0b0b e020a2a9 52a53fc0 00015f90 00000046 0000121d";
    subscription->senderReports(Packet<parsing::RtcpSenderReportPacket>(senderReportA));
    subscription->senderReports(Packet<parsing::RtcpSenderReportPacket>(senderReportB));
    TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.MediaSsrc = kB;
    subscription->notifications(notification);
    // Lets the events above finish before the assertions are counted, so that the counts below
    // belong to the goodbye and the unknown SSRC alone.
    Flush();
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // A receiver report opens the compound, so the goodbye is the packet at index 1. It names
        // two SSRCs, which raises a debug assertion, yet it is still sent.
        subscription->byes(Packet<parsing::RtcpGoodbyePacket>("80c90001 0a0a0a0a 82cb0002 0a0a0a0a 0b0b0b0b", 1));
        Flush();
        EXPECT_EQ(expected.Count(), 1u) << "a goodbye of two SSRCs";
        notification.MediaSsrc = 0x0c0c0c0c;
        subscription->notifications(notification);
        Flush();
        // The count runs on within the scope: one from the goodbye and one from this notification.
        EXPECT_EQ(expected.Count(), 2u) << "no generator for the SSRC";
    }
    EXPECT_EQ(generatorB->queued, 1) << "kept for the next sender report";
    const auto sent = end->WaitFor(3);
    ASSERT_EQ(sent.size(), 3u);
    // In sending order. The goodbye stands under A because its first SSRC picks the generator and
    // the pipeline, though B is named in it too.
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {kA, senderReportA}, {kB, senderReportB}, {kA, "82cb0002 0a0a0a0a 0b0b0b0b"}};
    // One session per SSRC, each bound to its own. The A session reads packets 0 and 2, so its
    // replay state carries over from the report to the goodbye.
    protocol::test::LibsrtpSession libsrtpA(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Inbound, kA);
    protocol::test::LibsrtpSession libsrtpB(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Inbound, kB);
    for (size_t index = 0; index < sent.size(); ++index) {
        auto bytes = BytesOf(sent[index]->GetBuffer2());
        auto& libsrtp = expected[index].first == kA ? libsrtpA : libsrtpB;
        // Decrypts in place and takes off the SRTCP index and tag, so what is left can be compared
        // with the plain packet. A failure stops the test, as the bytes would then mean nothing.
        ASSERT_EQ(libsrtp.UnprotectRtcp(&bytes), srtp_err_status_ok) << index;
        EXPECT_EQ(ToHex(bytes), ToHex(FromHex(expected[index].second)));
    }
    std::ostringstream printed;
    adapter->Print(&printed);
    EXPECT_EQ(printed.str(), "StreamSubscriptionToRtcpPipelinesAdapter[MediaSsrcs=168430090, 185273099]");
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
