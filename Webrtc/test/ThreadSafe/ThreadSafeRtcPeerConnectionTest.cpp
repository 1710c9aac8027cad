/*
 * Tests a facade that puts a peer connection behind a dispatcher. A builder makes the inner
 * connection on the dispatcher's thread; the facade then forwards calls to that thread, passes
 * events and callbacks on with itself in place of the inner connection, and has the inner
 * connection released there. The inner connection is a mock with real event handlers that records
 * the thread it is destroyed on. Creating the facade moves the fixture's share of it away, which
 * leaves the facade as its owner, so tests can follow its lifetime. Gates hold the dispatcher to
 * keep work queued, and empty work posted behind other work serves as a fence.
 */
#include "Webrtc/ThreadSafeRtcPeerConnection.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/IPromise.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Webrtc/RtcSessionDescription.h"
#include "WebrtcTest/MockRtcPeerConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace tavrin {
namespace webrtc {
namespace {

using testing::_;
using testing::NiceMock;

// Used as the call time-out where the dispatcher is held and cannot answer. It must still leave a
// dispatcher that has been let go enough time to answer.
constexpr std::chrono::microseconds kShortTimeout{100'000};

// The inner connection: real event handlers behind the registrations, and a record of the thread
// its destructor ran on.
class InnerConnection : public NiceMock<tavrin::webrtc::test::MockRtcPeerConnection> {
public:
    // The thread record is shared because the tests read it after this object has been destroyed.
    InnerConnection(const std::shared_ptr<const event::EventHandlerFactory>& events,
                    std::shared_ptr<std::atomic<std::thread::id>> destroyedOn)
        : destroyedOn_(std::move(destroyedOn)),
          addStream(events->CreateEventHandler<StreamEventHandler>()),
          signalingStateChange(events->CreateEventHandler<ConnectionEventHandler>()) {
        // The id that the expected log and print texts contain.
        ON_CALL(*this, GetPeerConnectionId()).WillByDefault(testing::Return(42));
        // Defaults rather than expectations, so a test need not say how often the facade
        // registers. Each one returns a real registration, and dropping that takes the listener
        // off again.
        ON_CALL(*this, RegisterOnAddStreamHandler(_)).WillByDefault([this](const auto& handler) {
            return addStream->AddListener(handler, "");
        });
        ON_CALL(*this, RegisterOnSignalingStateChangeHandler(_)).WillByDefault([this](const auto& handler) {
            return signalingStateChange->AddListener(handler, "");
        });
        // Goes through the addresses of the members because a list of the pointers themselves
        // would hold copies and leave the members null. The default actions use these handlers, so
        // they have to exist before the first registration.
        for (auto* registration : {&negotiationNeeded, &iceCandidate, &iceConnection, &iceGathering}) {
            *registration = events->CreateEventHandler<ConnectionEventHandler>();
        }
        removeStream = events->CreateEventHandler<StreamEventHandler>();
        ON_CALL(*this, RegisterOnNegotiationNeededHandler(_)).WillByDefault([this](const auto& handler) {
            return negotiationNeeded->AddListener(handler, "");
        });
        ON_CALL(*this, RegisterOnRemoveStreamHandler(_)).WillByDefault([this](const auto& handler) {
            return removeStream->AddListener(handler, "");
        });
        ON_CALL(*this, RegisterOnIceCandidateHandler(_)).WillByDefault([this](const auto& handler) {
            return iceCandidate->AddListener(handler, "");
        });
        ON_CALL(*this, RegisterOnIceConnectionStateChangeHandler(_)).WillByDefault([this](const auto& handler) {
            return iceConnection->AddListener(handler, "");
        });
        ON_CALL(*this, RegisterOnIceGatheringStateChangeHandler(_)).WillByDefault([this](const auto& handler) {
            return iceGathering->AddListener(handler, "");
        });
    }
    // A default thread id in the record therefore means that the connection is still alive.
    ~InnerConnection() override { *destroyedOn_ = std::this_thread::get_id(); }

    // Sums the listeners of all seven handlers. A facade that listens once on each gives 7, and
    // one that has let go gives 0.
    uint64_t RelayCount() const {
        return addStream->GetListenerCount() + removeStream->GetListenerCount() +
               signalingStateChange->GetListenerCount() + negotiationNeeded->GetListenerCount() +
               iceCandidate->GetListenerCount() + iceConnection->GetListenerCount() + iceGathering->GetListenerCount();
    }

    std::shared_ptr<std::atomic<std::thread::id>> destroyedOn_;
    // The handlers are public so that a test can trigger them as if the connection itself had
    // raised the event.
    std::shared_ptr<StreamEventHandler> addStream;
    std::shared_ptr<ConnectionEventHandler> signalingStateChange;
    std::shared_ptr<StreamEventHandler> removeStream;
    std::shared_ptr<ConnectionEventHandler> negotiationNeeded;
    std::shared_ptr<ConnectionEventHandler> iceCandidate;
    std::shared_ptr<ConnectionEventHandler> iceConnection;
    std::shared_ptr<ConnectionEventHandler> iceGathering;
};

// Builds the inner connection through a function the test chooses; records the building thread.
class FakeBuilder : public IRtcPeerConnectionBuilder {
public:
    using BuildFunction = std::function<bool(std::shared_ptr<IRtcPeerConnection>*, std::string*)>;
    // The function fills the connection or the error text and returns whether it succeeded; it may
    // also throw or block.
    explicit FakeBuilder(BuildFunction build) : build_(std::move(build)) {}

    // The setters drop their argument and return the builder, so a chain of calls still works.
    IRtcPeerConnectionBuilder& WithRtcPeerConnectionId(std::uint64_t) override { return *this; }
    IRtcPeerConnectionBuilder& WithGeneratedRtcPeerConnectionId(std::uint64_t*) override { return *this; }
    IRtcPeerConnectionBuilder& WithITlsCertificateAndRsaKey(
        const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>&) override {
        return *this;
    }
    IRtcPeerConnectionBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&) override {
        return *this;
    }
    IRtcPeerConnectionBuilder& WithRtcConfiguration(const std::shared_ptr<RtcConfiguration>&) override { return *this; }
    IRtcPeerConnectionBuilder& WithRtcSocketOptions(const std::shared_ptr<RtcSocketOptions>&) override { return *this; }
    IRtcPeerConnectionBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>&) override { return *this; }
    IRtcPeerConnectionBuilder& WithStreamingSourceMapping(const StreamingSourceMapping&) override { return *this; }
    IRtcPeerConnectionBuilder& WithLocalMediaStreamDecorator(const std::shared_ptr<IMediaStreamDecorator>&) override {
        return *this;
    }
    IRtcPeerConnectionBuilder& WithSteamEndingStreams(const std::vector<std::shared_ptr<IStreamOrigin>>&) override {
        return *this;
    }
    IRtcPeerConnectionBuilder& WithThreadsafeDispatcher(
        const std::shared_ptr<threading::ThreadsafeDispatcher>&) override {
        return *this;
    }
    // Refuses without touching its outputs. The facade has to be made from the plain build below,
    // so creation that went through here would fail.
    bool TryBuildThreadSafeRtcPeerConnection(std::shared_ptr<IRtcPeerConnection>*, std::string*) override {
        return false;
    }
    bool TryBuildPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                std::string* errorMessage) const override {
        // Noted before the function runs, so the thread is known even if the build fails or
        // throws.
        builtOn = std::this_thread::get_id();
        return build_(connection, errorMessage);
    }
    std::shared_ptr<IRtcPeerConnection> HardAssertBuildThreadSafeRtcPeerConnection() override { return nullptr; }

