// The send side of a receiving leg: the pipeline is built when the initialization supplies the end
// pieces, handed to the leg's retriever on the pipeline's thread within a bounded wait, and then
// carries the origin adapter's RTCP; announced SSRCs get statistics, video SSRCs of the leg's own
// description a bit-rate controller, in arrival order once the pipeline exists.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/RtcpDestinationOriginPipelineHead.h"
#include "Rtcp/StreamEndingRtcpDestinationOriginPipelineHeadInitialization.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Filter = IRtcpDestinationOriginPipelineHeadInitialization::Filter;

// Stores the two callbacks the head passes in instead of calling them, so each test decides when
// the pipeline is initialized and when an SSRC is announced. It also keeps them alive after the
// head is gone, which the test of late callbacks depends on.
class FakeInitialization final : public IRtcpDestinationOriginPipelineHeadInitialization {
public:
    void Print(std::ostream* stream) const override { *stream << "FakeInitialization[]"; }
    void InitializeOriginPipelineHead(const std::shared_ptr<IRtcpDestinationOrigin>&,
                                      const PipelineInitializationCallback& given) override {
        callback = given;
    }
    void ProvideNewSsrcHandler(const std::shared_ptr<IRtcpDestinationOrigin>&, const NewSsrcHandler& given) override {
        handler = given;
    }
    PipelineInitializationCallback callback;
    NewSsrcHandler handler;
};

// Keeps the NACK listener so the test can raise it.
class FakeDestinationOrigin final : public IRtcpDestinationOrigin {
public:
    // The exact delegate type of an event handler for T, spelled once so that the overrides below
    // match the interface.
    template <typename T>
    using Listener = typename event::EventHandler<const T&>::InternalDelegateType;

    void Print(std::ostream* stream) const override { *stream << "FakeDestinationOrigin[]"; }
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(const Listener<ReceiverReport>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const Listener<KeyFrameRequest>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(const Listener<rtp::Nack>& listener) override {
        // Holds the latest listener only, and ending the registration does not clear it. A null
        // value therefore means that nobody has registered on this object yet.
        nacks = listener;
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const Listener<TemporaryMaximumMediaStreamBitRateRequest>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(const Listener<rtp::NewFrame>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const Listener<bitrate::BitRateOverride>&) override {
        return Registration();
    }
    // The same 3 that the tests pass to the head as stream identifier, and the first half of each
    // key in the statistics set.
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(3); }

    Listener<rtp::Nack> nacks;

private:
    // A registration that is not null but has no effect when it ends: nothing else holds the flag.
    static std::unique_ptr<disposable::IDisposable> Registration() {
        return std::make_unique<test::FlagDisposable>(std::make_shared<std::atomic<bool>>(false));
    }
};

// Declines every sender report and leaves the output message untouched, so no answer to a report
// mixes with the packets the tests count.
class NoResponder final : public ISenderReportResponder {
public:
    bool TryHandleSenderReportPacketFromOrigin(const std::shared_ptr<parsing::RtcpSenderReportPacket>&, uint32_t,
                                               std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>*) override {
        return false;
    }
};

// The statistics that exist, per (stream, SSRC); a creation removes what it added when it ends.
class FakeStatisticsCreator final : public IStreamOriginSsrcStatisticsCreator {
public:
    class Removal final : public disposable::IDisposable {
    public:
        // Shares ownership of the set, so a removal may outlive the creator that handed it out.
        Removal(std::shared_ptr<std::set<std::pair<uint32_t, uint32_t>>> live, std::pair<uint32_t, uint32_t> key)
            : live_(std::move(live)), key_(key) {}
        // Dispose may already have run by then. Erasing a key that is absent does nothing, so
        // ending a removal twice in a row is harmless.
        ~Removal() override { Dispose(); }
        std::unique_ptr<IDisposable> Clone() const override { return nullptr; }
        void Dispose() override { live_->erase(key_); }

