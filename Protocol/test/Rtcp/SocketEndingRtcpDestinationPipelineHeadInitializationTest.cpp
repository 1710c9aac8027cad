// Socket-ending pipeline-head initializations and their factory: the head's pieces come once the
// media description's handshakes are done, once per stored callback, outside the initialization's
// lock; the media index is checked against the description's list; first valid packets give SSRCs.
#include "Common/Network/Endpoint.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtcp/RtcpDestinationPipelineHeadInitializationFactory.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/RtcpSourceFactory.h"
#include "Rtcp/SocketEndingRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Rtcp/SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "RtcpSessionTestSupport.h"
#include "Rtp/NullDtlsContextRetriever.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using SocketEndingRtcpDestinationPipelineHeadInitializationFilter = RtcpPayloadFilter;

// Queues work until the test runs it; Dispatch runs at once inside a run.
class QueueDispatcher final : public threading::IDispatcher {
public:
    void Print(std::ostream* stream) const override { *stream << "QueueDispatcher[]"; }
    // Outside a run this falls back to queueing, so a test can see that work was handed over and
    // has not yet happened.
    void Dispatch(std::function<void()>&& work, const char* description) override {
        if (running_) {
            work();
            return;
        }
        Post(std::move(work), description);
    }
    // Queues even during a run; the loop in RunAll picks the work up after the task that posted
    // it.
    void Post(std::function<void()>&& work, const char* /*description*/) override { queue_.push_back(std::move(work)); }
    // Stands for "a run is in progress", not for a real thread check: the tests use one thread and
    // treat the time inside RunAll as the dispatcher's thread.
    bool RunningInThisThread() const override { return running_; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }

    void RunAll() {
        // Runs can nest, as when a head's callback calls ProvideCallback, which drains the queue
        // again. Restoring the earlier value keeps the outer task counted as running on the
        // dispatcher; a plain false would make its later Dispatch calls queue instead of run.
        const bool outer = running_;
        running_ = true;
        while (!queue_.empty()) {
            // Taken out of the queue before it runs, because the work may itself post or start a
            // nested run. Left at the front, it would be run again by that nested run.
            auto work = std::move(queue_.front());
            queue_.pop_front();
            work();
        }
        running_ = outer;
    }
    // Lets a test assert that nothing was handed over at all, without running it.
    size_t Queued() const { return queue_.size(); }

private:
    bool running_ = false;
    std::deque<std::function<void()>> queue_;
};

// Returns the same retriever for each request, so a test can compare pointers to see that this
// object reached the head, and keeps the manager and media section it was asked with. The records
// are mutable because the interface method is const.
class FakeRetrieverFactory final : public IDtlsContextRetrieverFactory {
public:
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& manager,
        const std::shared_ptr<sdp::SdpMedia>& media) const override {
        managers.push_back(manager);
        media_.push_back(media);
        return retriever;
    }
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> retriever =
        std::make_shared<rtp::NullDtlsContextRetriever>();
    mutable std::vector<std::shared_ptr<const dtls::IDtlsContextManager>> managers;
    mutable std::vector<std::shared_ptr<sdp::SdpMedia>> media_;
};

// Plays the source of first valid packets: delegates are collected on registration and called by
// hand through Announce. The registrations share one flag, which turns true when one of them is
// disposed or destroyed. The delegate itself stays in the list after that.
class FakeNotifier final : public rtp::IFirstValidPacketNotifier {
public:
    std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(const InternalDelegateType& delegate) override {
        delegates.push_back(delegate);
        return std::make_unique<test::FlagDisposable>(removed);
    }
    // Passing boost::none builds a source key without an SSRC, the case a listener has to refuse.
    // Only the key and the media index vary; the other arguments are fixed or null.
    void Announce(boost::optional<uint32_t> ssrc, size_t mediaIndex) {
        for (const auto& delegate : delegates) {
            delegate(rtp::StreamIdentifier(1), rtp::RtpMessageHandlerSourceKey(ssrc, sdp::SdpMediaValueType::kVideo),
                     nullptr, nullptr, mediaIndex, nullptr);
        }
    }
    std::vector<InternalDelegateType> delegates;
    std::shared_ptr<std::atomic<bool>> removed = std::make_shared<std::atomic<bool>>(false);
};

