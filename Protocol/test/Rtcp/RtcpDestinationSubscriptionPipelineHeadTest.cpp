// The send side of a sending leg: once the initialization supplies the end pieces, one pipeline,
// the statistics and a generator per media SSRC, the first key-frame requests where the local
// description asks for them, and the adapter that sends each SSRC's reports with its generator.
#include "Common/Disposable/NullDisposable.h"
#include "Common/Network/Endpoint.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/RtcpDestinationPipelineHeadInitializationFactory.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/RtcpDestinationSubscriptionPipelineHead.h"
#include "Rtcp/StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>

#include <future>
#include <set>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using RtcpDestinationSubscriptionPipelineHeadFilter = IRtcpDestinationSubscriptionPipelineHeadInitialization::Filter;
using Calls = std::vector<std::string>;
// Media SSRCs the tests give to a leg. The expected texts carry them in decimal, as std::to_string
// prints them: kA is 168430090, kB 185273099 and kC 202116108.
constexpr uint32_t kA = 0x0a0a0a0a;
constexpr uint32_t kB = 0x0b0b0b0b;
constexpr uint32_t kC = 0x0c0c0c0c;

// Stands in for the step that finds the end pieces. It keeps the head's callback instead of
// calling it, so a test decides when initialization happens, how often, and whether the head still
// exists by then.
class RtcpDestinationSubscriptionPipelineHeadFakeInitialization final
    : public IRtcpDestinationSubscriptionPipelineHeadInitialization {
public:
    void Print(std::ostream* stream) const override { *stream << "FakeInitialization[]"; }
    void InitializeSubscriptionPipelineHead(const std::shared_ptr<IRtcpDestinationSubscription>&,
                                            const std::shared_ptr<IRtcpSourceSubscription>&,
                                            const PipelineInitializationCallback& given) override {
        // Nothing is called from here, so a head made over this fake starts out pending. Create
        // checks that the callback was handed over while the head was being made.
        callback = given;
    }
    // Owned by this fake and not by the head, so it can still be called after the head is gone;
    // the late-callback test depends on that.
    PipelineInitializationCallback callback;
};

// Destination subscription that remembers just the sender report listener. The tests call that
// listener themselves, as the stream would when it has a report to send; the other registrations
// are accepted and dropped.
class FakeDestinationSubscription final : public IRtcpDestinationSubscription {
public:
    // Delegate type of an event whose argument is passed as const T&. The overrides below must
    // spell their parameter this way to match the interface.
    template <typename T>
    using Listener = typename event::EventHandler<const T&>::InternalDelegateType;

    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>>& listener) override {
        // The returned disposable has no link to this field, so disposing it does not clear the
        // listener. A filled field therefore shows that a registration took place, not that it
        // still stands.
        senderReports = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const Listener<std::shared_ptr<parsing::RtcpGoodbyePacket>>&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(const Listener<ReceiverReport>&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const Listener<TemporaryMaximumMediaStreamBitRateRequest>&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const Listener<TavrinTemporaryMaximumMediaStreamBitRateNotification>&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    // Differs from the subscription identifier 7 given to the head, so statistics keyed by the
    // wrong one of the two would show up in Statistics().
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(4); }

    // Empty until the head registers its report adapter. The tests read it both ways: filled after
    // a successful initialization, empty after a failed one.
    Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>> senderReports;
};

// Sends the sender report it is given as the whole compound and notes which generator it was.
class FakeGenerator final : public IRtcpMessageGenerator {
public:
    // The name tells generators apart in the log, and the log is shared with the source
    // subscription, so key-frame requests and reports land in one ordered list.
    FakeGenerator(std::string name, std::shared_ptr<Calls> calls) : name_(std::move(name)), calls_(std::move(calls)) {}
    bool TryGenerateSenderReportMessage(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) override {
        // Gives entries such as "168430090#1 SR": the SSRC, then the number of the generator in
        // order of making. With an SSRC listed twice, the number shows which of its generators was
        // used.
        calls_->push_back(name_ + " SR");
        *message = parsing::RtcpDecryptedCompoundMessageBuilder()
                       .WithSenderSsrc(senderReport->GetSenderSsrc())
                       .AddPacket(senderReport)
                       .Build();
        return true;
    }
    bool TryGenerateGoodbye(const std::shared_ptr<parsing::RtcpGoodbyePacket>&,
                            std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>*) override {
        // No goodbye is produced, and the output pointer is left as the caller set it.
        return false;
    }
    void GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {}

private:
    const std::string name_;
    const std::shared_ptr<Calls> calls_;
};