    private:
        const std::shared_ptr<std::set<std::pair<uint32_t, uint32_t>>> live_;
        const std::pair<uint32_t, uint32_t> key_;
    };

    std::unique_ptr<disposable::IDisposable> CreateIfNotExist(rtp::StreamIdentifier stream,
                                                              rtp::parsing::RtpSsrc ssrc) override {
        const std::pair<uint32_t, uint32_t> key{stream.GetValue(), ssrc.GetValue()};
        // insert reports whether the key was new. For a pair that is already present the result is
        // null, so the first caller alone holds the removal: announcing 0x100 twice on stream 3
        // leaves one entry with one owner.
        if (!live->insert(key).second) {
            return nullptr;
        }
        return std::make_unique<Removal>(live, key);
    }
    // A std::set is sorted, so expectations on it list the pairs by stream and then SSRC, whatever
    // the order of announcement. Arrival order is checked on the controllers instead.
    std::shared_ptr<std::set<std::pair<uint32_t, uint32_t>>> live =
        std::make_shared<std::set<std::pair<uint32_t, uint32_t>>>();
};

// Notes the SSRC of each controller in creation order and keeps repeats, since both the order and
// the number of creations are under test.
class FakeBitRateControllerFactory final : public IRelayBitRateControllerFactory {
public:
    std::unique_ptr<disposable::IDisposable> CreateBitRateControllerForRelay(
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, rtp::parsing::RtpSsrc ssrc,
        const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<IRtcpDestinationOrigin>&,
        const std::shared_ptr<Pipeline>& pipeline, const std::shared_ptr<logging::Logger>&) override {
        // These checks run on every creation, in whichever test causes it. The media and the
        // pipeline must exist by then, and the sender SSRC must be the one that the tests give the
        // head.
        EXPECT_NE(localSdpMedia, nullptr);
        EXPECT_NE(pipeline, nullptr);
        EXPECT_EQ(senderSsrc.ssrcIdentifier, 0x0a0a0a0au);
        controllers.push_back(ssrc.GetValue());
        return std::make_unique<test::FlagDisposable>(std::make_shared<std::atomic<bool>>(false));
    }
    std::vector<uint32_t> controllers;
};

// A dispatcher whose job never starts in time: the sink is kept for the test to run later.
class HoldingFilter final : public Filter {
public:
    void Print(std::ostream* stream) const override { *stream << "HoldingFilter[]"; }
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload, const RtcpPayloadSink& sink) override {
        // Payload and sink are captured by value because the job runs after ApplyFilter has
        // returned, when the references may no longer be valid.
        held.push_back([payload, sink] { sink(payload); });
    }
    std::vector<std::function<void()>> held;
};

// Runs the rest of the pipeline at once, on the calling thread.
class InlineFilter final : public Filter {
public:
    void Print(std::ostream* stream) const override { *stream << "InlineFilter[]"; }
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload, const RtcpPayloadSink& sink) override {
        sink(payload);
    }
};

// MakeVideoMedia gives its media this index. An SSRC announced with another one, such as 0, does
// not belong to the video description and gets no controller.
constexpr uint64_t kVideoIndex = 1;

// Builds the head from real factories and a real dispatcher thread, with fakes at the edges:
// initialization, origin, statistics, controllers and the end filter. A typical test calls Create,
// then Announce and InitializeWith in the order it wants to examine, and reads the result through
// Outcome, Statistics and the fakes.
class RtcpDestinationOriginPipelineHeadTest : public ::testing::Test {
protected:
    // With protection off the pipeline can be built without any keys. The case "no key" turns it
    // on again to make the build fail.
    RtcpDestinationOriginPipelineHeadTest() { retriever->enabled = false; }
    ~RtcpDestinationOriginPipelineHeadTest() override {
        // The head goes first, and then the empty job is waited for, so that work already queued
        // on the dispatcher can finish while the members it may use still exist.
        head.reset();
        OnDispatcher([] {});
    }

