// The receive path of a connection: datagrams are dropped until a registered stream has an SSRC and
// the connection's statistics key lookup (and, for sent streams, NTP converters) are given, then one
// pipeline made from the streams then registered feeds their sources; an early datagram leaves
// nothing behind, and a stream's SSRCs end with its registration.
#include "Common/Network/Endpoint.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/System/InputDropCounter.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Common/Time/NtpTimeStampConverterFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtcp/RtcpMessageHandler.h"
#include "Rtcp/RtcpMessageHandlerFactory.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <iostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using tavrin::crypto::test::FromHex;
using View = memory::Buffer2View<const uint8_t*>;

// Shows when the handler builds its pipeline: a retriever is requested with the media sections of
// the streams registered by then, and the number of sections is noted. An empty record therefore
// means that no pipeline was made.
class FakeRetrieverFactory final : public IRtcpDtlsContextRetrieverFactory {
public:
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::vector<std::shared_ptr<sdp::SdpMedia>>& media) const override {
        sections.push_back(media.size());
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        // With the retriever disabled, the plain datagrams of these tests reach the sources
        // without any keys.
        retriever->enabled = false;
        return retriever;
    }
    // One entry for each retriever made, holding its section count: {2} is one retriever over two
    // sections, while {1, 1} would be two retrievers. It is mutable because the interface method
    // is const.
    mutable std::vector<size_t> sections;
};

// Holds the handler's listener so that a test can announce by hand that a stream has received its
// first packet from an SSRC. It returns no registration, so the listener can still be called after
// the stream has gone, which one test uses.
class FakeNotifier final : public IFirstValidPacketNotifier {
public:
    std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(Listener&& registered) override {
        listener = std::move(registered);
        return nullptr;
    }
    Listener listener;
};

// Serves the handlers made by RtcpMessageHandlerFactory, where a retriever is requested with the
// DTLS context manager and one media section. It records the manager so that a test can compare it
// with the one passed to the factory, and its disabled retrievers let plain datagrams in.
class FactoryRetrievers final : public IDtlsContextRetrieverFactory {
public:
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& manager,
        const std::shared_ptr<sdp::SdpMedia>&) const override {
        managers.push_back(manager);
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        return retriever;
    }
    mutable std::vector<std::shared_ptr<const dtls::IDtlsContextManager>> managers;
};
// Retrievers of a protected connection: the peer's key is the one candidate.
class RtcpMessageHandlerKeyedRetrievers final : public IDtlsContextRetrieverFactory {
public:
    explicit RtcpMessageHandlerKeyedRetrievers(const std::vector<uint8_t>& keyAndSalt) : keyAndSalt_(keyAndSalt) {}
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>&, const std::shared_ptr<sdp::SdpMedia>&) const override {
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        // The key is filed under Remote because received datagrams are protected with the peer's
        // key. No local candidate is given, as these tests have nothing to protect on the sending
        // side.
        retriever->candidates[protocol::crypto::CryptoType::Remote] = {
            {protocol::crypto::kSrtpAes128CmSha1_80, protocol::test::MakeCryptoKey(keyAndSalt_), boost::none}};
        return retriever;
    }

private:
    const std::vector<uint8_t> keyAndSalt_;
};

// The bytes the process holds on its heap: the sanitizer's allocator counts them where it replaces
// malloc's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
size_t RtcpMessageHandlerHeapBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // The fields of mallinfo2 are size_t, while those of the older mallinfo are int and wrap on a
    // large heap. The figure covers more than the handler, so its user compares two readings with
    // some slack between them.
    return mallinfo2().uordblks;
#endif
}