// Statistics per (subscription, SSRC), removed when their creation ends; a generator per call,
// named after its SSRC and the count of generators made, unless the SSRC has no outgoing statistics.
class FakeSsrcServices final : public IStreamSubscriptionSsrcRtcpServices {
public:
    // Takes one (subscription, SSRC) pair out of the live set when it ends. It shares ownership of
    // the set, so it may outlive the services that made it.
    class Removal final : public disposable::IDisposable {
    public:
        Removal(std::shared_ptr<std::set<std::pair<uint32_t, uint32_t>>> live, std::pair<uint32_t, uint32_t> key)
            : live_(std::move(live)), key_(key) {}
        // Also runs after an explicit Dispose; erasing a key that is no longer in the set does
        // nothing.
        ~Removal() override { Dispose(); }
        std::unique_ptr<IDisposable> Clone() const override { return nullptr; }
        void Dispose() override { live_->erase(key_); }

    private:
        const std::shared_ptr<std::set<std::pair<uint32_t, uint32_t>>> live_;
        const std::pair<uint32_t, uint32_t> key_;
    };

    explicit FakeSsrcServices(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    // Returns null when the pair already has statistics, so just the first caller owns the
    // removal. For the SSRCs A, B, A the third call gets null and the set holds two pairs.
    std::unique_ptr<disposable::IDisposable> CreateStatisticsIfNotExist(rtp::SubscriptionStreamIdentifier subscription,
                                                                        rtp::parsing::RtpSsrc ssrc) override {
        const std::pair<uint32_t, uint32_t> key{subscription.GetValue(), ssrc.GetValue()};
        // insert reports in its second member whether the key was new, which makes the check and
        // the insertion one step.
        if (!live->insert(key).second) {
            return nullptr;
        }
        return std::make_unique<Removal>(live, key);
    }
    // Hands out a new generator on each successful call, even for an SSRC that has one already;
    // which one is kept is up to the head. On refusal the output pointer is not touched.
    bool TryCreateMessageGenerator(const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                                   const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                                   rtp::SubscriptionStreamIdentifier, rtp::parsing::RtpSsrc ssrc,
                                   const std::shared_ptr<logging::Logger>&,
                                   std::shared_ptr<IRtcpMessageGenerator>* generator) override {
        // EXPECT and not ASSERT: a null description is recorded as a failure, but the call goes on
        // and still returns a result to the head.
        EXPECT_NE(localSdpMedia, nullptr);
        EXPECT_NE(remoteSdpMedia, nullptr);
        // Refused before the counter is raised, so made counts the generators really handed out.
        if (ssrc.GetValue() == withoutStatistics) {
            return false;
        }
        *generator =
            std::make_shared<FakeGenerator>(std::to_string(ssrc.GetValue()) + "#" + std::to_string(++made), calls_);
        return true;
    }
    // An ordered set, so Statistics() lists the pairs by subscription and then by SSRC, whatever
    // the order of creation. Held by shared pointer because each Removal needs it too.
    std::shared_ptr<std::set<std::pair<uint32_t, uint32_t>>> live =
        std::make_shared<std::set<std::pair<uint32_t, uint32_t>>>();
    // SSRC to refuse a generator for. Zero refuses none here, as no test gives a leg the SSRC 0.
    uint32_t withoutStatistics = 0;
    // Runs on for the life of the fixture: a second head made in the same test continues the
    // numbering of the first.
    int made = 0;

private:
    const std::shared_ptr<Calls> calls_;
};

// Passes the payload on at once, on the calling thread. Tests that use it need no Flush before
// they look at the outcome, unlike those with a PostingFilter.
class RtcpDestinationSubscriptionPipelineHeadInlineFilter final : public RtcpDestinationSubscriptionPipelineHeadFilter {
public:
    void Print(std::ostream* stream) const override { *stream << "InlineFilter[]"; }
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload, const RtcpPayloadSink& sink) override {
        sink(payload);
    }
};

// Text the source subscription logs for a key-frame request. The leading S is the name the fixture
// gives that source, and 0x11223344, the sender SSRC given to the heads, prints as 287454020.
std::string KeyFrame(uint32_t ssrc) {
    return "S KeyFrameRequest[SenderSsrc=" + std::to_string(0x11223344) + ", MediaSsrc=" + std::to_string(ssrc) + "]";
}

