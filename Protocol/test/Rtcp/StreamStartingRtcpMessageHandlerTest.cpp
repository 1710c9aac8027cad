// The RTCP that the master's application track carries: streams registered under their SDP SSRCs,
// one pipeline built at the end over the kinds of stream present; a stream's SSRCs end with its
// registration and pass to another stream naming them.
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/StreamStartingRtcpMessageHandler.h"
#include "Rtcp/StreamStartingRtcpMessageHandlerFactory.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using tavrin::crypto::test::FromHex;

// Notes how many media sections each retriever was asked for, so a test can see both the number of
// calls and the size of each. The method is const, hence the mutable member.
class FakeRetrieverFactory final : public IRtcpDtlsContextRetrieverFactory {
public:
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::vector<std::shared_ptr<sdp::SdpMedia>>& media) const override {
        sections.push_back(media.size());
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        // With the retriever off, the handler takes the plain RTCP that the tests feed it, with no
        // keys needed.
        retriever->enabled = false;
        return retriever;
    }
    mutable std::vector<size_t> sections;
};

// SR of sender 0x11223344, then a PLI from 0x11223344 for media 0x55667788.
const std::string kSenderReport = "80c80006 11223344 e020a2a9 52a53fc0 00015f90 00000046 0000121d";
// The leading empty receiver report has no blocks and causes no event in the tests. The PLI that
// follows is found by its media SSRC, not by its sender.
const std::string kPli = "80c90001 11223344 81ce0002 11223344 55667788";
// The fakes write SSRCs in decimal: 0x11223344 is 287454020 and 0x55667788 is 1432778632. The
// leading letter is the name the test gave the stream.
const std::string kSrEvent = "O SR 287454020";
const std::string kPliEvent = "S KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=1432778632]";

class StreamStartingRtcpMessageHandlerTest : public ::testing::Test {
protected:
    // The tests read the calls right after this returns, without waiting, so they rely on the
    // handler passing the data on within the call.
    void Receive(const std::string& hex) {
        handler->HandleRtcpData(
            std::make_shared<memory::Buffer2IBufferAdapter>(tavrin::crypto::test::MakeFragmented({FromHex(hex)})));
    }
    // Builds a new section on each call, so two streams added by a test do not share one media
    // object.
    std::shared_ptr<sdp::SdpMedia> Media() {
        auto builder = objects.mediaBuilderFactory->CreateSdpMediaBuilder();
        builder->WithIndexInParentSdp(0).WithMediaLineValue(
            sdp::test::SdpTestLines::Media("audio", 9, "RTP/AVPF", {0}));
        return builder->BuildSdpMedia();
    }
    // The caller must keep the result: the stream's SSRCs last as long as the registration, and a
    // discarded return value would end them at once. The check is an EXPECT because a gtest ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<disposable::IDisposable> AddOrigin(const std::string& name, uint32_t identifier,
                                                       std::vector<sdp::SdpMediaSsrc> ssrcs) {
        std::unique_ptr<disposable::IDisposable> registration;
        EXPECT_TRUE(handler->TryAddIStream(ssrcs, std::make_shared<test::FakeSourceOrigin>(name, calls, identifier),
                                           Media(), &registration));
        return registration;
    }
    // The counterpart for subscriptions. Their identifiers are separate from those of origins, so
    // the same number may be used once in each kind.
    std::unique_ptr<disposable::IDisposable> AddSubscription(const std::string& name, uint32_t identifier,
                                                             std::vector<sdp::SdpMediaSsrc> ssrcs) {
        std::unique_ptr<disposable::IDisposable> registration;
        EXPECT_TRUE(handler->TryAddIStream(
            ssrcs, std::make_shared<test::FakeSourceSubscription>(name, calls, 7, identifier), Media(), &registration));
        return registration;
    }

    sdp::test::SdpTestObjects objects;
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("StartingTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    // One source factory serves every handler that the tests make, including the one that comes
    // from the handler factory in the last test.
    std::shared_ptr<RtcpSourceFactory> sources = std::make_shared<RtcpSourceFactory>(
        bufferFactory, std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory), readers.GetEncryptedMessageReader(),
        readers.GetIndexWriter(), clock, logger);
    std::shared_ptr<FakeRetrieverFactory> retrieverFactory = std::make_shared<FakeRetrieverFactory>();
    std::shared_ptr<test::FakeStatisticsHandlerFactory> statistics =
        std::make_shared<test::FakeStatisticsHandlerFactory>();
    // A default handler that two of the tests replace. Its initialiser uses the readers, clock,
    // retriever factory, sources and statistics, so it has to be declared after them.
    std::shared_ptr<StreamStartingRtcpMessageHandler> handler = std::make_shared<StreamStartingRtcpMessageHandler>(
        std::make_shared<RtcpBufferToPipelinePayloadConverter>(
            readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
            std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
            bufferFactory),
        retrieverFactory, sources, std::make_shared<const disposable::DisposableFactory>(), statistics, nullptr,
        nullptr, logger);
    // One list shared by all the fake streams of a test, so it shows the order of events across
    // streams as well as which stream got each.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
};