    // Mutable because the build method is const, and atomic because the build and the test run on
    // different threads.
    mutable std::atomic<std::thread::id> builtOn{};

private:
    BuildFunction build_;
};

// A dispatcher that discards every piece of work unrun, as a stopped one does.
class DiscardingDispatcher : public threading::IDispatcher {
public:
    void Dispatch(std::function<void()>&& work, const char*) override { std::function<void()> dropped(work); }
    void Post(std::function<void()>&& work, const char*) override { std::function<void()> dropped(work); }
    // Answers no on each thread, so a caller that asks first does not run its work in place but
    // hands it over to be discarded.
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "DiscardingDispatcher"; }
};

// Holds the dispatcher thread until released. The held work shares the gate's state, so a gate that
// opens as it goes never leaves that work waking on freed memory.
class Gate {
public:
    // Returns only when the thread is really held, so work posted afterwards waits behind the
    // gate. Do not call it on the dispatcher's own thread, where the posted work could not start
    // while this waits.
    void Hold(threading::IDispatcher& dispatcher) {
        dispatcher.Post(
            [state = state_] {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->held = true;
                state->changed.notify_all();
                // Waiting gives up the mutex, which lets Hold and Open take it. The condition
                // covers spurious wake-ups and a gate that was opened before this wait began.
                state->changed.wait(lock, [&state] { return state->open; });
            },
            "Gate");
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->changed.wait(lock, [this] { return state_->held; });
    }
    void Open() {
        // The flag changes under the mutex, so the held thread cannot miss the change between its
        // check and its wait. Opening twice does no harm.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }
    // A test that leaves early on a failed assertion still frees the thread.
    ~Gate() { Open(); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        // Stays true once set: a gate that has been opened does not hold a thread again.
        bool open = false;
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

class ThreadSafeRtcPeerConnectionTest : public testing::Test {
protected:
    ThreadSafeRtcPeerConnectionTest()
        : dispatcher_(threading_.dispatcherFactory->EnsureThreadSafety(
              threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
                  100, "FacadeTest", threading::ProducerConsumerOverflowPolicy::Fail, false))) {
        // Learns the id of the dispatcher's thread, which the tests compare with.
        dispatcher_->Dispatch([this] { dispatcherThread_ = std::this_thread::get_id(); }, "test");
        // Waits behind the work above, so the id has been written and is visible before a test
        // reads it.
        RunOnDispatcher([] {});
        inner_ = std::make_shared<InnerConnection>(threading_.eventHandlerFactory, innerDestroyedOn_);
    }

    // Moves the connection out instead of copying the pointer. The fixture keeps no share, so the
    // thread that drops the facade's share is the one that destroys the connection. It serves one
    // build; after that the fixture's pointer is empty.
    std::shared_ptr<FakeBuilder> BuilderOfInner() {
        return std::make_shared<FakeBuilder>([this](std::shared_ptr<IRtcPeerConnection>* out, std::string*) {
            *out = std::move(inner_);
            return true;
        });
    }

    // Fills in the arguments that the tests do not vary. A null dispatcher selects the fixture's
    // own.
    bool Create(const std::shared_ptr<FakeBuilder>& builder, std::shared_ptr<ThreadSafeRtcPeerConnection>* out,
                std::string* error, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher = nullptr,
                std::chrono::microseconds timeout = ThreadSafeRtcPeerConnection::kDefaultCallTimeout) {
        return ThreadSafeRtcPeerConnection::TryCreateThreadSafeRtcPeerConnection(
            builder, dispatcher ? dispatcher : dispatcher_, nullptr, eventHandlers_, threading_.dispatcherFactory,
            logger_, out, error, timeout);
    }

    std::shared_ptr<ThreadSafeRtcPeerConnection> CreateFacade(
        std::chrono::microseconds timeout = ThreadSafeRtcPeerConnection::kDefaultCallTimeout) {
        // Taken before the build empties inner_. The view holds no share and must not be used once
        // the facade has released the connection.
        innerView_ = inner_.get();
        std::shared_ptr<ThreadSafeRtcPeerConnection> facade;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // this function. A failure leaves the returned pointer null.
        EXPECT_TRUE(Create(BuilderOfInner(), &facade, &error, nullptr, timeout)) << error;
        return facade;
    }

    // Waits until the work has run, which is why capturing locals by reference holds. With empty
    // work it is a fence for whatever was posted before. Calling it on the dispatcher's thread
    // would block the thread that has to run the work.
    void RunOnDispatcher(std::function<void()> work) {
        std::promise<void> done;
        dispatcher_->Post(
            [&] {
                work();
                done.set_value();
            },
            "test");
        done.get_future().wait();
    }

    tavrin::test::ThreadingTestServices threading_;
    // Makes the facade's own handlers; those of the inner connection come from the factory in
    // threading_.
    std::shared_ptr<event::EventHandlerFactory> eventHandlers_ =
        std::make_shared<event::EventHandlerFactory>(threading_.disposableFactory);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("FacadeTest", boost::none, true);
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    std::thread::id dispatcherThread_;
    // Holds the default id until the inner connection is destroyed, then the id of the thread that
    // did it.
    std::shared_ptr<std::atomic<std::thread::id>> innerDestroyedOn_ = std::make_shared<std::atomic<std::thread::id>>();
    std::shared_ptr<InnerConnection> inner_;
    InnerConnection* innerView_ = nullptr;
};

TEST_F(ThreadSafeRtcPeerConnectionTest, CreationBuildsOnTheDispatcherAndLogsTheId) {
    // Has to exist before the facade is made, since the line looked for is logged during creation.
    tavrin::test::CapturingLogSink logs;
    auto builder = BuilderOfInner();
    std::shared_ptr<ThreadSafeRtcPeerConnection> facade;
    std::string error;
    ASSERT_TRUE(Create(builder, &facade, &error));
    EXPECT_EQ(builder->builtOn.load(), dispatcherThread_);
    EXPECT_EQ(facade->GetPeerConnectionId(), 42u);
    std::ostringstream address;
    // Streamed as a plain pointer because the text form of an address varies between platforms;
    // the expected strings are built from this form.
    address << static_cast<const void*>(facade.get());
    EXPECT_TRUE(logs.Contains("Constructed thread-safe PC [" + address.str() + "] with ID [42]"));
    std::ostringstream printed;
    facade->Print(&printed);
    EXPECT_EQ(printed.str(), "ThreadSafeRtcPeerConnection[" + address.str() + "] with ID [42]");
}

TEST_F(ThreadSafeRtcPeerConnectionTest, CreationOnTheDispatcherThreadRunsInline) {
    auto builder = BuilderOfInner();
    bool created = false;
    std::shared_ptr<ThreadSafeRtcPeerConnection> facade;
    RunOnDispatcher([&] {
        std::string error;
        // A queued build would never run while this work holds the thread: the time-out would fail it.
        created = Create(builder, &facade, &error, nullptr, std::chrono::microseconds(1));
    });
    EXPECT_TRUE(created);
    EXPECT_EQ(builder->builtOn.load(), dispatcherThread_);
    // The last share is dropped on the dispatcher's thread as well, so the release must not wait
    // for that same thread.
    RunOnDispatcher([&] { facade.reset(); });
}

TEST_F(ThreadSafeRtcPeerConnectionTest, ABuilderFailureLeavesTheOutputEmptyWithTheBuildersReason) {
    auto failing = std::make_shared<FakeBuilder>([](std::shared_ptr<IRtcPeerConnection>*, std::string* error) {
        *error = "Unable to get UDP Socket [x]";
        return false;
    });
    std::shared_ptr<ThreadSafeRtcPeerConnection> facade;
    std::string error;
    EXPECT_FALSE(Create(failing, &facade, &error));
    EXPECT_EQ(facade, nullptr);
    // The reason comes through unchanged, with nothing added by the facade.
    EXPECT_EQ(error, "Unable to get UDP Socket [x]");

    // The return type is spelled out because a body that only throws would be deduced as void.
    auto throwing = std::make_shared<FakeBuilder>([](std::shared_ptr<IRtcPeerConnection>*, std::string*) -> bool {
        throw system::TavrinException("timeSeriesBuilderFactory_ needs to be initialized", __FILE__, __LINE__);
    });
    // The builder throws on the dispatcher's thread, yet the exception must reach the thread that
    // asked for the creation.
    EXPECT_THROW(Create(throwing, &facade, &error), system::TavrinException);
    EXPECT_EQ(facade, nullptr);
}

TEST_F(ThreadSafeRtcPeerConnectionTest, ABuildThatOutlivesTheWaitFailsAndItsConnectionIsClosedOnTheDispatcher) {
    // Running into the time-out raises one debug assertion, which is counted below.
    tavrin::test::ExpectedDebugAssertions expected;
    std::promise<void> release;
    // Shared, because the build function is stored in a std::function and must be copyable.
    std::shared_future<void> released = release.get_future().share();
    auto late = std::make_shared<InnerConnection>(threading_.eventHandlerFactory, innerDestroyedOn_);
    // Set while the test still holds the connection: nobody receives a late connection, so it has
    // to be closed before it is released.
    EXPECT_CALL(*late, Close()).Times(1);
    // The extra pointer lets the stored function move the connection out and keep no share. With
    // the connection captured directly, the builder would keep it alive and the weak pointer would
    // not expire.
    auto slot = std::make_shared<std::shared_ptr<InnerConnection>>(std::move(late));
    std::weak_ptr<InnerConnection> weakLate = *slot;
    auto builder =
        std::make_shared<FakeBuilder>([released, slot](std::shared_ptr<IRtcPeerConnection>* out, std::string*) {
            released.wait();
            *out = std::move(*slot);
            return true;
        });
    std::shared_ptr<ThreadSafeRtcPeerConnection> facade;
    std::string error = "untouched";
    // The build waits for a release that comes only after this call, so the time-out is certain
    // and does not depend on the speed of the machine.
    EXPECT_FALSE(Create(builder, &facade, &error, nullptr, kShortTimeout));
    EXPECT_EQ(facade, nullptr);
    // The earlier text is replaced, so the caller learns of the time-out even though the builder
    // gave no reason.
    EXPECT_EQ(error, "Timed out while calling TryCreateThreadSafeRtcPeerConnection");
    EXPECT_EQ(expected.Count(), 1u);
    release.set_value();
    // The late build is ahead of this fence in the queue, so by now it has run and its connection
    // has been dealt with.
    RunOnDispatcher([] {});
    EXPECT_TRUE(weakLate.expired());
    EXPECT_EQ(innerDestroyedOn_->load(), dispatcherThread_);
}

// Every operation that touches the inner connection reaches it on the dispatcher thread.
TEST_F(ThreadSafeRtcPeerConnectionTest, EveryForwardedOperationRunsOnTheDispatcherThread) {
    auto facade = CreateFacade();
    auto& inner = *innerView_;
    // Needs no lock: the dispatcher's thread writes it, and the test reads it only after a fence
    // behind that write.
    std::vector<std::thread::id> seen;
    auto mark = [&] { seen.push_back(std::this_thread::get_id()); };
    auto description = std::make_shared<RtcSessionDescription>();
    // Null, but typed, so that it picks the overload for a single stream; its value is merely
    // passed along.
    auto media = std::shared_ptr<IMediaStream>();
    const IRtcPeerConnection::RtcSessionDescriptionCallback onDescription = [](const auto&, const auto&) {};
    const IRtcPeerConnection::RtcPeerConnectionSuccessCallback onSuccess = [](const auto&) {};
    const IRtcPeerConnection::RtcPeerConnectionErrorCallback onError = [](const auto&, const auto&) {};

    // The expectation is set just before its call, one row at a time, so a call that reaches a
    // wrong operation is not covered by another row.
    struct Row {
        const char* name;
        std::function<void()> expect;
        std::function<void()> call;
    };
    // Overloads have rows of their own. The getters return telling values, such as stream lists of
    // 2, 3, 1 and 4 entries and the counts 5 and 6, so a result taken from the wrong getter shows.
    const std::vector<Row> rows = {
        {"CreateOffer", [&] { EXPECT_CALL(inner, CreateOffer(_, _)).WillOnce(mark); },
         [&] { facade->CreateOffer(onDescription, onError); }},
        {"CreateOffer with options", [&] { EXPECT_CALL(inner, CreateOffer(_, _, _)).WillOnce(mark); },
         [&] { facade->CreateOffer(onDescription, onError, nullptr); }},
        {"CreateAnswer", [&] { EXPECT_CALL(inner, CreateAnswer(_, _)).WillOnce(mark); },
         [&] { facade->CreateAnswer(onDescription, onError); }},
        {"CreateAnswer with options", [&] { EXPECT_CALL(inner, CreateAnswer(_, _, _)).WillOnce(mark); },
         [&] { facade->CreateAnswer(onDescription, onError, nullptr); }},
        {"SetLocalDescription", [&] { EXPECT_CALL(inner, SetLocalDescription(description, _, _)).WillOnce(mark); },
         [&] { facade->SetLocalDescription(description, onSuccess, onError); }},
        {"SetLocalDescription with sockets",
         [&] { EXPECT_CALL(inner, SetLocalDescription(description, _, _, _)).WillOnce(mark); },
         [&] { facade->SetLocalDescription(description, onSuccess, onError, nullptr); }},
        {"SetRemoteDescription", [&] { EXPECT_CALL(inner, SetRemoteDescription(description, _, _)).WillOnce(mark); },
         [&] { facade->SetRemoteDescription(description, onSuccess, onError); }},
        {"AddIceCandidate", [&] { EXPECT_CALL(inner, AddIceCandidate(_, _, _)).WillOnce(mark); },
         [&] { facade->AddIceCandidate(nullptr, onSuccess, onError); }},
        {"UpdateIce", [&] { EXPECT_CALL(inner, UpdateIce(_)).WillOnce(mark); }, [&] { facade->UpdateIce(nullptr); }},
        {"AddStream", [&] { EXPECT_CALL(inner, AddStream(media)).WillOnce(mark); }, [&] { facade->AddStream(media); }},
        {"AddStream of streams",
         [&] {
             // The typed matcher names the overload that takes a vector; a bare wildcard would fit
             // the single-stream overload too.
             EXPECT_CALL(inner, AddStream(testing::A<const std::vector<std::shared_ptr<IStream>>&>())).WillOnce(mark);
         },
         [&] { facade->AddStream(std::vector<std::shared_ptr<IStream>>{}); }},
        {"RemoveStream", [&] { EXPECT_CALL(inner, RemoveStream(media)).WillOnce(mark); },
         [&] { facade->RemoveStream(media); }},
        {"Close", [&] { EXPECT_CALL(inner, Close()).WillOnce(mark); }, [&] { facade->Close(); }},
        {"GetLocalDescription",
         [&] {
             // The thread is noted first, because the action that supplies the result has to be
             // the last one in DoAll.
             EXPECT_CALL(inner, GetLocalDescription()).WillOnce(testing::DoAll(mark, testing::Return(description)));
         },
         [&] { EXPECT_EQ(facade->GetLocalDescription(), description); }},
        {"GetRemoteDescription",
         [&] {
             EXPECT_CALL(inner, GetRemoteDescription()).WillOnce(testing::DoAll(mark, testing::Return(description)));
         },
         [&] { EXPECT_EQ(facade->GetRemoteDescription(), description); }},
        {"GetSignalingState",
         [&] {
             EXPECT_CALL(inner, GetSignalingState())
                 .WillOnce(testing::DoAll(mark, testing::Return(static_cast<RtcSignalingStateType>(2))));
         },
         [&] { EXPECT_EQ(facade->GetSignalingState(), static_cast<RtcSignalingStateType>(2)); }},
        {"GetIceGatheringState",
         [&] {
             EXPECT_CALL(inner, GetIceGatheringState())
                 .WillOnce(testing::DoAll(mark, testing::Return(RtcIceGatheringStateType::kComplete)));
         },
         [&] { EXPECT_EQ(facade->GetIceGatheringState(), RtcIceGatheringStateType::kComplete); }},
        {"GetIceConnectionState",
         [&] {
             EXPECT_CALL(inner, GetIceConnectionState())
                 .WillOnce(testing::DoAll(mark, testing::Return(RtcIceConnectionStateType::kConnected)));
         },
         [&] { EXPECT_EQ(facade->GetIceConnectionState(), RtcIceConnectionStateType::kConnected); }},
        {"GetStreams",
         [&] {
             EXPECT_CALL(inner, GetStreams())
                 .WillOnce(testing::DoAll(mark, testing::Return(std::vector<std::shared_ptr<IMediaStream>>(2))));
         },
         [&] { EXPECT_EQ(facade->GetStreams().size(), 2u); }},
        {"GetLocalStreams",
         [&] {
             EXPECT_CALL(inner, GetLocalStreams())
                 .WillOnce(testing::DoAll(mark, testing::Return(std::vector<std::shared_ptr<IMediaStream>>(3))));
         },
         [&] { EXPECT_EQ(facade->GetLocalStreams().size(), 3u); }},
        {"GetRemoteStreams",
         [&] {
             EXPECT_CALL(inner, GetRemoteStreams())
                 .WillOnce(testing::DoAll(mark, testing::Return(std::vector<std::shared_ptr<IMediaStream>>(1))));
         },
         [&] { EXPECT_EQ(facade->GetRemoteStreams().size(), 1u); }},
        {"GetDestinationPipelineHeadMediaStreams",
         [&] {
             EXPECT_CALL(inner, GetDestinationPipelineHeadMediaStreams())
                 .WillOnce(testing::DoAll(mark, testing::Return(std::vector<std::shared_ptr<IMediaStream>>(4))));
         },
         [&] { EXPECT_EQ(facade->GetDestinationPipelineHeadMediaStreams().size(), 4u); }},
        {"GetNumberOfLocalStreams",
         [&] { EXPECT_CALL(inner, GetNumberOfLocalStreams()).WillOnce(testing::DoAll(mark, testing::Return(5u))); },
         [&] { EXPECT_EQ(facade->GetNumberOfLocalStreams(), 5u); }},
        {"GetNumberOfRemoteStreams",
         [&] { EXPECT_CALL(inner, GetNumberOfRemoteStreams()).WillOnce(testing::DoAll(mark, testing::Return(6u))); },
         [&] { EXPECT_EQ(facade->GetNumberOfRemoteStreams(), 6u); }},
        {"GetStreamById",
         [&] { EXPECT_CALL(inner, GetStreamById(_)).WillOnce(testing::DoAll(mark, testing::Return(nullptr))); },
         [&] { EXPECT_EQ(facade->GetStreamById({}), nullptr); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        seen.clear();
        row.expect();
        row.call();
        // Operations without a result may return before they have run, so the fence makes sure
        // that the call has reached the inner connection.
        RunOnDispatcher([] {});
        // One entry means forwarded once. It is an ASSERT because the next line reads the first
        // element.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], dispatcherThread_);
        // Checks and clears within the loop, so that a missed call is reported under the name of
        // its row.
        testing::Mock::VerifyAndClearExpectations(&inner);
    }
    // Kept out of the table because only the value is checked here, not the thread.
    EXPECT_CALL(inner, GetDispatcherTag()).WillOnce(testing::Return(7u));
    EXPECT_EQ(facade->GetDispatcherTag(), 7u);
}

TEST_F(ThreadSafeRtcPeerConnectionTest, CallbacksReceiveTheFacadeNotTheInnerConnection) {
    auto facade = CreateFacade();
    auto description = std::make_shared<RtcSessionDescription>();
    // The inner connection calls back at once and from within the call, on the thread the facade
    // forwarded to.
    EXPECT_CALL(*innerView_, CreateAnswer(_, _))
        .WillOnce([this, description](const IRtcPeerConnection::RtcSessionDescriptionCallback& onSuccess,
                                      const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError) {
            // inner_ is already empty, because the builder moved it into the facade. The callback
            // must get the facade whatever is passed here.
            onSuccess(inner_, description);
            onError(inner_, nullptr);
        });
    std::shared_ptr<IRtcPeerConnection> succeededWith;
    std::shared_ptr<IRtcPeerConnection> failedWith;
    std::shared_ptr<RtcSessionDescription> answer;
    // Starting on the dispatcher's thread makes the call and its callbacks run in place, so the
    // results can be read without waiting.
    RunOnDispatcher([&] {
        facade->CreateAnswer(
            [&](const std::shared_ptr<IRtcPeerConnection>& connection,
                const std::shared_ptr<RtcSessionDescription>& given) {
                succeededWith = connection;
                answer = given;
            },
            [&](const std::shared_ptr<IRtcPeerConnection>& connection, const std::shared_ptr<PeerConnectionError>&) {
                failedWith = connection;
            });
        // On the dispatcher thread the call has run when it returns.
        EXPECT_EQ(answer, description);
    });
    // Success and failure callbacks are wrapped separately, hence one check for each.
    EXPECT_EQ(succeededWith, facade);
    EXPECT_EQ(failedWith, facade);
}

TEST_F(ThreadSafeRtcPeerConnectionTest, EventsAreRelayedWithTheFacadeUntilItIsDestroyed) {
    // Kept beyond the facade, as a connection that still lives when its facade goes.
    std::shared_ptr<InnerConnection> inner = inner_;
    // The copy above has to come first, since creation empties inner_.
    auto facade = CreateFacade();
    // The facade listens on all seven handlers from the start, before anyone has registered with
    // it.
    EXPECT_EQ(inner->RelayCount(), 7u);
    std::vector<std::shared_ptr<IRtcPeerConnection>> added;
    std::vector<std::shared_ptr<IMediaStream>> streams;
    std::vector<std::shared_ptr<IRtcPeerConnection>> changed;
    auto addRegistration = facade->RegisterOnAddStreamHandler(
        [&](const std::shared_ptr<IRtcPeerConnection>& connection, const std::shared_ptr<IMediaStream>& stream) {
            added.push_back(connection);
            streams.push_back(stream);
            return true;
        });
    auto changeRegistration =
        facade->RegisterOnSignalingStateChangeHandler([&](const std::shared_ptr<IRtcPeerConnection>& connection) {
            changed.push_back(connection);
            return true;
        });
    // A pointer with an address but no owner. It is only passed on and compared, so it is neither
    // dereferenced nor deleted.
    auto stream = std::shared_ptr<IMediaStream>(std::shared_ptr<int>(), reinterpret_cast<IMediaStream*>(0x1000));
    // Triggered on the test's thread and checked without a fence, so the relay has to run in place
    // on the thread that raised the event.
    inner->addStream->Trigger(inner, stream);
    inner->signalingStateChange->Trigger(inner);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], facade);
    EXPECT_EQ(streams[0], stream);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], facade);