// Builds a head from the real destination factory and puts fakes around it. Create makes a pending
// head, InitializeWith supplies the end pieces, and Outcome, Statistics and calls show what came
// of it. The members are initialized in the order they are declared, and several use the ones
// above them.
class RtcpDestinationSubscriptionPipelineHeadTest : public ::testing::Test {
protected:
    // Off by default, so the pipelines are built without protection. The failure test turns it on
    // without supplying a key.
    RtcpDestinationSubscriptionPipelineHeadTest() { retriever->enabled = false; }
    // The head goes first and the dispatcher is drained after it, so work still queued runs while
    // the fixture's members exist.
    ~RtcpDestinationSubscriptionPipelineHeadTest() override {
        head.reset();
        Flush();
    }

    std::shared_ptr<sdp::SdpMedia> Media(const std::string& kind, const std::vector<uint32_t>& ssrcs,
                                         boost::optional<bool> initialPli = boost::none, bool crypto = false) const {
        sdp::SdpHasLineValueBuilder::LineContainer lines;
        unsigned int number = 1;
        if (crypto) {
            lines.emplace(number++, sdp::test::SdpTestLines::Crypto(1, "AES_CM_128_HMAC_SHA1_80",
                                                                    "inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz"));
        }
        for (const uint32_t ssrc : ssrcs) {
            lines.emplace(number++, sdp::test::SdpTestLines::Ssrc(ssrc, "cname", std::string("leg")));
        }
        // Tests whether a value was given, not whether it is true: false still writes a line that
        // switches the request off, while boost::none writes no line at all.
        if (initialPli) {
            lines.emplace(number++, sdp::test::SdpTestLines::XEnableInitialPli(*initialPli));
        }
        return std::make_shared<sdp::SdpMedia>(1, sdp::test::SdpTestLines::Media(kind, 9, "UDP/TLS/RTP/SAVPF", {96}),
                                               lines, sdpObjects.disposableFactory);
    }
    // Makes a pending head with a fresh initialization and destination, so a listener left by an
    // earlier head cannot be mistaken for a new one. The descriptions are read from the fixture,
    // so a test that changes them before creation must do so before this call. An earlier head is
    // released by the assignment, after its successor has been made.
    void Create(const std::vector<uint32_t>& ssrcs) {
        initialization = std::make_shared<RtcpDestinationSubscriptionPipelineHeadFakeInitialization>();
        destination = std::make_shared<FakeDestinationSubscription>();
        head = RtcpDestinationSubscriptionPipelineHead::CreateRtcpDestinationSubscriptionPipelineHead(
            factory, std::make_shared<test::FakeStatisticsHandlerFactory>(), rtp::SubscriptionStreamIdentifier(7),
            parsing::RtcpSenderSsrc{0x11223344}, std::vector<sdp::SdpMediaSsrc>(ssrcs.begin(), ssrcs.end()),
            initialization, destination, source, localMedia, remoteMedia, services, threading.futureFactory, logger);
        // The head must hand over its callback while it is being created. A failed ASSERT leaves
        // this helper only; the calling test carries on.
        ASSERT_TRUE(initialization->callback);
    }
    // Plays the part of the initialization that has found its end pieces, on the test's own
    // thread. The collecting filter is passed in the last list, so what the leg sends can be
    // counted through end.
    void InitializeWith(const std::shared_ptr<RtcpDestinationSubscriptionPipelineHeadFilter>& dispatchingFilter) {
        initialization->callback(destination, source, retriever, dispatcher, dispatchingFilter, {}, {end});
    }
    // Waits until the dispatcher has caught up. The first round runs behind everything posted so
    // far, the second behind whatever those tasks posted in turn. It must not be called from a
    // task on this dispatcher, which would then wait for itself.
    void Flush() {
        for (int round = 0; round < 2; ++round) {
            std::promise<void> done;
            dispatcher->Post([&] { done.set_value(); }, "test");
            done.get_future().wait();
        }
    }
    // Turns the initialization future into text: "pending" while unresolved, empty on success,
    // otherwise the message of the exception it holds.
    std::string Outcome() {
        const auto future = head->GetInitializationFuture();
        // A wait of zero just polls. Get comes after it, so a head that never initializes gives
        // "pending" and does not hang the test.
        if (future->WaitFor(std::chrono::microseconds(0)) != threading::FutureStatus::Ready) {
            return "pending";
        }
        try {
            future->Get();
            return "";
        } catch (const std::exception& failure) {
            return failure.what();
        }
    }
    // Copies the set into a vector so that a test can compare it with a braced list, which must be
    // in ascending order.
    std::vector<std::pair<uint32_t, uint32_t>> Statistics() const {
        return {services->live->begin(), services->live->end()};
    }
    // Parses a sender report for the given SSRC from its wire form. The length field 6 counts
    // 32-bit words less one, so the packet has seven words: header, SSRC and five fixed ones.
    std::shared_ptr<parsing::RtcpSenderReportPacket> SenderReport(uint32_t ssrc) {
        // The text takes seven groups of eight digits and six spaces, 62 characters and the
        // terminator, well within 96.
        char hex[96];
        std::snprintf(hex, sizeof(hex), "80c80006 %08x e020a2a9 52a53fc0 00015f90 00000046 0000121d", ssrc);
        // Gives null if the first packet is not a sender report, and at(0) throws if the compound
        // is empty.
        return std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(
            test::MessageOf(readers, hex)->GetPackets().at(0));
    }