// The RTP side's counterpart of FakeNotifier, with a delegate that takes more than the stream and
// the SSRC. Delegates are gathered in a vector so that a test can check that the factory's handler
// registered exactly one before calling it.
class FakeRtpNotifier final : public rtp::IFirstValidPacketNotifier {
public:
    std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(const InternalDelegateType& delegate) override {
        delegates.push_back(delegate);
        return nullptr;
    }
    std::vector<InternalDelegateType> delegates;
};
class RtcpMessageHandlerTest : public ::testing::Test {
protected:
    // Sends one datagram, in a single fragment, from the fixture's pair to whatever handler holds
    // at the time, so tests that put a factory-made handler there use it unchanged. The buffer
    // ends with the call, after the handler has worked on the view.
    void Receive(const std::string& hex) {
        const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({FromHex(hex)});
        handler->HandleMessage(View(buffer), pair);
    }
    // Gives the handler the fixture's key lookup, an empty converter collection and no tool
    // versions. This is enough for a pipeline even with sent streams, since the collection has to
    // exist but need not hold a converter for their SSRCs.
    void Initialize() {
        handler->Initialize(keyLookup, std::make_shared<NtpTimeStampConverterCollection>(),
                            std::make_shared<sdp::SdpToolVersionHelper>(sdp::SdpAccessHelper::ToolVersions{}));
    }
    // Builds another audio section on each call and keeps it in media. Payload type 0 is mapped to
    // PCMU at 8000 Hz, the rate at which 80 jitter units make 80 / 8000 s = 10 ms in the
    // round-trip test.
    std::shared_ptr<sdp::SdpMedia> Media() {
        auto builder = objects.mediaBuilderFactory->CreateSdpMediaBuilder();
        builder->WithIndexInParentSdp(0)
            .WithMediaLineValue(sdp::test::SdpTestLines::Media("audio", 9, "RTP/AVPF", {0}))
            .AddLineValue(sdp::test::SdpTestLines::RtpMap(0, "PCMU", 8000));
        media.push_back(builder->BuildSdpMedia());
        return media.back();
    }

    sdp::test::SdpTestObjects objects;
    std::vector<std::shared_ptr<sdp::SdpMedia>> media;
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("HandlerTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    // The converters and the sources share this clock, as do the statistics in the factory tests,
    // so one Advance moves the time for them together.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<PipelinePayloadToRtcpMessageConverter> toMessage =
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader());
    // The real source factory, used by the fixture's handler and by the factory tests alike. What
    // reaches the call log has therefore passed through real parsing and, in the keyed test, real
    // SRTCP authentication.
    std::shared_ptr<RtcpSourceFactory> sources = std::make_shared<RtcpSourceFactory>(
        bufferFactory, std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger), toMessage,
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory), readers.GetEncryptedMessageReader(),
        readers.GetIndexWriter(), clock, logger);
    std::shared_ptr<FakeRetrieverFactory> retrieverFactory = std::make_shared<FakeRetrieverFactory>();
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<test::FakeStatisticsHandlerFactory> statistics =
        std::make_shared<test::FakeStatisticsHandlerFactory>();
    // The default handler, built around the fakes above. Its initializer uses the readers, clock,
    // sources, notifier and statistics, so they have to stay declared before it. The factory tests
    // put their own handler in its place.
    std::shared_ptr<RtcpMessageHandler> handler = RtcpMessageHandler::CreateRtcpMessageHandler(
        std::make_shared<RtcpBufferToPipelinePayloadConverter>(
            readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
            std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
            bufferFactory),
        retrieverFactory, sources, notifier, std::make_shared<const disposable::DisposableFactory>(), statistics,
        nullptr, nullptr, logger);
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair =
        std::make_shared<network::SenderReceiverSocketAddressPair>(
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 6000)),
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000)));
    // One log for the fake streams of a test, with each line starting with the stream's name.
    // Sharing it lets a test compare the order of deliveries across streams as well as their
    // content.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    // Starts empty and is handed over by pointer, so a test can add SSRCs to it before Initialize
    // and can check that the statistics were given this very object.
    std::shared_ptr<rtp::RtpStatisticsKeyLookup> keyLookup = std::make_shared<rtp::RtpStatisticsKeyLookup>();
};