// Sends the same two messages to a handler with an origin, with a subscription and with both. The
// sender report goes to origins and the PLI to subscriptions, and a message for a kind that is not
// there causes no event.
TEST_F(StreamStartingRtcpMessageHandlerTest, ThePipelineFeedsTheKindsOfStreamRegistered) {
    struct Case {
        bool origin;
        bool subscription;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases{
        {true, false, {kSrEvent}},
        {false, true, {kPliEvent}},
        {true, true, {kSrEvent, kPliEvent}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.origin) + std::to_string(test.subscription));
        calls->clear();
        // Each case needs a new handler, because registration can be finished only once on each.
        // The call list and the retriever factory are shared between the cases and are cleared
        // instead.
        handler = std::make_shared<StreamStartingRtcpMessageHandler>(
            std::make_shared<RtcpBufferToPipelinePayloadConverter>(
                readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
                std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(),
                                                                        clock),
                bufferFactory),
            retrieverFactory, sources, std::make_shared<const disposable::DisposableFactory>(), statistics, nullptr,
            nullptr, logger);
        retrieverFactory->sections.clear();
        // Declared inside the loop so the registrations last through both messages and end with
        // their case.
        std::unique_ptr<disposable::IDisposable> origin;
        std::unique_ptr<disposable::IDisposable> subscription;
        if (test.origin) {
            origin = AddOrigin("O", 1, {0x11223344});
        }
        if (test.subscription) {
            // The same SSRC is given twice on purpose: the stream is still accepted, and one PLI
            // gives one event, not two.
            subscription = AddSubscription("S", 2, {0x55667788, 0x55667788});
        }
        ASSERT_TRUE(handler->FinishAddingIStreams());
        // One call with one section, even in the third case where two streams each brought their
        // own media.
        EXPECT_EQ(retrieverFactory->sections, std::vector<size_t>{1}) << "the retriever of one stream's media";
        Receive(kSenderReport);
        Receive(kPli);
        EXPECT_EQ(*calls, test.events);
    }
}

// Follows one handler from too early to finished: a failed attempt to finish leaves it open for
// streams, while a successful one cannot be repeated.
TEST_F(StreamStartingRtcpMessageHandlerTest, DataBeforeTheEndOfRegistrationIsDroppedAndFinishingBuildsOnce) {
    std::ostringstream printed;
    handler->Print(&printed);
    EXPECT_EQ(printed.str(), "StreamStartingRtcpMessageHandler[]");
    {
        // Two calls are made too early, the data and the finish, and two debug assertions are
        // counted. The scope ends here, so the second finish further down is not expected to raise
        // one.
        tavrin::test::ExpectedDebugAssertions expected;
        Receive(kSenderReport);
        EXPECT_FALSE(handler->FinishAddingIStreams()) << "There are no source subscriptions nor origins";
        EXPECT_EQ(expected.Count(), 2u);
    }
    EXPECT_TRUE(statistics->types.empty()) << "no statistics without a pipeline";
    const auto origin = AddOrigin("O", 1, {0x11223344});
    // The earlier failure does no lasting harm: once a stream is there the same handler finishes.
    // Calling it again returns false and makes no second statistics handler, as the single
    // Incoming entry shows.
    ASSERT_TRUE(handler->FinishAddingIStreams());
    EXPECT_FALSE(handler->FinishAddingIStreams());
    EXPECT_EQ(statistics->types, std::vector<rtp::StatisticsType>{rtp::StatisticsType::Incoming}) << "made once";
    Receive(kSenderReport);
    // One event for two reports received: the one that came before the pipeline existed was
    // dropped, not kept for later. The statistics handler has seen one message too.
    EXPECT_EQ(*calls, std::vector<std::string>{kSrEvent});
    EXPECT_EQ(statistics->handlers[0]->messages, 1);
}