    // The head must register both callbacks while it is being created. A failing ASSERT leaves
    // only this function, not the test that called it. The timeout bounds the wait for the
    // hand-over, and the tests shorten it when that wait is meant to run out.
    void Create(std::chrono::microseconds timeout = RtcpDestinationOriginPipelineHead::kHandOverTimeout) {
        head = RtcpDestinationOriginPipelineHead::CreateRtcpDestinationOriginPipelineHead(
            factory, std::make_shared<test::FakeStatisticsHandlerFactory>(), rtp::StreamIdentifier(3),
            parsing::RtcpSenderSsrc{0x0a0a0a0a}, initialization, origin, localMedia, remoteMedia, pipelineRetriever,
            statistics, controllers, std::make_shared<NoResponder>(), services.futureFactory, logger, timeout);
        ASSERT_TRUE(initialization->callback);
        ASSERT_TRUE(initialization->handler);
    }
    void Announce(uint32_t ssrc, uint64_t mediaIndex) {
        initialization->handler(origin, rtp::parsing::RtpSsrc(ssrc), mediaIndex);
    }
    // Plays the part of the initialization that supplies the end pieces. The filter decides where
    // and when the hand-over runs: PostingFilter on the dispatcher, InlineFilter on this thread,
    // HoldingFilter not until the test says so. Whatever reaches the end of the pipeline is
    // collected in end.
    void InitializeWith(const std::shared_ptr<Filter>& dispatchingFilter) {
        initialization->callback(origin, retriever, dispatcher, dispatchingFilter, {}, {end});
    }
    // Runs work on the dispatcher's thread and returns when it is done. The captures by reference
    // are valid because this frame waits for the promise. Calling it from the dispatcher's own
    // thread would wait for ever, as the job could not start. With empty work it serves as a
    // barrier behind jobs queued earlier.
    void OnDispatcher(std::function<void()> work) {
        std::promise<void> done;
        dispatcher->Post(
            [&] {
                work();
                done.set_value();
            },
            "test");
        done.get_future().wait();
    }
    bool RetrieverHasPipeline() {
        bool has = false;
        // The retriever is filled on the pipeline's thread, so it is also read there. This keeps
        // the test thread from looking at it during a hand-over.
        OnDispatcher([&] {
            std::shared_ptr<RtcpPipelineRetriever::Pipeline> pipeline;
            has = pipelineRetriever->TryGetPipeline(&pipeline) && pipeline != nullptr;
        });
        return has;
    }
    // "" when resolved, the failure's text when failed, "pending" otherwise.
    std::string Outcome() {
        const auto future = head->GetInitializationFuture();
        // A wait of zero only polls, so a future that is not settled is reported as "pending"
        // instead of blocking the test.
        if (future->WaitFor(std::chrono::microseconds(0)) != threading::FutureStatus::Ready) {
            return "pending";
        }
        try {
            // Get rethrows the stored failure, whose text becomes the result.
            future->Get();
            return "";
        } catch (const std::exception& failure) {
            return failure.what();
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> Statistics() const {
        // The braces select the vector's range constructor, because set iterators do not convert
        // to pairs. The result is a sorted copy of the set.
        return {statistics->live->begin(), statistics->live->end()};
    }

    // Later members are initialized from earlier ones: the dispatcher from services, the
    // destination factory from the logger, buffer factory, readers and clock, the media from
    // sdpObjects. Moving one above what it uses would read an object that is not yet constructed.
    tavrin::test::ThreadingTestServices services;
    std::shared_ptr<threading::IDispatcher> dispatcher =
        services.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            4096, "RtcpOriginHead", threading::ProducerConsumerOverflowPolicy::Fail, true);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("OriginHeadTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<RtcpDestinationFactory> factory = std::make_shared<RtcpDestinationFactory>(
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
        bufferFactory, std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory), readers.GetIndexWriter(), clock, logger);
    sdp::test::SdpTestObjects sdpObjects;
    // Every call makes a new object with the same index and payload type, so local and remote
    // media are alike but can be dropped one at a time.
    std::shared_ptr<sdp::SdpMedia> MakeVideoMedia() const {
        return std::make_shared<sdp::SdpMedia>(
            kVideoIndex, sdp::test::SdpTestLines::Media("video", 9, "UDP/TLS/RTP/SAVPF", {96}),
            sdp::SdpHasLineValueBuilder::LineContainer(), sdpObjects.disposableFactory);
    }
    std::shared_ptr<sdp::SdpMedia> localMedia = MakeVideoMedia();
    std::shared_ptr<sdp::SdpMedia> remoteMedia = MakeVideoMedia();
    std::shared_ptr<protocol::test::FakeDtlsContextRetriever> retriever =
        std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    std::shared_ptr<test::CollectingFilter> end = std::make_shared<test::CollectingFilter>();
    std::shared_ptr<FakeInitialization> initialization = std::make_shared<FakeInitialization>();
    std::shared_ptr<FakeDestinationOrigin> origin = std::make_shared<FakeDestinationOrigin>();
    std::shared_ptr<RtcpPipelineRetriever> pipelineRetriever = std::make_shared<RtcpPipelineRetriever>();
    std::shared_ptr<FakeStatisticsCreator> statistics = std::make_shared<FakeStatisticsCreator>();
    std::shared_ptr<FakeBitRateControllerFactory> controllers = std::make_shared<FakeBitRateControllerFactory>();
    std::shared_ptr<RtcpDestinationOriginPipelineHead> head;
};