// What a head received through its callback.
struct Received {
    // Counts callbacks, while the fields below hold the values of the latest one.
    int calls = 0;
    std::shared_ptr<const protocol::crypto::IDtlsContextRetriever> retriever;
    std::shared_ptr<threading::IDispatcher> dispatcher;
    std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter> dispatchingFilter;
    std::vector<std::string> firstFilters;
    std::vector<std::string> secondFilters;
};

// Reduces each filter to its type name by cutting its printed text at the first bracket:
// "PostingFilter[]" becomes "PostingFilter". Text without a bracket is kept whole, since substr
// then gets npos as its length.
std::vector<std::string> Names(
    std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>> filters) {
    std::vector<std::string> names;
    for (const auto& filter : filters) {
        std::ostringstream text;
        filter->Print(&text);
        names.push_back(text.str().substr(0, text.str().find('[')));
    }
    return names;
}

// Selects the initialization under test; most tests loop over both because the two are expected to
// treat handshakes alike.
enum class Kind { kOrigin, kSubscription };

// The two STUN events differ in the remote port, 6000 and 6001, so the second one is a new
// connection and not a repeat of the first.
enum class Event { kStun, kSecondStun, kDtls };

// Drives one initialization through its life: Create makes it, ProvideCallback stores the head's
// callback, resolving dtls->promise delivers the list of expected DTLS handshakes, and Raise makes
// handshakes happen. The callback writes into received. Tests vary the order of these steps. A
// test that loops over cases renews connections, dtls and received itself, or handshakes and
// counts of one case would leak into the next.
class SocketEndingInitializationTest : public ::testing::Test {
protected:
    // The initializations hold their media weakly: the fixture keeps them. A section with a crypto
    // line is keyed by it, one without by the DTLS handshake.
    std::shared_ptr<sdp::SdpMedia> Media(uint64_t index, bool withCrypto = true) {
        sdp::SdpHasLineValueBuilder::LineContainer lines;
        if (withCrypto) {
            lines.insert(sdp::SdpLineAndEntry(
                1, sdp::test::SdpTestLines::Crypto(1, "AES_CM_128_HMAC_SHA1_80",
                                                   "inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz")));
        }
        // The index is the position at which the section is looked up in the resolved handshake
        // list, so a test has to choose the two together.
        keptMedia.push_back(std::make_shared<sdp::SdpMedia>(
            index, sdp::test::SdpTestLines::Media("video", 9, "UDP/TLS/RTP/SAVPF", {96}), lines,
            sdpObjects.disposableFactory));
        return keptMedia.back();
    }
    // Both ends are loopback addresses with local port 5000, so the remote port alone tells pairs
    // apart. The remote endpoint goes in first.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> Pair(uint16_t remotePort) {
        const auto local = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), remotePort));
        return std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local);
    }
    void Connect(uint16_t remotePort, bool announce = true) {
        const auto candidate = std::make_shared<stun::StunCandidate>(
            stun::StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kUnknown,
            std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{}, sdp::IceCredentials(),
            sdp::IceCredentials(), nullptr, 1);
        const auto connection = std::make_shared<stun::StunConnection>(
            stun::StunMessageTime(), candidate, network::SocketId(network::ProtocolType::kUdp, network::Port(5000)),
            Pair(remotePort), stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(),
            services.eventHandlerFactory);
        // Stored before the event is triggered, so a listener that looks into the collection
        // already finds the connection there. A test may also connect before any listener exists,
        // and then the collection is the one trace of it.
        EXPECT_TRUE(connections->TryAddConnection(connection));
        if (announce) {
            connections->newStunConnectionEvent->Trigger(connection, nullptr);
        }
    }
    void Raise(Event event) {
        switch (event) {
            case Event::kStun:
                Connect(6000);
                break;
            case Event::kSecondStun:
                Connect(6001);
                break;
            case Event::kDtls:
                // Uses the same addresses as the first STUN connection, so both handshakes belong
                // to one remote peer.
                dtls->Complete(Pair(6000));
                break;
        }
        // Work that the event's listeners queued is finished on return, so tests can check results
        // straight after Raise.
        dispatcher->RunAll();
    }

    void Create(Kind kind, const std::shared_ptr<sdp::SdpMedia>& media) {
        // Remembered so that ProvideCallback addresses the initialization made last. Only the
        // pointer of that kind is replaced; one of the other kind from an earlier call stays alive
        // until it is reset.
        kind_ = kind;
        if (kind == Kind::kOrigin) {
            origin = factory.CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
                media, dispatcher, nullptr, connections, nullptr, dtls, notifier, callerLogger);
        } else {
            EXPECT_TRUE(factory.TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
                media, dispatcher, nullptr, connections, nullptr, dtls, callerLogger, &subscription));
        }
    }
    // The head hands over its callback; `inside` runs within the callback.
    void ProvideCallback(std::function<void()> inside = nullptr) {
        // The destination and source arguments are null in both branches, as the tests look at the
        // pieces that come back and not at the head's own objects. The callback holds inside by
        // value because it may be stored and called long after this function has returned.
        if (kind_ == Kind::kOrigin) {
            origin->InitializeOriginPipelineHead(
                nullptr,
                [this, inside](
                    const std::shared_ptr<IRtcpDestinationOrigin>&,
                    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                    const std::shared_ptr<threading::IDispatcher>& used,
                    const std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>&
                        dispatchingFilter,
                    std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>>
                        first,
                    std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>>
                        second) {
                    // Recorded before the inner step runs, so a nested callback counts as the
                    // second call and its values are the ones that remain in received.
                    Record(retriever, used, dispatchingFilter, first, second);
                    if (inside) {
                        inside();
                    }
                });
        } else {
            subscription->InitializeSubscriptionPipelineHead(
                nullptr, nullptr,
                [this, inside](
                    const std::shared_ptr<IRtcpDestinationSubscription>&,
                    const std::shared_ptr<IRtcpSourceSubscription>&,
                    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                    const std::shared_ptr<threading::IDispatcher>& used,
                    const std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>&
                        dispatchingFilter,
                    std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>>
                        first,
                    std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>>
                        second) {
                    Record(retriever, used, dispatchingFilter, first, second);
                    if (inside) {
                        inside();
                    }
                });
        }
        // When called from within a callback this is a nested run; otherwise it completes whatever
        // storing the callback has queued.
        dispatcher->RunAll();
    }
    void Record(
        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
        const std::shared_ptr<threading::IDispatcher>& used,
        const std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>& dispatchingFilter,
        std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>> first,
        std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>> second) {
        ++received.calls;
        received.retriever = retriever;
        received.dispatcher = used;
        received.dispatchingFilter = dispatchingFilter;
        // The names are taken during the callback: an initializer_list does not own its elements,
        // and its array may be gone once the call returns.
        received.firstFilters = Names(first);
        received.secondFilters = Names(second);
    }

    // Members are initialized in declaration order and many use earlier ones: readers needs
    // bufferFactory, destinationFactory needs logger, converter, readers and clock, and factory
    // needs retrievers and destinationFactory. Moving one up can hand a null or unbuilt object to
    // another.
    tavrin::test::ThreadingTestServices services;
    sdp::test::SdpTestObjects sdpObjects;
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("RtcpHeadInitializationFactory", boost::none, false);
    std::shared_ptr<logging::Logger> callerLogger = std::make_shared<logging::Logger>("Caller", 42u, true);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter =
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader());
    std::shared_ptr<RtcpDestinationFactory> destinationFactory = std::make_shared<RtcpDestinationFactory>(
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger), converter,
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
        bufferFactory, std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory), readers.GetIndexWriter(), clock, logger);
    // One instance serves the whole test because factory is built with it; tests that loop clear
    // its records rather than replace it.
    std::shared_ptr<FakeRetrieverFactory> retrievers = std::make_shared<FakeRetrieverFactory>();
    RtcpDestinationPipelineHeadInitializationFactory factory{retrievers, destinationFactory, nullptr, converter,
                                                             logger};
    // The fixture's strong reference. Resetting it lets a test show what an initialization does
    // once its dispatcher is gone.
    std::shared_ptr<QueueDispatcher> dispatcher = std::make_shared<QueueDispatcher>();
    std::shared_ptr<stun::StunConnectionCollection> connections =
        std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
    std::shared_ptr<protocol::test::FakeDtlsContextManager> dtls =
        std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::vector<std::shared_ptr<sdp::SdpMedia>> keptMedia;
    Kind kind_ = Kind::kOrigin;
    std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization> origin;
    std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization> subscription;
    Received received;
};