// Two origins name the same SSRC. The first to register gets the reports, the second takes over
// when the first one's registration ends, and nobody gets them after both are gone.
TEST_F(StreamStartingRtcpMessageHandlerTest, AStreamsSsrcsEndWithItsRegistrationAndPassToAnotherStream) {
    auto first = AddOrigin("O", 1, {0x11223344});
    auto second = AddOrigin("P", 2, {0x11223344});
    // Identifier 1 is already used by origin O, but a subscription may have it too.
    auto sameIdentifierSubscription = AddSubscription("S", 1, {0x55667788});
    {
        tavrin::test::ExpectedDebugAssertions expected;
        std::unique_ptr<disposable::IDisposable> twice;
        // A second origin with identifier 1 is refused although its SSRC is new, so it is the
        // identifier that decides. The registration stays null and one debug assertion is raised.
        EXPECT_FALSE(
            handler->TryAddIStream({0x99}, std::make_shared<test::FakeSourceOrigin>("X", calls, 1), Media(), &twice));
        EXPECT_EQ(twice, nullptr);
        EXPECT_EQ(expected.Count(), 1u);
    }
    ASSERT_TRUE(handler->FinishAddingIStreams());
    Receive(kSenderReport);
    // Ending the registration is all it takes: P had named the SSRC from the start and gets the
    // next report without being added again.
    first.reset();
    Receive(kSenderReport);
    second.reset();
    Receive(kSenderReport);
    EXPECT_EQ(*calls, (std::vector<std::string>{kSrEvent, "P SR 287454020"})) << "nothing once both went";
    // Streams can still be added after finishing, and the pipeline already built serves them.
    // Identifier 1 and the SSRC are both free by now.
    auto again = AddOrigin("Q", 1, {0x11223344});
    Receive(kSenderReport);
    EXPECT_EQ(calls->back(), "Q SR 287454020") << "an identifier is free again after its removal";
}

// The factory's handler: retrievers over the given DTLS context manager and the stream's media,
// incoming statistics keyed by the registered streams' SSRCs.
TEST_F(StreamStartingRtcpMessageHandlerTest, TheFactoryWiresRetrieversAndStatisticsKeyedByTheRegisteredStreams) {
    // Keeps the arguments of each call, so the test can check that the very manager given to the
    // handler factory's method reached the retriever. This interface takes one media section, not
    // a list.
    class Retrievers final : public IDtlsContextRetrieverFactory {
    public:
        std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
            const std::shared_ptr<const dtls::IDtlsContextManager>& manager,
            const std::shared_ptr<sdp::SdpMedia>& media) const override {
            managers.push_back(manager);
            sections.push_back(media);
            auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
            retriever->enabled = false;
            return retriever;
        }
        mutable std::vector<std::shared_ptr<const dtls::IDtlsContextManager>> managers;
        mutable std::vector<std::shared_ptr<sdp::SdpMedia>> sections;
    };
    tavrin::test::ThreadingTestServices services;
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    // Shared by the test and the statistics updater: the holder added to it below is the one the
    // updater has to find by its key.
    const auto manager = std::make_shared<RtcpSenderReportStatisticsUpdater::Manager>();
    const auto retrievers = std::make_shared<Retrievers>();
    const StreamStartingRtcpMessageHandlerFactory factory(
        std::make_shared<RtcpBufferToPipelinePayloadConverter>(
            readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
            std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
            bufferFactory),
        retrievers, sources,
        std::make_shared<RtcpStatisticsUpdaterFactory>(std::make_shared<statistics::PointFactory>(clock), manager),
        std::make_shared<const disposable::DisposableFactory>(), logger);
    const auto dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
    // Replaces the fixture's handler, so AddOrigin and Receive work on the one the factory made.
    handler = factory.CreateStreamStartingRtcpSourceMessageHandler(
        dtls, std::make_shared<NtpTimeStampConverterCollection>(),
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, ""),
        std::make_shared<logging::Logger>("Caller", 5u, false));
    const auto holder = std::make_shared<RtcpSenderReportStatistics>();
    // The key joins the direction, stream identifier 3 and SSRC 0x11223344. The origin below is
    // registered with the same two values. If either differed, the updater would look under
    // another key and this holder would stay empty.
    ASSERT_TRUE(manager->TryAddSenderReportStatistics(
        rtp::StatisticsType::Incoming,
        rtp::RtpOriginStatisticsLookupKey{rtp::StreamIdentifier(3), rtp::parsing::RtpSsrc(0x11223344)}, holder));

    const auto registration = AddOrigin("O", 3, {0x11223344});
    ASSERT_TRUE(handler->FinishAddingIStreams());
    Receive(kSenderReport);
    EXPECT_EQ(*calls, std::vector<std::string>{kSrEvent});
    // An ASSERT, because the next line reads the first element. One stream leads to one retriever.
    ASSERT_EQ(retrievers->managers.size(), 1u);
    EXPECT_EQ(retrievers->managers[0], dtls);
    // The record is filled only if the report's SSRC was traced back to the registered stream, so
    // a non-null record shows that the statistics know the handler's streams.
    ASSERT_NE(holder->GetSenderReportStatisticsRecord(), nullptr) << "the SSRC is known as stream 3's";
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