TEST_F(RtcpDestinationOriginPipelineHeadTest, BuildsHandsOverAndCarriesTheLegsRtcp) {
    Create();
    // Before the pipeline: statistics at once, controllers wait; audio and other media get statistics only.
    Announce(0x100, kVideoIndex);
    Announce(0x200, 0);
    Announce(0x300, kVideoIndex);
    // A repeat of the first announcement. The statistics entry exists already and stays single,
    // but the SSRC is queued for a controller a second time.
    Announce(0x100, kVideoIndex);
    EXPECT_EQ(Statistics(), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 0x100}, {3, 0x200}, {3, 0x300}}));
    EXPECT_TRUE(controllers->controllers.empty());
    // Announcements alone do not settle the future; that takes an initialization.
    EXPECT_EQ(Outcome(), "pending");

    // The hand-over runs on the pipeline's dispatcher while this thread waits.
    InitializeWith(std::make_shared<test::PostingFilter>(dispatcher));
    EXPECT_EQ(Outcome(), "");
    EXPECT_TRUE(RetrieverHasPipeline());
    // In arrival order; announced twice, a second controller.
    EXPECT_EQ(controllers->controllers, (std::vector<uint32_t>{0x100, 0x300, 0x100}));

    // With the pipeline in place the controller is made during the call itself, with no further
    // initialization.
    Announce(0x400, kVideoIndex);
    EXPECT_EQ(controllers->controllers.back(), 0x400u);

    // A second initialization changes nothing.
    InitializeWith(std::make_shared<InlineFilter>());
    // Still four: three from the queue and one for 0x400. Serving the queue again, or starting
    // over with the second filter, would raise the count.
    EXPECT_EQ(controllers->controllers.size(), 4u);

    // The adapter sends the origin's NACK through the handed-over pipeline.
    ASSERT_TRUE(origin->nacks);
    rtp::Nack nack;
    nack.MediaSsrc = 0x100;
    nack.PacketIdentifiers = {7};
    // Calls the listener that the adapter registered on the fake origin, as the origin would on
    // receiving a NACK.
    origin->nacks(nack);
    // The packet passes through the posting filter and arrives on the dispatcher's thread, so the
    // test has to wait for it.
    EXPECT_EQ(end->WaitFor(1).size(), 1u);

    // The head's statistics end with it.
    head.reset();
    EXPECT_TRUE(Statistics().empty());
}