struct HandshakeCase {
    const char* name;
    // The manager's list, made from the local description as it was set.
    bool dtlsExpected;
    // The section the head keys from, as negotiated.
    bool sectionHasCrypto;
    // Raised in this order after the handshake list has been resolved, with the dispatcher drained
    // after each.
    std::vector<Event> events;
    // Expected callbacks after the last event, not after each one.
    int calls;
};

TEST_F(SocketEndingInitializationTest, TheHeadGetsItsPiecesOnceEveryExpectedHandshakeIsDone) {
    const std::vector<HandshakeCase> cases = {
        {"stun alone, no dtls expected", false, true, {Event::kStun}, 1},
        {"a second stun connection builds nothing more", false, true, {Event::kStun, Event::kSecondStun}, 1},
        {"dtls expected, stun alone", true, false, {Event::kStun}, 0},
        {"dtls expected, dtls alone", true, false, {Event::kDtls}, 0},
        {"stun then dtls", true, false, {Event::kStun, Event::kDtls}, 1},
        {"dtls then stun", true, false, {Event::kDtls, Event::kStun}, 1},
        {"a later dtls handshake builds nothing more", true, false, {Event::kStun, Event::kDtls, Event::kDtls}, 1},
        {"nothing happens", false, true, {}, 0},
        // An offer with crypto lines and a fingerprint, answered without crypto lines: the list still
        // names no handshake, but only the handshake brings the section's keys.
        {"crypto answered away, stun alone", false, false, {Event::kStun}, 0},
        {"crypto answered away, stun then dtls", false, false, {Event::kStun, Event::kDtls}, 1},
    };
    // Every case runs for both kinds with the same expectations, so a difference between the two
    // initializations shows up under the traced name.
    for (const Kind kind : {Kind::kOrigin, Kind::kSubscription}) {
        for (const auto& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (kind == Kind::kOrigin ? " (origin)" : " (subscription)"));
            // The old initialization goes first, then the connections and the manager it listened
            // to are replaced, so no listener of the previous case can add to the new count.
            origin.reset();
            subscription.reset();
            connections = std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
            dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
            received = Received{};
            // Index 1 goes with a list of two whose first entry is always false: an initialization
            // that read entry 0 would miss the expected DTLS handshake and call back after STUN
            // alone.
            const auto media = Media(1, each.sectionHasCrypto);
            Create(kind, media);
            ProvideCallback();
            dtls->promise->Resolve({false, each.dtlsExpected});
            dispatcher->RunAll();
            // The RTCP component must be asked of the manager when the list expects DTLS or when
            // the section has no crypto line. For list value false without crypto the result is
            // one kRtcp entry; for false with crypto it is empty.
            EXPECT_EQ(dtls->components, each.dtlsExpected || !each.sectionHasCrypto
                                            ? std::vector<dtls::IceComponentId>{dtls::IceComponentId::kRtcp}
                                            : std::vector<dtls::IceComponentId>{});
            for (const Event event : each.events) {
                Raise(event);
            }
            // Fatal on a mismatch, since the checks below are meaningful only if the callback came
            // as expected.
            ASSERT_EQ(received.calls, each.calls);
            if (each.calls == 0) {
                continue;
            }
            EXPECT_EQ(received.retriever, retrievers->retriever);
            // Exactly one retriever per served case. The records are cleared only at the end of
            // such a case, so a case with no callback that had asked for a retriever anyway would
            // make the next served case fail here.
            ASSERT_EQ(retrievers->media_.size(), 1u);
            EXPECT_EQ(retrievers->media_[0], media);
            EXPECT_EQ(retrievers->managers[0], dtls);
            EXPECT_EQ(received.dispatcher, dispatcher);
            EXPECT_EQ(received.firstFilters, std::vector<std::string>{"InactiveStunConnectionPacketDroppingFilter"});
            EXPECT_EQ(received.secondFilters, std::vector<std::string>{"SocketSendingRtcpDestination"});
            retrievers->media_.clear();
            retrievers->managers.clear();
        }
    }
}