// A sender report of type 200 with length field 6, so (6 + 1) * 4 = 28 bytes. The sender's SSRC
// 0x11223344 is 287454020 in the logged text. The next two words are its NTP time, followed by RTP
// time 90000, 70 packets and 4637 bytes.
const std::string kSenderReport = "80c80006 11223344 e020a2a9 52a53fc0 00015f90 00000046 0000121d";
// A compound of an empty receiver report (8 bytes) and a picture-loss indication (type 206, format
// 1, 12 bytes). It comes from SSRC 0x11223344 and concerns media SSRC 0x55667788, which is
// 1432778632 in the log.
const std::string kPli = "80c90001 11223344 81ce0002 11223344 55667788";

TEST_F(RtcpMessageHandlerTest, ADatagramBeforeTheStreamsLeavesNothingBehind) {
    // Initialized from the start, so the lack of a stream with an SSRC is the reason left for
    // dropping the first two datagrams.
    Initialize();
    Receive(kSenderReport);
    EXPECT_TRUE(retrieverFactory->sections.empty()) << "no retriever kept from no media";
    const auto origin = std::make_shared<test::FakeSourceOrigin>("O", calls, 1);
    std::unique_ptr<disposable::IDisposable> originRegistration;
    // A received stream is registered without SSRCs, because they become known through the
    // notifier. Until then the origin alone does not lead to a pipeline, as the next datagram
    // shows.
    ASSERT_TRUE(handler->TryAddIStream(origin, Media(), &originRegistration));
    Receive(kSenderReport);
    EXPECT_TRUE(retrieverFactory->sections.empty()) << "the origin has no SSRC yet";
    // Ties the sender's SSRC to stream 1, the identifier the origin was made with. From here on a
    // datagram could build the pipeline, so the subscription is added before the next one arrives.
    notifier->listener(rtp::StreamIdentifier(1), rtp::parsing::RtpSsrc(0x11223344));
    const auto subscription = std::make_shared<test::FakeSourceSubscription>("S", calls, 7, 2);
    std::unique_ptr<disposable::IDisposable> subscriptionRegistration;
    // A sent stream brings its SSRCs with it. The same one is listed twice here: the registration
    // still succeeds, and a single request later reaches the subscription once.
    ASSERT_TRUE(handler->TryAddIStream({rtp::parsing::RtpSsrc(0x55667788), rtp::parsing::RtpSsrc(0x55667788)},
                                       subscription, Media(), &subscriptionRegistration));
    // This datagram builds the pipeline and is itself delivered through it. The one after it finds
    // the pipeline ready, so no second retriever is requested.
    Receive(kSenderReport);
    Receive(kPli);
    EXPECT_EQ(retrieverFactory->sections, std::vector<size_t>{2}) << "made once, from both streams";
    // The sender report goes to the origin by the SSRC of its sender, the picture-loss request to
    // the subscription by the media SSRC it names. The empty receiver report in front of the
    // request adds no line.
    EXPECT_EQ(*calls, (std::vector<std::string>{"O SR 287454020",
                                                "S KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=1432778632]"}));
    EXPECT_EQ(statistics->types, std::vector<rtp::StatisticsType>{rtp::StatisticsType::Incoming});
    // The count is two for the two datagrams delivered, although the second holds two RTCP
    // packets. The two dropped earlier are not in it.
    EXPECT_EQ(statistics->handlers[0]->messages, 2);
}