TEST_F(RtcpDestinationOriginPipelineHeadTest, AHandOverThatDoesNotRunInTimeFailsTheFutureWithoutBlocking) {
    // Shortened to 20 ms because the holding filter makes sure the wait runs out.
    Create(std::chrono::milliseconds(20));
    Announce(0x100, kVideoIndex);
    const auto holding = std::make_shared<HoldingFilter>();
    const auto started = std::chrono::steady_clock::now();
    InitializeWith(holding);
    // The limit lies far above the 20 ms so that a slow machine does not fail the test, yet it
    // still catches a wait without a bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(Outcome(), "Unable to initialize pipeline");
    // The pipeline is there: a new video SSRC gets its controller at once, the earlier one waits.
    Announce(0x200, kVideoIndex);
    // 0x100 is absent because the queue is served by a successful initialization, and this one
    // failed. A later announcement does not pull it along, so the order here differs from that of
    // arrival.
    EXPECT_EQ(controllers->controllers, (std::vector<uint32_t>{0x200}));

    // The late job still publishes its pipeline.
    ASSERT_EQ(holding->held.size(), 1u);
    // Run on the dispatcher because the hand-over belongs to the pipeline's thread, even when it
    // comes late.
    OnDispatcher(holding->held.front());
    // Lets go of the copies of payload and sink that the held job owns.
    holding->held.clear();
    EXPECT_TRUE(RetrieverHasPipeline());

    // A later attempt succeeds and serves the waiting SSRC; the future keeps its first outcome.
    InitializeWith(std::make_shared<test::PostingFilter>(dispatcher));
    // 0x200 already has its controller and does not get another; the second attempt adds just the
    // waiting 0x100.
    EXPECT_EQ(controllers->controllers, (std::vector<uint32_t>{0x200, 0x100}));
    EXPECT_EQ(Outcome(), "Unable to initialize pipeline");
}