TEST_F(SocketEndingInitializationTest, HandshakesDoneBeforeTheListenersExistStillCount) {
    for (const Kind kind : {Kind::kOrigin, Kind::kSubscription}) {
        SCOPED_TRACE(kind == Kind::kOrigin ? "origin" : "subscription");
        connections = std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
        dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
        received = Received{};
        // The connection is made before the initialization exists, so its event reaches nobody.
        // The section has a crypto line and the list says false, so STUN is all that is awaited,
        // and it has to be found in the collection itself.
        Connect(6000);
        Create(kind, Media(0));
        ProvideCallback();
        dtls->promise->Resolve({false});
        dispatcher->RunAll();
        EXPECT_EQ(received.calls, 1);
    }
}

// The head's callback calls back into its initialization (and prints it): with the lock held over
// the callback, this deadlocks.
TEST_F(SocketEndingInitializationTest, AHeadMayCallBackIntoItsInitializationFromItsCallback) {
    for (const Kind kind : {Kind::kOrigin, Kind::kSubscription}) {
        SCOPED_TRACE(kind == Kind::kOrigin ? "origin" : "subscription");
        connections = std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
        dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
        received = Received{};
        Create(kind, Media(0));
        std::string printed;
        bool reentered = false;
        // The flag and the text are captured by reference, which holds because the callback is
        // served before this loop iteration ends. The early return keeps a repeated call from
        // recursing without end.
        ProvideCallback([&] {
            if (reentered) {
                return;
            }
            reentered = true;
            std::ostringstream text;
            // Only the origin side takes a handler for new SSRCs, so the subscription is
            // re-entered through Print and the stored callback alone.
            if (kind == Kind::kOrigin) {
                origin->Print(&text);
                origin->ProvideNewSsrcHandler(
                    nullptr, [](const std::shared_ptr<IRtcpDestinationOrigin>&, rtp::parsing::RtpSsrc, uint64_t) {});
            } else {
                subscription->Print(&text);
            }
            printed = text.str();
            // A new callback stored from inside is served once, at once.
            ProvideCallback();
        });
        dtls->promise->Resolve({false});
        dispatcher->RunAll();
        Raise(Event::kStun);
        EXPECT_TRUE(reentered);
        // The outer callback records call 1, then its inner step stores a callback without an
        // inner step, which records call 2. A higher count would mean that the first callback was
        // served again.
        EXPECT_EQ(received.calls, 2) << "the callback, then the one stored from inside it";
        EXPECT_NE(printed.find("[ThreadSafeDispatcher=QueueDispatcher[]]"), std::string::npos) << printed;
    }
}