    tavrin::test::ThreadingTestServices threading;
    std::shared_ptr<threading::IDispatcher> dispatcher =
        threading.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            4096, "RtcpSubscriptionHead", threading::ProducerConsumerOverflowPolicy::Fail, true);
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("SubscriptionHeadTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    // The real factory with real converters, so a report in these tests goes through the same
    // message and payload conversion as on a live leg. It takes readers, clock and logger, which
    // must therefore be declared above it.
    std::shared_ptr<RtcpDestinationFactory> factory = std::make_shared<RtcpDestinationFactory>(
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
        bufferFactory, std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory), readers.GetIndexWriter(), clock, logger);
    // Must stay above the two media members: their initializers call Media(), which reads the
    // disposable factory from here.
    sdp::test::SdpTestObjects sdpObjects;
    // Lists A and B but has no initial PLI line. For video that is enough to have a first key
    // frame requested for each.
    std::shared_ptr<sdp::SdpMedia> localMedia = Media("video", {kA, kB});
    std::shared_ptr<sdp::SdpMedia> remoteMedia = Media("video", {});
    std::shared_ptr<protocol::test::FakeDtlsContextRetriever> retriever =
        std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    // Last stop of the send pipeline: it collects the payloads that would leave the leg.
    std::shared_ptr<test::CollectingFilter> end = std::make_shared<test::CollectingFilter>();
    // One log for the source subscription and the generators, so a test can compare the order of
    // their entries as well as their content.
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<test::FakeSourceSubscription> source = std::make_shared<test::FakeSourceSubscription>("S", calls);
    std::shared_ptr<FakeSsrcServices> services = std::make_shared<FakeSsrcServices>(calls);
    std::shared_ptr<RtcpDestinationSubscriptionPipelineHeadFakeInitialization> initialization;
    std::shared_ptr<FakeDestinationSubscription> destination;
    std::shared_ptr<RtcpDestinationSubscriptionPipelineHead> head;
};

// Follows a leg through its whole life: pending, initialized, sending, initialized again, dropped.
// The SSRC list A, B, A shows what is done per entry and what once per SSRC.
TEST_F(RtcpDestinationSubscriptionPipelineHeadTest, EverySsrcGetsItsPipelineStatisticsGeneratorAndFirstKeyFrame) {
    Create({kA, kB, kA});
    // Creating the head alone asks for nothing: the source is first touched when the end pieces
    // arrive.
    EXPECT_TRUE(calls->empty());
    EXPECT_EQ(Outcome(), "pending");
    InitializeWith(std::make_shared<test::PostingFilter>(dispatcher));
    EXPECT_EQ(Outcome(), "");
    // Requests are made per list entry, so A is asked for twice, while its statistics below exist
    // once.
    EXPECT_EQ(*calls, (Calls{KeyFrame(kA), KeyFrame(kB), KeyFrame(kA)}));
    EXPECT_EQ(Statistics(), (std::vector<std::pair<uint32_t, uint32_t>>{{7, kA}, {7, kB}}));

    // Each SSRC's report goes out with its generator; an SSRC listed twice keeps its first one.
    calls->clear();
    ASSERT_TRUE(destination->senderReports);
    destination->senderReports(SenderReport(kA));
    destination->senderReports(SenderReport(kB));
    // The PostingFilter moves work to the dispatcher, so the log is complete only once that has
    // caught up.
    Flush();
    // A's third-entry generator would have logged "#3"; "#1" shows that the later one did not
    // replace the first.
    EXPECT_EQ(*calls, (Calls{std::to_string(kA) + "#1 SR", std::to_string(kB) + "#2 SR"}));
    EXPECT_EQ(end->WaitFor(2).size(), 2u);

    // A second initialization changes nothing.
    calls->clear();
    InitializeWith(std::make_shared<RtcpDestinationSubscriptionPipelineHeadInlineFilter>());
    EXPECT_TRUE(calls->empty());
    // Three from the first initialization, one per list entry. A repeated set-up would have raised
    // the count to six.
    EXPECT_EQ(services->made, 3);

    // The statistics belong to the head: dropping it disposes the removals and empties the set.
    head.reset();
    EXPECT_TRUE(Statistics().empty());
}