TEST_F(RtcpMessageHandlerTest, AStreamsSsrcsEndWithItsRegistration) {
    Initialize();
    const auto origin = std::make_shared<test::FakeSourceOrigin>("O", calls, 1);
    std::unique_ptr<disposable::IDisposable> originRegistration;
    ASSERT_TRUE(handler->TryAddIStream(origin, Media(), &originRegistration));
    notifier->listener(rtp::StreamIdentifier(1), rtp::parsing::RtpSsrc(0x11223344));
    // A repeated announcement of the same SSRC must not create a second set of statistics or hang
    // another disposable on the origin. The two checks below would then see two entries instead of
    // one.
    notifier->listener(rtp::StreamIdentifier(1), rtp::parsing::RtpSsrc(0x11223344));
    EXPECT_EQ(statistics->incomingSsrcs, std::vector<uint32_t>{0x11223344}) << "statistics once per SSRC";
    EXPECT_EQ(origin->disposables.size(), 1u) << "they end with the origin";
    {
        // Registering a stream that is already there is refused: the call gives false, the output
        // pointer stays null and one debug assertion is raised. The first registration is
        // unaffected, as the sender report below is still delivered.
        tavrin::test::ExpectedDebugAssertions expected;
        std::unique_ptr<disposable::IDisposable> twice;
        EXPECT_FALSE(handler->TryAddIStream(origin, Media(), &twice));
        EXPECT_EQ(twice, nullptr);
        EXPECT_EQ(expected.Count(), 1u);
    }
    Receive(kSenderReport);
    // The pipeline already exists when the registration ends, so the removal has to take effect in
    // it as well and not just in the list for a later pipeline. The same report is sent before and
    // after to show the difference.
    originRegistration.reset();
    Receive(kSenderReport);
    EXPECT_EQ(*calls, std::vector<std::string>{"O SR 287454020"}) << "nothing after the stream went";
    tavrin::test::ExpectedDebugAssertions expected;
    // The fake notifier still holds the listener, so an announcement can arrive for a stream that
    // has gone. The identifier is no longer found, and this is reported by one debug assertion.
    notifier->listener(rtp::StreamIdentifier(1), rtp::parsing::RtpSsrc(0x11223344));
    EXPECT_EQ(expected.Count(), 1u) << "Unable to find stream id";
}

// Until Initialize gives the key lookup (and, with sent streams, the NTP converters) every datagram
// is dropped; the next one after it builds the pipeline, counting under the given lookup.
TEST_F(RtcpMessageHandlerTest, NoPipelineBeforeTheConnectionsLookupAndConverters) {
    const auto origin = std::make_shared<test::FakeSourceOrigin>("O", calls, 1);
    std::unique_ptr<disposable::IDisposable> originRegistration;
    ASSERT_TRUE(handler->TryAddIStream(origin, Media(), &originRegistration));
    notifier->listener(rtp::StreamIdentifier(1), rtp::parsing::RtpSsrc(0x11223344));
    const auto subscription = std::make_shared<test::FakeSourceSubscription>("S", calls, 7, 2);
    std::unique_ptr<disposable::IDisposable> subscriptionRegistration;
    ASSERT_TRUE(
        handler->TryAddIStream({rtp::parsing::RtpSsrc(0x55667788)}, subscription, Media(), &subscriptionRegistration));
    // Both streams have their SSRCs by now, so the lookup and converters not yet given by
    // Initialize are what hold this datagram back.
    Receive(kSenderReport);
    // The lookup alone would do for received streams. With a subscription registered the
    // converters are needed too, so the next datagram is dropped as well.
    handler->Initialize(keyLookup, nullptr, nullptr);
    Receive(kSenderReport);
    EXPECT_TRUE(calls->empty()) << "a sent stream without NTP converters";
    // The statistics factory was not asked for anything, which shows that the drop comes before
    // any part of the pipeline is made.
    EXPECT_TRUE(statistics->keyLookups.empty());
    // A second Initialize supplies what the first left out, and the datagrams dropped before are
    // not replayed: the log then holds one report, not three.
    Initialize();
    Receive(kSenderReport);
    EXPECT_EQ(*calls, std::vector<std::string>{"O SR 287454020"});
    ASSERT_EQ(statistics->keyLookups.size(), 1u);
    EXPECT_EQ(statistics->keyLookups[0], keyLookup);
    // Taking the lookup and converters away again does not undo the pipeline. The log grows to two
    // lines, one for the report before this call and one for the report after it.
    handler->Initialize(nullptr, nullptr, nullptr);
    Receive(kSenderReport);
    EXPECT_EQ(calls->size(), 2u) << "a pipeline once made stays";
}