TEST_F(SocketEndingInitializationTest, ACallbackStoredAfterCompletionIsServedAtOnce) {
    for (const Kind kind : {Kind::kOrigin, Kind::kSubscription}) {
        SCOPED_TRACE(kind == Kind::kOrigin ? "origin" : "subscription");
        connections = std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
        dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
        received = Received{};
        Create(kind, Media(0));
        dtls->promise->Resolve({false});
        dispatcher->RunAll();
        // STUN is the last thing awaited here, so the pieces are ready while no callback is
        // stored; the count of 0 shows that completion alone calls nothing.
        Raise(Event::kStun);
        EXPECT_EQ(received.calls, 0);
        ProvideCallback();
        EXPECT_EQ(received.calls, 1);
        // A further connection after completion must not serve the same callback a second time.
        Raise(Event::kSecondStun);
        EXPECT_EQ(received.calls, 1);
    }
}

// The index is valid when it is less than the length of the list, whatever the entry there says.
struct IndexCase {
    uint64_t mediaIndex;
    std::vector<bool> list;
    bool valid;
};

TEST_F(SocketEndingInitializationTest, AMediaIndexOutsideTheExpectedHandshakesIsReportedAndExpectsNothing) {
    // The invalid cases are one past the end (index 1 of 1), far past it (5 of 2) and an empty
    // list, where even index 0 is outside.
    const std::vector<IndexCase> cases = {
        {0, {true}, true}, {1, {false, true}, true}, {1, {true}, false}, {5, {true, true}, false}, {0, {}, false},
    };
    for (const Kind kind : {Kind::kOrigin, Kind::kSubscription}) {
        for (const auto& each : cases) {
            SCOPED_TRACE("index " + std::to_string(each.mediaIndex) + " of " + std::to_string(each.list.size()) +
                         (kind == Kind::kOrigin ? " (origin)" : " (subscription)"));
            connections = std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
            dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
            received = Received{};
            Create(kind, Media(each.mediaIndex));
            ProvideCallback();
            {
                // Both captures are limited to this block, so they count what resolving the list
                // causes and nothing from creation or from the handshakes raised later.
                tavrin::test::ExpectedDebugAssertions expected;
                tavrin::test::CapturedWarnings warnings;
                dtls->promise->Resolve(std::vector<bool>(each.list));
                dispatcher->RunAll();
                EXPECT_EQ(expected.Count(), each.valid ? 0u : 1u);
                EXPECT_EQ(warnings.Contains("] expected DTLS handshakes of the description"), !each.valid);
            }
            // An invalid index must leave no listener behind, on the STUN side or the DTLS side;
            // that is why the handshakes raised below cannot lead to a callback.
            EXPECT_EQ(connections->newStunConnectionEvent->GetListenerCount(), each.valid ? 1u : 0u);
            // The validity test has to come first: it keeps the list from being read outside its
            // bounds. For index 1 of {false, true} one handler is expected, for a false entry
            // none, as the section has a crypto line.
            EXPECT_EQ(dtls->handlers.size(), each.valid && each.list[each.mediaIndex] ? 1u : 0u);
            // Both handshakes are raised in each case, so a valid one completes whether or not its
            // entry asks for DTLS, and an invalid one gets every chance to call back wrongly.
            Raise(Event::kStun);
            Raise(Event::kDtls);
            EXPECT_EQ(received.calls, each.valid ? 1 : 0);
        }
    }
}