// The leg has A and B in each case; only the local description varies. Video without a PLI line
// asks for key frames, an explicit false stops them, audio asks for none, and an SSRC that the
// description does not list is left out while the others are still asked for.
TEST_F(RtcpDestinationSubscriptionPipelineHeadTest, TheFirstKeyFrameRequestFollowsTheLocalDescription) {
    struct Case {
        std::string name;
        std::shared_ptr<sdp::SdpMedia> local;
        Calls expected;
    };
    const std::vector<Case> cases{
        {"initial PLI asked for", Media("video", {kA, kB}, true), {KeyFrame(kA), KeyFrame(kB)}},
        {"initial PLI switched off", Media("video", {kA, kB}, false), {}},
        {"audio", Media("audio", {kA, kB}), {}},
        {"an SSRC without an ssrc line", Media("video", {kB}), {KeyFrame(kB)}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        calls->clear();
        // Set before Create, which passes the description to the head.
        localMedia = each.local;
        // Replaces the head of the previous case, whose statistics end with it, so A and B are new
        // again when the next initialization runs.
        Create({kA, kB});
        InitializeWith(std::make_shared<RtcpDestinationSubscriptionPipelineHeadInlineFilter>());
        EXPECT_EQ(Outcome(), "");
        EXPECT_EQ(*calls, each.expected);
    }
}

// Shows how far an attempt gets before it fails. With B refused a generator, A is complete, B
// already has its statistics and key-frame request, and C is not reached. The other three causes
// stop the attempt before the first SSRC, so they leave neither statistics nor requests.
TEST_F(RtcpDestinationSubscriptionPipelineHeadTest, AFailedAttemptStopsAtItsSsrcAndFailsTheFuture) {
    struct Case {
        std::string name;
        // Run after Create and before the callback, so it changes what the head finds at
        // initialization. Resetting the fixture's pointer to a description is enough to fail the
        // attempt, which holds only as long as the head does not keep the descriptions alive
        // itself.
        std::function<void()> breakIt;
        std::vector<std::pair<uint32_t, uint32_t>> statistics;
        Calls calls;
    };
    const std::vector<Case> cases{
        {"B has no outgoing statistics",
         [this] { services->withoutStatistics = kB; },
         {{7, kA}, {7, kB}},
         {KeyFrame(kA), KeyFrame(kB)}},
        {"protected without a key", [this] { retriever->enabled = true; }, {}, {}},
        {"remote media gone", [this] { remoteMedia.reset(); }, {}, {}},
        {"local media gone", [this] { localMedia.reset(); }, {}, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        calls->clear();
        // Puts back all that an earlier case may have changed: its head and statistics, the
        // descriptions it reset and the two switches.
        head.reset();
        localMedia = Media("video", {kA, kB, kC});
        remoteMedia = Media("video", {});
        retriever->enabled = false;
        services->withoutStatistics = 0;
        Create({kA, kB, kC});
        each.breakIt();
        // Created just before the callback, so the count covers this one initialization and starts
        // anew for each case.
        tavrin::test::ExpectedDebugAssertions expected;
        InitializeWith(std::make_shared<RtcpDestinationSubscriptionPipelineHeadInlineFilter>());
        // One assertion for the whole attempt: it ends at the first failure and does not go on to
        // report one per remaining SSRC.
        EXPECT_EQ(expected.Count(), 1u);
        // The message is the same for each cause, so a caller cannot tell the causes apart by it.
        EXPECT_EQ(Outcome(), "Unable to initialize pipeline");
        // What was set up before the failure stays as long as the head does; a failed attempt is
        // not rolled back.
        EXPECT_EQ(Statistics(), each.statistics);
        EXPECT_EQ(*calls, each.calls);
        // The report listener is registered after the SSRCs have been set up, so a leg that is
        // half complete sends no reports, not even for A.
        EXPECT_FALSE(destination->senderReports) << "no adapter";
    }
}

// Two edges of the set-up: a leg without SSRCs still resolves its future and registers its report
// adapter, and a callback that arrives after the head is gone must neither touch it nor build
// anything.
TEST_F(RtcpDestinationSubscriptionPipelineHeadTest, AnEmptyLegInitializesAtOnceAndALateCallbackDoesNothing) {
    Create({});
    InitializeWith(std::make_shared<RtcpDestinationSubscriptionPipelineHeadInlineFilter>());
    EXPECT_EQ(Outcome(), "");
    EXPECT_TRUE(destination->senderReports);

    Create({kA});
    // The fake initialization still holds the callback, so it can be called below although its
    // head no longer exists.
    head.reset();
    InitializeWith(std::make_shared<RtcpDestinationSubscriptionPipelineHeadInlineFilter>());
    EXPECT_TRUE(calls->empty());
    EXPECT_TRUE(Statistics().empty());
}

// A stream that ends in the process: the pipelines exist when the head is made, and each sender
// report reaches the source origin of the stream.
TEST_F(RtcpDestinationSubscriptionPipelineHeadTest, AStreamEndingLegFeedsItsRtcpToTheSourceOrigin) {
    // A log apart from calls: entries here come from the receiving origin, so they cannot be
    // confused with those of the sending leg's generators and source.
    const auto reached = std::make_shared<Calls>();
    const auto toMessage =
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader());
    // Receiving half of the stream within the process. It is the real source factory, so the
    // report is converted and read again on its way to the origin.
    const auto sources = std::make_shared<RtcpSourceFactory>(
        bufferFactory, std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger), toMessage,
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory), readers.GetEncryptedMessageReader(),
        readers.GetIndexWriter(), clock, logger);
    // Joins the two halves: what the destination pipeline sends is handed over through the posting
    // filter to the source side, which ends in origin O.
    const auto streamEnding = std::make_shared<StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization>(
        std::make_shared<test::FakeSourceOrigin>("O", reached), dispatcher,
        std::make_shared<test::PostingFilter>(dispatcher), sources, toMessage, logger);
    std::ostringstream printed;
    streamEnding->Print(&printed);
    EXPECT_EQ(printed.str(), "StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization[SourceIdentifier=1]");

    // Set up by hand and not through Create, which would put in the fake initialization that waits
    // for the test.
    destination = std::make_shared<FakeDestinationSubscription>();
    head = RtcpDestinationSubscriptionPipelineHead::CreateRtcpDestinationSubscriptionPipelineHead(
        factory, std::make_shared<test::FakeStatisticsHandlerFactory>(), rtp::SubscriptionStreamIdentifier(7),
        parsing::RtcpSenderSsrc{0x11223344}, std::vector<sdp::SdpMediaSsrc>{kA, kB}, streamEnding, destination, source,
        localMedia, remoteMedia, services, threading.futureFactory, logger);
    // Resolved without InitializeWith or Flush: this initialization supplies its end pieces while
    // the head is being created.
    EXPECT_EQ(Outcome(), "");
    EXPECT_EQ(*calls, (Calls{KeyFrame(kA), KeyFrame(kB)}));

    ASSERT_TRUE(destination->senderReports);
    // The report goes from the listener through B's generator, the send pipeline and the source
    // side to the origin, which logs it as "O SR 185273099".
    destination->senderReports(SenderReport(kB));
    Flush();
    EXPECT_EQ(*reached, (Calls{"O SR " + std::to_string(kB)}));
}