    // Disposing a facade registration removes the listener.
    changeRegistration.reset();
    inner->signalingStateChange->Trigger(inner);
    EXPECT_EQ(changed.size(), 1u);

    // These lists hold shares of the facade. Unless they are emptied, the reset below would not
    // destroy it and the relays would stay.
    added.clear();
    changed.clear();
    facade.reset();
    // Lets work that the destruction put on the dispatcher finish before the listeners are
    // counted.
    RunOnDispatcher([] {});
    EXPECT_EQ(inner->RelayCount(), 0u);
    // The registration from before is still held, yet nothing arrives, as the facade no longer
    // listens.
    inner->addStream->Trigger(inner, stream);
    EXPECT_TRUE(added.empty());
}

TEST_F(ThreadSafeRtcPeerConnectionTest, TheInnerConnectionIsReleasedOnItsDispatcherAndDisposablesOnlyAtDestruction) {
    auto facade = CreateFacade();
    bool disposed = false;
    // The function runs when the disposable is disposed of, so the flag tells whether the facade
    // has let it go.
    facade->AddDisposable(threading_.disposableFactory->CreateAllDisposable([&] { disposed = true; }));
    auto innerCleanup = threading_.futureFactory->CreatePromise<void>("");
    // Resolved in advance, so the facade's own clean-up can finish without further help from the
    // test.
    innerCleanup->Resolve();
    std::shared_ptr<threading::IFuture<void>> resolved = innerCleanup->GetFuture();
    ON_CALL(*innerView_, Cleanup()).WillByDefault(testing::Return(resolved));
    facade->Close();
    auto cleanup = facade->Cleanup();
    EXPECT_EQ(cleanup->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready);
    // Closing and a finished clean-up are not enough: what was handed to the facade stays until
    // the facade itself goes.
    EXPECT_FALSE(disposed);
    std::weak_ptr<ThreadSafeRtcPeerConnection> weak = facade;
    facade.reset();
    // The future is dropped as well, so that nothing obtained from the facade can still hold it.
    cleanup.reset();
    RunOnDispatcher([] {});
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(disposed);
    EXPECT_EQ(innerDestroyedOn_->load(), dispatcherThread_);
    // Makes the check above meaningful: the test dropped the last share on a different thread from
    // the one that destroyed the connection.
    EXPECT_NE(dispatcherThread_, std::this_thread::get_id());
}