// The factory's handler: SSRCs from the RTP side's first valid packets, retrievers over the given
// DTLS context manager, incoming statistics for each announced SSRC, and sender reports recorded
// under the key the connection's lookup gives their SSRC (not the registering stream's identifier).
TEST_F(RtcpMessageHandlerTest, TheFactoryWiresNotifierRetrieversAndStatistics) {
    tavrin::test::ThreadingTestServices services;
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    // Shared by the factory and the test: the test registers holders for sender-report figures in
    // it, and the updaters made by the factory look them up by stream identifier and SSRC.
    const auto manager = std::make_shared<RtcpSenderReportStatisticsUpdater::Manager>();
    const auto retrievers = std::make_shared<FactoryRetrievers>();
    const RtcpMessageHandlerFactory factory(
        std::make_shared<RtcpBufferToPipelinePayloadConverter>(
            readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
            std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
            bufferFactory),
        retrievers, sources,
        std::make_shared<RtcpStatisticsUpdaterFactory>(std::make_shared<statistics::PointFactory>(clock), manager),
        std::make_shared<const disposable::DisposableFactory>());
    const auto dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
    const auto rtpNotifier = std::make_shared<FakeRtpNotifier>();
    // Replaces the fixture's handler, so Initialize and Receive below work on the one made by the
    // factory.
    handler = factory.CreateRtcpMessageHandler(
        dtls, rtpNotifier, std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, ""), logger);
    // Two holders are registered for one SSRC, this one under stream 9 and the other under stream
    // 1. The origin is also stream 1, so the holder that gets filled shows which identifier the
    // updater used.
    const auto holder = std::make_shared<RtcpSenderReportStatistics>();
    ASSERT_TRUE(manager->TryAddSenderReportStatistics(
        rtp::StatisticsType::Incoming,
        rtp::RtpOriginStatisticsLookupKey{rtp::StreamIdentifier(9), rtp::parsing::RtpSsrc(0x11223344)}, holder));
    const auto elsewhere = std::make_shared<RtcpSenderReportStatistics>();
    ASSERT_TRUE(manager->TryAddSenderReportStatistics(
        rtp::StatisticsType::Incoming,
        rtp::RtpOriginStatisticsLookupKey{rtp::StreamIdentifier(1), rtp::parsing::RtpSsrc(0x11223344)}, elsewhere));
    // The connection's lookup assigns the SSRC to stream 9, in deliberate contrast to the origin's
    // identifier. If both were 1, the test could not tell the two sources of the key apart.
    keyLookup->AddSsrc(rtp::parsing::RtpSsrc(0x11223344), rtp::StreamIdentifier(9));
    Initialize();

    const auto origin = std::make_shared<test::FakeSourceOrigin>("O", calls, 1);
    std::unique_ptr<disposable::IDisposable> registration;
    ASSERT_TRUE(handler->TryAddIStream(origin, Media(), &registration));
    ASSERT_EQ(rtpNotifier->delegates.size(), 1u);
    // Plays the RTP side's first valid packet for stream 1. The identifier and the SSRC in the
    // source key are what the RTCP side takes from it, and the remaining arguments are left null
    // or zero.
    rtpNotifier->delegates[0](rtp::StreamIdentifier(1),
                              rtp::RtpMessageHandlerSourceKey(0x11223344u, sdp::SdpMediaValueType::kAudio), nullptr,
                              nullptr, 0, nullptr);
    std::shared_ptr<statistics::ITimeSeries> series;
    // The series exists as soon as the SSRC is announced, before any RTCP has arrived. Its path
    // uses the SSRC in decimal: 0x11223344 is 287454020.
    EXPECT_TRUE(
        registry->TryGetTimeSeries(statistics::TimeSeriesLookupKey("Incoming/287454020", "TargetBitRate"), &series))
        << "the announced SSRC's statistics";
    Receive(kSenderReport);
    EXPECT_EQ(*calls, std::vector<std::string>{"O SR 287454020"});
    ASSERT_EQ(retrievers->managers.size(), 1u);
    EXPECT_EQ(retrievers->managers[0], dtls);
    const auto record = holder->GetSenderReportStatisticsRecord();
    // Checked before the record is read further down. The other holder has to stay empty, because
    // a record under stream 1 would mean that the key came from the registering stream.
    ASSERT_NE(record, nullptr) << "the SSRC is stream 9's in the connection's lookup";
    EXPECT_EQ(elsewhere->GetSenderReportStatisticsRecord(), nullptr);
    // The two NTP words of the sender report, e020a2a9 and 52a53fc0, joined into one 64-bit value
    // with the seconds in the upper half.
    EXPECT_EQ(record->NtpTimestamp, 0xe020a2a952a53fc0u);
}