// The head over a socket-ending initialization: nothing is built until the media description's
// STUN connection is up, then the head's pipelines are, and its future resolves.
TEST_F(RtcpDestinationSubscriptionPipelineHeadTest, ASocketEndingInitializationBuildsThePipelinesOnceConnected) {
    // Hands out the fixture's retriever whatever manager or description it is asked with. As that
    // one is disabled, the test needs no key material of its own.
    class Retrievers final : public IDtlsContextRetrieverFactory {
    public:
        explicit Retrievers(std::shared_ptr<protocol::crypto::IDtlsContextRetriever> retriever)
            : retriever_(std::move(retriever)) {}
        std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
            const std::shared_ptr<const dtls::IDtlsContextManager>&,
            const std::shared_ptr<sdp::SdpMedia>&) const override {
            return retriever_;
        }

    private:
        const std::shared_ptr<protocol::crypto::IDtlsContextRetriever> retriever_;
    };
    const RtcpDestinationPipelineHeadInitializationFactory initializations(
        std::make_shared<Retrievers>(retriever), factory, nullptr,
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()), logger);
    // The socket-ending initialization watches this collection, so adding a connection to it and
    // announcing that is what brings the leg up.
    const auto connections = std::make_shared<stun::StunConnectionCollection>(threading.eventHandlerFactory);
    const auto dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(threading.futureFactory);
    // Keyed by its crypto line: no handshake but STUN's is awaited.
    localMedia = Media("video", {kA, kB}, boost::none, true);
    std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization> socketEnding;
    // The same localMedia has to go to the initialization here and to the head below, so it is
    // replaced before either is made.
    ASSERT_TRUE(initializations.TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        localMedia, dispatcher, nullptr, connections, nullptr, dtls, logger, &socketEnding));
    destination = std::make_shared<FakeDestinationSubscription>();
    head = RtcpDestinationSubscriptionPipelineHead::CreateRtcpDestinationSubscriptionPipelineHead(
        factory, std::make_shared<test::FakeStatisticsHandlerFactory>(), rtp::SubscriptionStreamIdentifier(7),
        parsing::RtcpSenderSsrc{0x11223344}, std::vector<sdp::SdpMediaSsrc>{kA}, socketEnding, destination, source,
        localMedia, remoteMedia, services, threading.futureFactory, logger);
    dtls->promise->Resolve({false, false});  // the local media is the second section
    Flush();
    // The answer about DTLS alone does not start the leg: without a STUN connection the future
    // stays open and no statistics are made.
    EXPECT_EQ(Outcome(), "pending");
    EXPECT_TRUE(Statistics().empty());

    // The collection lives on the connection's thread, as the registration step does.
    std::promise<void> connected;
    // The lambda captures the test's locals by reference, which holds because the test waits on
    // connected before it goes on.
    dispatcher->Post(
        [&] {
            // Loopback endpoint for a port. The pair below uses 6000 for the sender and 5000 for
            // the receiver, the latter being the port of the socket as well.
            const auto address = [](uint16_t port) {
                return std::make_shared<network::Endpoint>(
                    boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
            };
            const auto connection = std::make_shared<stun::StunConnection>(
                stun::StunMessageTime(),
                std::make_shared<stun::StunCandidate>(stun::StunCandidateOrigin::kNetwork,
                                                      sdp::SdpCandidateAttributeCandidateType::kUnknown,
                                                      std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{},
                                                      sdp::IceCredentials(), sdp::IceCredentials(), nullptr, 1),
                network::SocketId(network::ProtocolType::kUdp, network::Port(5000)),
                std::make_shared<network::SenderReceiverSocketAddressPair>(address(6000), address(5000)),
                stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(),
                threading.eventHandlerFactory);
            // Added first and announced second, so a listener that looks into the collection
            // during the event finds the connection there.
            EXPECT_TRUE(connections->TryAddConnection(connection));
            connections->newStunConnectionEvent->Trigger(connection, nullptr);
            // Signalled last, so the test resumes only after the event has been raised.
            connected.set_value();
        },
        "test");
    connected.get_future().wait();
    // Lets the work that the event put on the dispatcher finish before the outcome is read.
    Flush();
    EXPECT_EQ(Outcome(), "");
    // Only A, although the description lists B too: the SSRC list given to the head decides what
    // is built.
    EXPECT_EQ(Statistics(), (std::vector<std::pair<uint32_t, uint32_t>>{{7, kA}}));
    // Done here and not left to the fixture's destructor, which runs after the test's locals are
    // gone: whatever the teardown posts can still use the connections and the DTLS manager.
    head.reset();
    Flush();
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