TEST_F(SocketEndingInitializationTest, FirstValidPacketsGiveTheHeadTheirSsrcsAndMediaIndexes) {
    Create(Kind::kOrigin, Media(0));
    std::vector<std::pair<uint32_t, uint64_t>> announced;
    // Arrives before the head has a handler, so the pair (1111, 3) has to be held back.
    notifier->Announce(1111u, 3);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        // A key without an SSRC gives one assertion and a warning that names the key. It is not
        // kept either: the list compared at the end has no entry for it.
        notifier->Announce(boost::none, 0);
        EXPECT_EQ(expected.Count(), 1u);
        EXPECT_TRUE(warnings.Contains(
            "Ssrc must be initialized for source key [RtpMessageHandlerSourceKey[Ssrc=N/A, SdpMediaType=video]]"));
    }
    // Kept until the head's handler comes, then given in order.
    origin->ProvideNewSsrcHandler(
        nullptr, [&](const std::shared_ptr<IRtcpDestinationOrigin>&, rtp::parsing::RtpSsrc ssrc, uint64_t mediaIndex) {
            announced.emplace_back(ssrc.GetValue(), mediaIndex);
        });
    // With the handler in place this pair is handed over directly. The test never runs the
    // dispatcher, so a delivery that went through the queue would be missing below.
    notifier->Announce(2222u, 7);
    EXPECT_EQ(announced, (std::vector<std::pair<uint32_t, uint64_t>>{{1111, 3}, {2222, 7}}));
}