TEST_F(ThreadSafeRtcPeerConnectionTest, TheInnerReleaseIsQueuedBeforeTheDisposablesGo) {
    // A disposable that holds the last share of the dispatcher's owner stops the dispatcher when it goes;
    // work it queues then must find the inner connection's release ahead of it.
    auto facade = CreateFacade();
    std::promise<bool> innerGoneFirst;
    // Local copies, so the function below holds its own shares and does not depend on the fixture
    // object.
    const auto destroyedOn = innerDestroyedOn_;
    const auto dispatcher = dispatcher_;
    // Queues a probe at the moment the disposables go. The probe reads the thread record: still
    // the default id means that the inner connection had not been released when the probe ran.
    facade->AddDisposable(threading_.disposableFactory->CreateAllDisposable([&innerGoneFirst, destroyedOn, dispatcher] {
        dispatcher->Post(
            [&innerGoneFirst, destroyedOn] { innerGoneFirst.set_value(destroyedOn->load() != std::thread::id()); },
            "test");
    }));
    {
        // With the thread held, nothing runs while the facade goes. The release and the probe then
        // stand in the queue in the order they were put there, so the answer depends on that order
        // and not on timing.
        Gate gate;
        gate.Hold(*dispatcher_);
        facade.reset();
    }
    auto result = innerGoneFirst.get_future();
    // Opening at the end of the scope lets the queue run; the limit turns a lost probe into a
    // failure instead of a hang.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

TEST_F(ThreadSafeRtcPeerConnectionTest, QueuedWorkKeepsTheFacadeAliveUntilItRan) {
    auto facade = CreateFacade();
    Gate gate;
    gate.Hold(*dispatcher_);
    std::atomic<bool> closed{false};
    // Set before the call, although it can fire only once the gate opens.
    EXPECT_CALL(*innerView_, Close()).WillOnce([&] { closed = true; });
    facade->Close();
    // The test gives up its share while Close is still queued, so only the queued work can keep
    // the facade and its connection alive.
    facade.reset();
    EXPECT_FALSE(closed.load());
    gate.Open();
    RunOnDispatcher([] {});
    EXPECT_TRUE(closed.load());
    // The last share of the facade goes with the finished work, on the dispatcher's thread, and
    // the inner connection must have ended there too.
    EXPECT_EQ(innerDestroyedOn_->load(), dispatcherThread_);
}

TEST_F(ThreadSafeRtcPeerConnectionTest, CleanupCompletesOnlyWithTheInnerCleanup) {
    auto facade = CreateFacade();
    auto innerCleanup = threading_.futureFactory->CreatePromise<void>("");
    std::shared_ptr<threading::IFuture<void>> innerFuture = innerCleanup->GetFuture();
    EXPECT_CALL(*innerView_, Cleanup()).WillOnce(testing::Return(innerFuture));
    auto cleanup = facade->Cleanup();
    // After this the request has been forwarded, so what is still open can only be the inner
    // clean-up itself.
    RunOnDispatcher([] {});
    // A short wait is enough to show that the future is not settled merely because the call was
    // forwarded.
    EXPECT_EQ(cleanup->WaitFor(std::chrono::milliseconds(20)), threading::FutureStatus::Timeout);
    innerCleanup->Resolve();
    EXPECT_EQ(cleanup->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready);
    EXPECT_NO_THROW(cleanup->Wait());

    // A failed inner clean-up reaches the caller's future.
    auto failing = threading_.futureFactory->CreatePromise<void>("");
    std::shared_ptr<threading::IFuture<void>> failingFuture = failing->GetFuture();
    EXPECT_CALL(*innerView_, Cleanup()).WillOnce(testing::Return(failingFuture));
    auto second = facade->Cleanup();
    // Failing the inner promise settles it too, so the facade's future becomes ready in either
    // case.
    failing->Fail(std::string("socket gone"));
    ASSERT_EQ(second->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready);
    // Ready only says that the clean-up has ended; asking for the result is what brings the
    // failure out as an exception.
    EXPECT_ANY_THROW(second->Visit(threading::ResultVisitor<void>::kDefault));
}

// Whoever keeps the clean-up future (a master keeps its slaves' for its own lifetime) keeps the
// facade only until the clean-up has settled.
TEST_F(ThreadSafeRtcPeerConnectionTest, AKeptCleanupFutureKeepsTheFacadeOnlyUntilTheCleanupSettles) {
    auto facade = CreateFacade();
    auto innerCleanup = threading_.futureFactory->CreatePromise<void>("");
    std::shared_ptr<threading::IFuture<void>> innerFuture = innerCleanup->GetFuture();
    EXPECT_CALL(*innerView_, Cleanup()).WillOnce(testing::Return(innerFuture));
    const auto kept = facade->Cleanup();
    // Watches the facade without holding it, so from the reset on the test has only the clean-up
    // future.
    const std::weak_ptr<ThreadSafeRtcPeerConnection> weak = facade;
    facade.reset();
    RunOnDispatcher([] {});
    EXPECT_FALSE(weak.expired()) << "the clean-up is still under way";
    // Whoever learns that the clean-up has settled may stop the connection's server next: by then the
    // facade is gone and the release of the inner connection is queued on its dispatcher.
    struct SeenAtSettlement : threading::IFutureContinuation {
        // Keeps a weak pointer, as a share in here would itself prevent what is being watched.
        explicit SeenAtSettlement(std::weak_ptr<ThreadSafeRtcPeerConnection> facade) : facade(std::move(facade)) {}
        // Runs as the future settles and records whether the facade was already gone at that
        // moment. The flag is atomic because another thread may be the one that settles the
        // future.
        void Invoke() override { facadeGone = facade.expired(); }
        const std::weak_ptr<ThreadSafeRtcPeerConnection> facade;
        std::atomic<bool> facadeGone{false};
    };
    const auto seen = std::make_shared<SeenAtSettlement>(weak);
    // Added before the inner clean-up is resolved, so that it sees the settlement as it happens
    // and not some time later.
    kept->AddContinuation(seen);
    innerCleanup->Resolve();
    ASSERT_EQ(kept->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready);
    // Tells the state at settlement; the weak pointer checked next tells only the state now, which
    // would also pass if the facade had gone a little later.
    EXPECT_TRUE(seen->facadeGone.load());
    EXPECT_TRUE(weak.expired());
    // The release of the inner connection is merely queued when the facade goes, so it needs a
    // fence before its thread can be read.
    RunOnDispatcher([] {});
    EXPECT_EQ(innerDestroyedOn_->load(), dispatcherThread_);
}

TEST_F(ThreadSafeRtcPeerConnectionTest, GettersThatTimeOutThrowAndPrintDoesNotWait) {
    // With the thread held, each of the seven getters below waits out its 100 milliseconds, about
    // 0.7 seconds together.
    auto facade = CreateFacade(kShortTimeout);
    ON_CALL(*innerView_, GetSignalingState()).WillByDefault(testing::Return(static_cast<RtcSignalingStateType>(1)));
    Gate gate;
    gate.Hold(*dispatcher_);
    struct Row {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Row> rows = {
        {"GetSignalingState", [&] { facade->GetSignalingState(); }},
        {"GetIceConnectionState", [&] { facade->GetIceConnectionState(); }},
        {"GetIceGatheringState", [&] { facade->GetIceGatheringState(); }},
        {"GetStreams", [&] { facade->GetStreams(); }},
        {"GetNumberOfRemoteStreams", [&] { facade->GetNumberOfRemoteStreams(); }},
        {"GetLocalDescription", [&] { facade->GetLocalDescription(); }},
        {"GetStreamById", [&] { facade->GetStreamById({}); }},
    };
    tavrin::test::ExpectedDebugAssertions expected;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Caught by hand so that the message can be checked: it has to name the getter that timed
        // out.
        try {
            row.call();
            ADD_FAILURE() << "no time-out reported";
        } catch (const system::TavrinException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("Timed out while calling ") + row.name), std::string::npos)
                << e.what();
        }
    }
    // A lower bound only; how many assertions the seven time-outs report together is left open.
    EXPECT_GE(expected.Count(), 1u);
    const auto start = std::chrono::steady_clock::now();
    std::ostringstream printed;
    facade->Print(&printed);
    // The bound is half the call time-out, so a Print that waited for the held dispatcher would
    // exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_NE(printed.str().find("with ID [42]"), std::string::npos);
    // The id has to come from the facade too, as the inner connection cannot be asked while the
    // gate is closed.
    EXPECT_EQ(facade->GetPeerConnectionId(), 42u);
    gate.Open();
    // Once the dispatcher answers again the same getter gives the inner connection's state.
    EXPECT_EQ(facade->GetSignalingState(), static_cast<RtcSignalingStateType>(1));
}