TEST_F(RtcpDestinationOriginPipelineHeadTest, AnAttemptThatCannotBuildFailsTheFuture) {
    struct Case {
        std::string name;
        std::function<void()> breakIt;
    };
    // Each action runs after Create and breaks one precondition of the build. Dropping the
    // fixture's pointer is enough to make a media vanish only as long as the head does not itself
    // keep it alive.
    const std::vector<Case> cases{
        {"remote media gone", [this] { remoteMedia.reset(); }},
        {"local media gone", [this] { localMedia.reset(); }},
        // Protected, but no local key known.
        {"no key", [this] { retriever->enabled = true; }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Fresh objects for each case, so that an earlier callback, listener or pipeline cannot
        // satisfy the checks below. The two media and the enabled flag are restored for the same
        // reason, since the previous case may have changed them.
        initialization = std::make_shared<FakeInitialization>();
        origin = std::make_shared<FakeDestinationOrigin>();
        pipelineRetriever = std::make_shared<RtcpPipelineRetriever>();
        localMedia = MakeVideoMedia();
        remoteMedia = MakeVideoMedia();
        retriever->enabled = false;
        Create();
        each.breakIt();
        // Takes in the debug assertion that the failed build raises. It has to be in place before
        // InitializeWith, and exactly one is expected for each case.
        tavrin::test::ExpectedDebugAssertions expected;
        InitializeWith(std::make_shared<InlineFilter>());
        EXPECT_EQ(expected.Count(), 1u);
        EXPECT_EQ(Outcome(), "Unable to initialize pipeline");
        EXPECT_FALSE(RetrieverHasPipeline());
        // No listener was registered, so a failed build leaves nothing attached to the origin.
        EXPECT_EQ(origin->nacks, nullptr);
    }
}

TEST_F(RtcpDestinationOriginPipelineHeadTest, CallbacksAfterTheHeadIsGoneDoNothing) {
    Create();
    // The fake initialization still holds both callbacks, so they can be called although the head
    // is gone. They must not own the head, or this reset would not end it, and they must notice
    // that it no longer exists.
    head.reset();
    InitializeWith(std::make_shared<InlineFilter>());
    Announce(0x100, kVideoIndex);
    EXPECT_TRUE(Statistics().empty());
    EXPECT_TRUE(controllers->controllers.empty());
    EXPECT_FALSE(RetrieverHasPipeline());
}

// A stream that ends in the process: the pipeline exists when the head is made, the SSRCs are
// announced in their order, and the origin's RTCP reaches the source subscription feeding the stream.
TEST_F(RtcpDestinationOriginPipelineHeadTest, AStreamEndingLegFeedsItsRtcpToTheSourceSubscription) {
    const auto calls = std::make_shared<std::vector<std::string>>();
    // The 7 is the identifier that shows up as SourceIdentifier in the printed text. Calls made on
    // the subscription are appended to the shared list under the name S.
    const auto source = std::make_shared<test::FakeSourceSubscription>("S", calls, 9, 7);
    const auto toMessage =
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader());
    const auto sources = std::make_shared<RtcpSourceFactory>(
        bufferFactory, std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger), toMessage,
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory), readers.GetEncryptedMessageReader(),
        readers.GetIndexWriter(), clock, logger);
    // Takes the place of the fake: it brings its own SSRCs, one on media 0 and one on the video
    // media, and needs no call from the test to start the initialization.
    const auto streamEnding = std::make_shared<StreamEndingRtcpDestinationOriginPipelineHeadInitialization>(
        std::vector<SsrcAndMediaIndex>{{rtp::parsing::RtpSsrc(1111), 0}, {rtp::parsing::RtpSsrc(2222), kVideoIndex}},
        source, dispatcher, std::make_shared<test::PostingFilter>(dispatcher), sources, toMessage, logger);
    std::ostringstream printed;
    streamEnding->Print(&printed);
    EXPECT_EQ(printed.str(),
              "StreamEndingRtcpDestinationOriginPipelineHeadInitialization[SourceIdentifier=7, MediaSsrcs=Ssrc=1111, "
              "MediaIndexInSdp=0, Ssrc=2222, MediaIndexInSdp=1]");

    // Does not go through Create, which expects the callbacks in the fake initialization. The
    // timeout is left at its default, as the hand-over can run on the dispatcher while this thread
    // waits.
    head = RtcpDestinationOriginPipelineHead::CreateRtcpDestinationOriginPipelineHead(
        factory, std::make_shared<test::FakeStatisticsHandlerFactory>(), rtp::StreamIdentifier(3),
        parsing::RtcpSenderSsrc{0x0a0a0a0a}, streamEnding, origin, localMedia, remoteMedia, pipelineRetriever,
        statistics, controllers, std::make_shared<NoResponder>(), services.futureFactory, logger);
    // Already resolved when the factory function returns, with no call to InitializeWith.
    EXPECT_EQ(Outcome(), "");
    EXPECT_TRUE(RetrieverHasPipeline());
    EXPECT_EQ(Statistics(), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 1111}, {3, 2222}}));
    // 1111 lies on media 0 and so gets statistics but no controller.
    EXPECT_EQ(controllers->controllers, (std::vector<uint32_t>{2222}));

    ASSERT_TRUE(origin->nacks);
    rtp::Nack nack;
    nack.MediaSsrc = 2222;
    // Two identifiers in one NACK must come out as two separate resend requests, in the same
    // order.
    nack.PacketIdentifiers = {7, 9};
    origin->nacks(nack);
    // Two barriers because the NACK may cross the dispatcher twice. A job posted from within a
    // running job is queued behind the first empty one, so only the second wait covers it. The
    // list is then complete and can be read from this thread.
    OnDispatcher([] {});
    OnDispatcher([] {});
    // 168430090 is 0x0a0a0a0a in decimal, the sender SSRC given to the head above.
    EXPECT_EQ(*calls, (std::vector<std::string>{
                          "S ResendPacketRequest[SenderSsrc=168430090, MediaSsrc=2222, PacketIdentifier=7]",
                          "S ResendPacketRequest[SenderSsrc=168430090, MediaSsrc=2222, PacketIdentifier=9]"}));
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