TEST_F(SocketEndingInitializationTest, WithoutADispatcherCreationThrowsAndLeavesNoListener) {
    try {
        factory.CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
            Media(0), nullptr, nullptr, connections, nullptr, dtls, notifier, callerLogger);
        // Reached only if creation did not throw; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("threadsafeDispatcher needs to be valid"), std::string::npos);
    }
    // The flag is set by disposing a registration, so true proves both that the listener had been
    // registered before the throw and that it was released again.
    EXPECT_TRUE(notifier->removed->load());
    std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization> untouched;
    EXPECT_THROW(factory.TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
                     Media(0), nullptr, nullptr, connections, nullptr, dtls, callerLogger, &untouched),
                 system::TavrinException);
    // The output pointer must be left alone when creation throws.
    EXPECT_EQ(untouched, nullptr);
}

TEST_F(SocketEndingInitializationTest, AnInitializationGoneBeforeTheListResolvesRegistersNothing) {
    for (const Kind kind : {Kind::kOrigin, Kind::kSubscription}) {
        Create(kind, Media(0));
        // Create fills one of the two pointers; resetting both drops the initialization whichever
        // kind it was, before the promise is resolved.
        origin.reset();
        subscription.reset();
        dtls->promise->Resolve({true});
        // Checked without a run: even queueing work for an initialization that is gone would count
        // as a failure. The list says true, so a live one would have registered for both STUN and
        // DTLS.
        EXPECT_EQ(dispatcher->Queued(), 0u);
        EXPECT_EQ(connections->newStunConnectionEvent->GetListenerCount(), 0u);
        EXPECT_TRUE(dtls->handlers.empty());
        // The promise of the old manager is already resolved, so the next kind needs a new one.
        // The connections can be reused, as the check above found no listener on them.
        dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
    }
}

TEST_F(SocketEndingInitializationTest, ProductsOfOneFactoryHaveHandshakeStatusesOfTheirOwn) {
    Create(Kind::kSubscription, Media(0));
    // Keeps the first product alive when the second Create below replaces subscription, so both
    // exist side by side.
    const auto first = subscription;
    // Counted apart from received, which is left at zero for the second product.
    int firstCalls = 0;
    first->InitializeSubscriptionPipelineHead(
        nullptr, nullptr,
        [&](const std::shared_ptr<IRtcpDestinationSubscription>&, const std::shared_ptr<IRtcpSourceSubscription>&,
            const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>&,
            const std::shared_ptr<threading::IDispatcher>&,
            const std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>&,
            std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>>,
            std::initializer_list<std::shared_ptr<SocketEndingRtcpDestinationPipelineHeadInitializationFilter>>) {
            ++firstCalls;
        });
    // An entry of true makes the first product wait for both handshakes, which are then raised in
    // turn.
    dtls->promise->Resolve({true});
    dispatcher->RunAll();
    Raise(Event::kStun);
    Raise(Event::kDtls);
    ASSERT_EQ(firstCalls, 1);
    // A second product for the same connection still waits for handshakes of its own: the STUN
    // connection exists, the DTLS handshake is not seen again.
    Create(Kind::kSubscription, Media(0));
    // The promise was resolved for the first product, so the second gets its list without another
    // Resolve. Sharing the finished status of the first would show here as a call.
    ProvideCallback();
    dispatcher->RunAll();
    EXPECT_EQ(received.calls, 0);
    // The DTLS handshake raised anew is the piece the second product lacked, and its callback
    // follows at once.
    Raise(Event::kDtls);
    EXPECT_EQ(received.calls, 1);
}