// The factory's handler gives each sent SSRC a receiver-report calculator over the connection's NTP
// converter of that SSRC: a receiver report answering our sender report carries the round-trip time
// (1.15 s after the report, less a DLSR of 1 s), its jitter read in the units the remote tool implies
// (80 units at 8 kHz, or 80 ms from builds before September 2018). The figures become the latest
// extended statistics of the subscription and SSRC.
TEST_F(RtcpMessageHandlerTest, TheFactorysHandlerWorksOutTheRoundTripTimesOfSentStreams) {
    // A receiver report with one block, (7 + 1) * 4 = 32 bytes. The block is about SSRC
    // 0x55667788: fraction lost 10, 5 packets lost in total, highest sequence number 0x1234 = 4660
    // and jitter 0x50 = 80. The time a2a952a5 is the middle 32 bits of e020a2a9 52a53fc0, and the
    // delay 0x00010000 is 65536 / 65536 = 1 s.
    const std::string receiverReport = "81c90007 11223344 55667788 0a000005 00001234 00000050 a2a952a5 00010000";
    // A null tool means that the remote side named no version. The jitter is the expected text for
    // the same raw value of 80.
    struct Row {
        const char* tool;
        const char* jitter;
    };
    // Each row makes its own statistics, registry, factory and handler, while the clock and the
    // call log carry over from the row before. This is why the NTP time is tied to the clock's
    // present reading and the log is cleared.
    for (const Row& row : {Row{nullptr, "10ms"}, Row{"2018-01-01T00:00:00", "80ms"}}) {
        SCOPED_TRACE(row.jitter);
        const auto subscriptionStatistics = std::make_shared<RtcpSubscriptionStatisticsManager>();
        const rtp::RtpSubscriptionStatisticsLookupKey key{rtp::SubscriptionStreamIdentifier(7),
                                                          rtp::parsing::RtpSsrc(0x55667788)};
        // Creates the entry for subscription 7 and its SSRC before any report arrives. The
        // registration is held to the end of the row, and the figures are read back under the same
        // key.
        const auto statisticsRegistration =
            subscriptionStatistics->CreateIfNotExist(rtp::StatisticsType::Incoming, key);
        tavrin::test::ThreadingTestServices services;
        const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
            services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
            std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                      services.dispatcherFactory));
        // Unlike the other factory tests, this one also passes the subscription statistics manager
        // as the last argument, which is where the figures of the receiver report are to be found
        // afterwards.
        const RtcpMessageHandlerFactory factory(
            std::make_shared<RtcpBufferToPipelinePayloadConverter>(
                readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
                std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(),
                                                                        clock),
                bufferFactory),
            std::make_shared<FactoryRetrievers>(), sources,
            std::make_shared<RtcpStatisticsUpdaterFactory>(
                std::make_shared<statistics::PointFactory>(clock),
                std::make_shared<RtcpSenderReportStatisticsUpdater::Manager>()),
            std::make_shared<const disposable::DisposableFactory>(), subscriptionStatistics);
        handler = factory.CreateRtcpMessageHandler(
            std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory),
            std::make_shared<FakeRtpNotifier>(),
            std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, ""), logger);
        const auto converters = std::make_shared<NtpTimeStampConverterCollection>();
        // Prepares the converter of the sent SSRC as if a sender report had just gone out: the NTP
        // time e020a2a9 52a53fc0 is tied to the clock's present time. The receiver report's
        // a2a952a5 refers back to this moment, which the round-trip time needs as its start.
        converters
            ->AddNtpTimeStampConverterIfNeeded(rtp::parsing::RtpSsrc(0x55667788),
                                               time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter())
            ->AddNtpTimeStamp(0xe020a2a952a53fc0u, clock->GetSteadyClockTimePoint());
        sdp::SdpAccessHelper::ToolVersions tools;
        // For the row without a tool the map stays empty, and jitter is read in clock units: 80 /
        // 8000 s = 10 ms. The build date of the other row lies before the change, so its 80 is
        // taken as milliseconds.
        if (row.tool != nullptr) {
            tools["tavrin"] = row.tool;
        }
        handler->Initialize(keyLookup, converters, std::make_shared<sdp::SdpToolVersionHelper>(tools));
        calls->clear();
        const auto subscription = std::make_shared<test::FakeSourceSubscription>("S", calls, 7, 2);
        std::unique_ptr<disposable::IDisposable> registration;
        ASSERT_TRUE(handler->TryAddIStream({rtp::parsing::RtpSsrc(0x55667788)}, subscription, Media(), &registration));
        // Moves the clock to the arrival of the receiver report. Of the 1.15 s since the sender
        // report the peer held it for 1 s, which leaves 0.15 s, the 150000 us expected below.
        clock->Advance(std::chrono::microseconds(1150000));
        Receive(receiverReport);
        EXPECT_EQ(*calls, std::vector<std::string>{
                              "S ReceiverReport[subscriptionStreamId=7, senderSsrc=287454020, mediaSsrc=1432778632, "
                              "fractionLost=10, cumulativeNumberOfPacketsLost=5, "
                              "extendedHighestSequenceNumberReceived=4660, interarrivalJitter=" +
                              std::string(row.jitter) +
                              ", senderReportCompactNtpTimeStamp=2729005733, delaySinceLastSr=65536, "
                              "roundTripTime=150000us]"});
        std::shared_ptr<RtcpReceiverReportExtendedStatistics> extended;
        ASSERT_TRUE(subscriptionStatistics->TryGetReceiverReportExtendedStatistics(rtp::StatisticsType::Incoming, key,
                                                                                   &extended));
        std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord> record;
        ASSERT_TRUE(extended->TryGetStatisticsRecord(&record));
        EXPECT_EQ(record->roundTripTime, 150000);
        EXPECT_EQ(record->cumulativeNumberOfPacketsLost, 5u);
        // The clock has not moved since the report was received, so its present reading is also
        // the time of arrival stored in the record.
        EXPECT_EQ(record->timeStamp, clock->GetSteadyClockTimePoint());
    }
}