TEST_F(ThreadSafeRtcPeerConnectionTest, ADiscardedTaskFailsItsGetterAndItsCleanup) {
    auto discarding = std::make_shared<threading::ThreadsafeDispatcher>(std::make_shared<DiscardingDispatcher>());
    // The build itself must run: build on the real dispatcher, then swap in a facade over the discarding one.
    auto waitable = threading_.dispatcherFactory->CreateWaitableDispatcher(discarding);
    auto inner = std::make_shared<InnerConnection>(threading_.eventHandlerFactory, innerDestroyedOn_);
    // Made directly through the constructor, since creation would send the build to the dispatcher
    // as well and the build would be discarded.
    auto facade = std::make_shared<ThreadSafeRtcPeerConnection>(inner, discarding, waitable, logger_, eventHandlers_,
                                                                ThreadSafeRtcPeerConnection::kDefaultCallTimeout);
    const auto start = std::chrono::steady_clock::now();
    // The work never runs, so the getter must notice that it was dropped and report this as an
    // exception.
    EXPECT_THROW(facade->GetSignalingState(), system::TavrinException);
    auto cleanup = facade->Cleanup();
    // The dropped clean-up must still settle its future; otherwise whoever waits on it would wait
    // in vain.
    ASSERT_EQ(cleanup->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready);
    EXPECT_THROW(cleanup->Visit(threading::ResultVisitor<void>::kDefault), system::TavrinException);
    // Stays well under the ten-second wait above, so both failures have to come from the work
    // being dropped.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ThreadSafeRtcPeerConnectionTest, ReadyRegistrationsGoStraightToTheInnerConnection) {
    auto facade = CreateFacade();
    // Calls the handler from inside the registration, which shows on which thread the facade makes
    // that registration.
    EXPECT_CALL(*innerView_, RegisterReadyToReceiveRtcpPacketsEventHandler(_))
        .WillOnce([](const IRtcPeerConnection::SocketEventHandler::InternalDelegateType& handler) {
            handler(network::SocketId(network::ProtocolType::kUdp, network::Port(5004)));
            return std::make_unique<disposable::NullDisposable>();
        });
    bool called = false;
    auto registration = facade->RegisterReadyToReceiveRtcpPacketsEventHandler([&](const network::SocketId& id) {
        called = true;
        EXPECT_EQ(id.GetPort(), network::Port(5004));
        // A registration that went through the dispatcher would call back on its thread.
        EXPECT_NE(std::this_thread::get_id(), dispatcherThread_);
        return true;
    });
    // Already set when the registration returned, with no fence in between, so nothing was queued
    // on the way.
    EXPECT_TRUE(called);
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