TEST_F(SocketEndingInitializationTest, TheDispatchingFilterHopsOntoTheConnectionDispatcher) {
    Create(Kind::kOrigin, Media(0));
    ProvideCallback();
    dtls->promise->Resolve({false});
    dispatcher->RunAll();
    Raise(Event::kStun);
    ASSERT_EQ(received.calls, 1);
    std::ostringstream text;
    received.dispatchingFilter->Print(&text);
    // PerformDispatchInsteadOfPost=1 matters on the dispatcher's own thread: the filter then
    // passes the payload on at once instead of queueing it behind other work.
    EXPECT_EQ(text.str(), "DispatchingRtcpPayloadFilter[Dispatcher=QueueDispatcher[], PerformDispatchInsteadOfPost=1]");
    int passed = 0;
    const RtcpPayloadSink sink = [&](RtcpPayloadFlow) { ++passed; };
    // Called outside a run, so the dispatcher queues the work and the sink is not reached until
    // RunAll. The payload can be null because the sink here only counts.
    received.dispatchingFilter->ApplyFilter(nullptr, sink);
    EXPECT_EQ(passed, 0) << "queued off the dispatcher's thread";
    dispatcher->RunAll();
    EXPECT_EQ(passed, 1);
}

TEST_F(SocketEndingInitializationTest, PrintsShowAnExpiredDispatcher) {
    Create(Kind::kOrigin, Media(0));
    Create(Kind::kSubscription, Media(0));
    // Drops the fixture's reference while both initializations live. They must not keep the
    // dispatcher alive themselves, or the texts below would show its name instead of the expired
    // mark.
    dispatcher.reset();
    std::ostringstream originText;
    std::ostringstream subscriptionText;
    origin->Print(&originText);
    subscription->Print(&subscriptionText);
    EXPECT_EQ(originText.str(),
              "SocketEndingRtcpDestinationOriginPipelineHeadInitialization[ThreadSafeDispatcher=[Expired]]");
    EXPECT_EQ(subscriptionText.str(),
              "SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization[ThreadSafeDispatcher=[Expired]]");
}

TEST_F(SocketEndingInitializationTest, TheFactoryMakesStreamEndingInitializationsOverItsDispatcher) {
    const auto calls = std::make_shared<std::vector<std::string>>();
    // The two SSRCs with their media indexes are given up front, since no packets arrive here to
    // announce them. In the fake subscription the last 7 is the stream identifier, the one printed
    // as SourceIdentifier; the 7 before it is the subscription's.
    const auto originSide = factory.CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
        {{rtp::parsing::RtpSsrc(1111), 0}, {rtp::parsing::RtpSsrc(2222), 1}},
        std::make_shared<test::FakeSourceSubscription>("S", calls, 7, 7), dispatcher, callerLogger);
    const auto subscriptionSide = factory.CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        std::make_shared<test::FakeSourceOrigin>("O", calls, 9), dispatcher, callerLogger);
    std::ostringstream originText;
    std::ostringstream subscriptionText;
    originSide->Print(&originText);
    subscriptionSide->Print(&subscriptionText);
    EXPECT_EQ(originText.str(),
              "StreamEndingRtcpDestinationOriginPipelineHeadInitialization[SourceIdentifier=7, MediaSsrcs=Ssrc=1111, "
              "MediaIndexInSdp=0, Ssrc=2222, MediaIndexInSdp=1]");
    EXPECT_EQ(subscriptionText.str(),
              "StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization[SourceIdentifier=9]");
    std::vector<std::pair<uint32_t, uint64_t>> announced;
    // The handler is served during this call, in the order of the list given at creation: no
    // notifier is involved and the dispatcher is not run before the check.
    originSide->ProvideNewSsrcHandler(
        nullptr, [&](const std::shared_ptr<IRtcpDestinationOrigin>&, rtp::parsing::RtpSsrc ssrc, uint64_t mediaIndex) {
            announced.emplace_back(ssrc.GetValue(), mediaIndex);
        });
    EXPECT_EQ(announced, (std::vector<std::pair<uint32_t, uint64_t>>{{1111, 0}, {2222, 1}}));
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