// A flood of plain RTCP from the peer's address while no datagram has authenticated yet: each one is
// refused under its reason and leaves nothing behind, so that the first authentic picture-loss
// request registers its series once, with no debug assertion, and the heap does not grow with the
// flood.
TEST_F(RtcpMessageHandlerTest, PlainRtcpBeforeTheFirstAuthenticDatagramLeavesNothingBehind) {
    // 30 bytes: a 16-byte master key followed by a 14-byte salt. The same bytes go to the
    // retrievers and to the sending session further down, so that session's datagrams can
    // authenticate while the plain ones cannot.
    const std::vector<uint8_t> keyAndSalt = FromHex("e1f97a0d3e018be0d64fa32c06de4139 0ec675ad498afeebb6960b3aabe6");
    tavrin::test::ThreadingTestServices services;
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    const RtcpMessageHandlerFactory factory(
        std::make_shared<RtcpBufferToPipelinePayloadConverter>(
            readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
            std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
            bufferFactory),
        std::make_shared<RtcpMessageHandlerKeyedRetrievers>(keyAndSalt), sources,
        std::make_shared<RtcpStatisticsUpdaterFactory>(std::make_shared<statistics::PointFactory>(clock),
                                                       std::make_shared<RtcpSenderReportStatisticsUpdater::Manager>()),
        std::make_shared<const disposable::DisposableFactory>());
    handler = factory.CreateRtcpMessageHandler(
        std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory),
        std::make_shared<FakeRtpNotifier>(),
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, ""), logger);
    Initialize();
    const auto subscription = std::make_shared<test::FakeSourceSubscription>("S", calls, 7, 2);
    std::unique_ptr<disposable::IDisposable> registration;
    // With a stream registered and its SSRC known, the flood gets as far as authentication.
    // Without it the datagrams would be dropped earlier, and the refusal count would not grow.
    ASSERT_TRUE(handler->TryAddIStream({rtp::parsing::RtpSsrc(0x55667788)}, subscription, Media(), &registration));

    // These datagrams come before the first heap reading, so that memory taken once and kept, such
    // as a counter's entry, is not charged to the flood.
    constexpr size_t kWarmUp = 200;
    // The allowed growth of 64 * 1024 = 65536 bytes is about 13 bytes for each of the 5000
    // datagrams. Even a small block left behind by each one exceeds it, while unrelated
    // allocations still have room.
    constexpr size_t kFlood = 5000;
    // The counter is read through a static function and may already hold refusals from earlier
    // tests in the process, so the check uses the difference from this reading.
    const uint64_t refusedBefore = system::InputDropCounter::CountOf("srtcp-auth-failed");
    for (size_t index = 0; index < kWarmUp; ++index) {
        Receive(index % 2 == 0 ? kPli : kSenderReport);
    }
    const size_t heapBefore = RtcpMessageHandlerHeapBytes();
    for (size_t index = 0; index < kFlood; ++index) {
        // Even turns send the picture-loss request for the registered stream and odd turns the
        // sender report, so both the feedback and the report path are tried with plain input.
        Receive(index % 2 == 0 ? kPli : kSenderReport);
    }
    const size_t heapAfter = RtcpMessageHandlerHeapBytes();
    // Every datagram of both loops has to be refused under this one reason: 200 + 5000 = 5200. A
    // smaller number would mean that some were dropped elsewhere or let in.
    EXPECT_EQ(system::InputDropCounter::CountOf("srtcp-auth-failed") - refusedBefore, kWarmUp + kFlood);
    EXPECT_TRUE(calls->empty()) << "nothing of the flood reached the stream";
    // Each datagram used to leave a set of statistics updaters of about a kilobyte.
    EXPECT_LT(heapAfter, heapBefore + 64 * 1024)
        << "the heap grew by " << (heapAfter - heapBefore) << " bytes over " << kFlood << " plain datagrams";
    // Prints both readings rather than their difference, which is unsigned and would wrap if the
    // heap had shrunk during the flood.
    std::cout << "heap over " << kFlood << " plain datagrams: " << heapBefore << " -> " << heapAfter << " bytes"
              << std::endl;

    // Plays the peer with libsrtp, an implementation independent of the code under test. Its SSRC
    // is the sender SSRC of the picture-loss datagram it is going to protect.
    protocol::test::LibsrtpSession peer(false, keyAndSalt, protocol::test::LibsrtpSession::Direction::Outbound,
                                        0x11223344);
    for (int request = 0; request < 2; ++request) {
        // Protecting the same plain bytes twice gives two different datagrams, because the SRTCP
        // index moves on with each one. The second is therefore not taken for a replay of the
        // first.
        const std::vector<uint8_t> authentic = peer.ProtectRtcp(FromHex(kPli));
        const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({authentic});
        handler->HandleMessage(View(buffer), pair);
        clock->Advance(std::chrono::milliseconds(200));
    }
    // Both authentic requests arrive, so the refused datagrams before them did not keep the stream
    // from receiving. A request lost or delivered twice would change the number of lines.
    EXPECT_EQ(*calls, (std::vector<std::string>{"S KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=1432778632]",
                                                "S KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=1432778632]"}));
    // The series is filed under the media SSRC the request names, 0x55667788 = 1432778632, and not
    // under the sender's. It appears although thousands of refused requests named the same SSRC
    // before.
    std::shared_ptr<statistics::ITimeSeries> series;
    EXPECT_TRUE(registry->TryGetTimeSeries(
        statistics::TimeSeriesLookupKey("Incoming/1432778632", "PictureLossIndication"), &series));
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
