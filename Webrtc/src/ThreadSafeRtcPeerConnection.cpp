/*
 * Lets threads other than its own use a peer connection that is confined to one dispatcher. State
 * queries go through WaitForResult, which blocks for a limited time; commands go through
 * DispatchToInner, which waits for no result, and their outcome comes back through wrapped
 * callbacks. Events travel the other way: RegisterRelays listens to the inner connection, and the
 * OnRegister methods raise each event again with the facade as sender. A few calls go straight to
 * the inner connection on the caller's thread. Queued work holds a share of the facade, so the
 * facade must be owned by a shared_ptr and outlives that work.
 */
#include "Webrtc/ThreadSafeRtcPeerConnection.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/IFutureContinuation.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/UniqueFutureWithContinuation.h"

#include <mutex>
#include <utility>

namespace tavrin {
namespace webrtc {

namespace {

using CleanupFuture = std::shared_ptr<threading::IFuture<void>>;

// Lets the facade go, then settles the promise with the outcome of the future it waits on. The
// facade goes first: a waiter that stops the connection's server once the clean-up has settled must
// find the release of the inner connection already queued there, or that release never runs.
class SettleFromFuture : public threading::IFutureContinuation {
public:
    SettleFromFuture(CleanupFuture future, std::shared_ptr<threading::IPromise<void>> promise,
                     std::shared_ptr<ThreadSafeRtcPeerConnection> facade)
        : future_(std::move(future)), promise_(std::move(promise)), facade_(std::move(facade)) {}

    void Invoke() override {
        ReleaseFacade();
        try {
            // The visit is made for its failure: an exception held by the future is thrown here
            // and passed on by the catch block, while a normal return means the clean-up
            // succeeded.
            future_->Visit(threading::ResultVisitor<void>::kDefault);
            promise_->Resolve();
        } catch (...) {
            promise_->Fail(std::current_exception());
        }
    }

private:
    void ReleaseFacade() {
        // Declared before the lock so that it is destroyed after it. The facade's destructor may
        // run at this point, and it dispatches work and frees disposables, none of which should
        // happen while mutex_ is held.
        std::shared_ptr<ThreadSafeRtcPeerConnection> released;
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap leaves facade_ null, so a second call would release nothing.
        released.swap(facade_);
    }

    const CleanupFuture future_;
    const std::shared_ptr<threading::IPromise<void>> promise_;
    // Guards facade_ alone; the other two members are const pointers set by the constructor.
    std::mutex mutex_;
    std::shared_ptr<ThreadSafeRtcPeerConnection> facade_;
};

// Once the dispatched call has handed over the inner clean-up future, waits on that one in turn. The
// facade lives until the clean-up has settled and no longer: whoever keeps the returned future (a
// master keeps its slaves' for its own lifetime) does not keep the connection.
class ChainInnerCleanup : public threading::IFutureContinuation {
public:
    ChainInnerCleanup(std::shared_ptr<threading::ISharedFuture<CleanupFuture>> outer,
                      std::shared_ptr<threading::IPromise<void>> promise,
                      std::shared_ptr<ThreadSafeRtcPeerConnection> facade)
        : outer_(std::move(outer)), promise_(std::move(promise)), facade_(std::move(facade)) {}

    // Takes the facade out of the member first, then ends in one of three ways: the dispatched
    // call threw and the promise fails, it gave a null future and the promise resolves, or it gave
    // a real future and SettleFromFuture takes over both promise and facade. In all three the
    // facade's share is dropped before the promise settles.
    void Invoke() override {
        std::shared_ptr<ThreadSafeRtcPeerConnection> facade;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            facade.swap(facade_);
        }
        CleanupFuture inner;
        try {
            // Throws whatever the dispatched Cleanup call threw, so a failure to start the
            // clean-up reaches the waiter in the same way as a failure during it.
            inner = outer_->Get();
        } catch (...) {
            // Reset by hand, because the local would otherwise live until the return, after the
            // promise has already settled.
            facade.reset();
            promise_->Fail(std::current_exception());
            return;
        }
        // A null future means the inner connection has nothing to wait for, which counts as
        // success.
        if (!inner) {
            facade.reset();
            promise_->Resolve();
            return;
        }
        // Moved, not copied: from here on only the step holds this share, and it decides when the
        // share goes.
        auto step = std::make_shared<SettleFromFuture>(inner, promise_, std::move(facade));
        {
            // The step is stored before it is attached, since a future that has already settled
            // may run it straight away. The lock ends before AddContinuation so that no
            // continuation runs while mutex_ is held.
            std::lock_guard<std::mutex> lock(mutex_);
            innerStep_ = step;
        }
        inner->AddContinuation(step);
    }

private:
    const std::shared_ptr<threading::ISharedFuture<CleanupFuture>> outer_;
    const std::shared_ptr<threading::IPromise<void>> promise_;
    std::mutex mutex_;
    std::shared_ptr<ThreadSafeRtcPeerConnection> facade_;
    // Keeps the second step alive for as long as this object, which Cleanup in turn hands to the
    // future it returns.
    std::shared_ptr<threading::IFutureContinuation> innerStep_;
};

// What the creation work leaves for the creator; the work may outlive the creator's wait.
struct CreationState {
    // Guards all the fields below and settles who takes the connection. If the work locks first,
    // finished is true and the creator takes the result even though its wait ran out. If the
    // creator locks first, abandoned is true and the work closes what it built.
    std::mutex mutex;
    bool finished = false;
    // Set only while finished is still false. The work sets finished later all the same, so both
    // can end up true.
    bool abandoned = false;
    // Stays null when the creator gave up. Otherwise it is filled by the work and moved out by the
    // creator.
    std::shared_ptr<IRtcPeerConnection> connection;
    std::string errorMessage;
};

}  // namespace

// Builds the inner connection on its dispatcher and waits for it up to callTimeout. A timeout or a
// builder that reports failure gives false, with a text if errorMessage is not null; an exception
// from the builder passes through to the caller. The connection argument must not be null and is
// written only on success.
bool ThreadSafeRtcPeerConnection::TryCreateThreadSafeRtcPeerConnection(
    const std::shared_ptr<const IRtcPeerConnectionBuilder>& builder,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<disposable::DisposableFactory>& /*disposableFactory*/,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<ThreadSafeRtcPeerConnection>* connection,
    std::string* errorMessage, std::chrono::microseconds callTimeout) {
    // The facade receives this same object at the end and uses it for its queries, so building and
    // later calls share one dispatcher.
    auto waitableDispatcher = dispatcherFactory->CreateWaitableDispatcher(dispatcher);
    auto state = std::make_shared<CreationState>();
    // Builder and state are captured as shared pointers, not by reference, because this work can
    // still be running after the function has returned on a timeout.
    auto future = waitableDispatcher->Dispatch<bool>(
        [builder, state]() {
            std::shared_ptr<IRtcPeerConnection> built;
            std::string error;
            // Runs without the lock, so a slow build does not hold up a creator that wants to give
            // up. If the builder throws, finished stays false and the exception travels in the
            // future.
            const bool result = builder->TryBuildPeerConnection(&built, &error);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->finished = true;
            if (state->abandoned) {
                // Nobody takes it any more; it goes here, on its own dispatcher.
                if (built) {
                    built->Close();
                }
                return false;
            }
            state->connection = std::move(built);
            state->errorMessage = std::move(error);
            return result;
        },
        "static bool tavrin::webrtc::ThreadSafeRtcPeerConnection::TryCreateThreadSafeRtcPeerConnection(const "
        "std::shared_ptr<const IRtcPeerConnectionBuilder> &, const std::shared_ptr<threading::ThreadsafeDispatcher> "
        "&, const std::shared_ptr<disposable::DisposableFactory> &, const std::shared_ptr<event::EventHandlerFactory> "
        "&, const std::shared_ptr<threading::IDispatcherFactory> &, const std::shared_ptr<logging::Logger> &, "
        "std::shared_ptr<ThreadSafeRtcPeerConnection> *, std::string *)");
    // A timeout is not final until finished has been checked under the lock. Suppose the build
    // ends just after the wait does: finished is then true, the branch is left, and Get below
    // waits only for the lambda to return.
    if (future->WaitFor(callTimeout) != threading::FutureStatus::Ready) {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->finished) {
            state->abandoned = true;
            const char* const text = "Timed out while calling TryCreateThreadSafeRtcPeerConnection";
            TAVRIN_DEBUG_ASSERT(false, text);
            if (errorMessage != nullptr) {
                *errorMessage = text;
            }
            return false;
        }
    }
    // Rethrows what the builder threw.
    if (!future->Get()) {
        if (errorMessage != nullptr) {
            std::lock_guard<std::mutex> lock(state->mutex);
            *errorMessage = state->errorMessage;
        }
        return false;
    }
    std::shared_ptr<IRtcPeerConnection> inner;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Moved out because the work's closure also holds the state and may live longer than this
        // call. A share left behind there could end the connection somewhere other than in the
        // facade's destructor.
        inner = std::move(state->connection);
    }
    // Must come before the facade is made, whose constructor asks the connection for its ID.
    TAVRIN_CHECK(inner, "The builder reported success without a connection");
    auto facade = std::make_shared<ThreadSafeRtcPeerConnection>(
        std::move(inner), dispatcher, std::move(waitableDispatcher), logger, eventHandlerFactory, callTimeout);
    // Needs shared_from_this, so it cannot be part of the constructor. It comes before the facade
    // is handed out, so the relays are in place by the time a caller adds listeners. Events the
    // inner connection raised before this point are not relayed.
    facade->RegisterRelays();
    *connection = std::move(facade);
    return true;
}

// Members are initialised in the order the class declares them, so peerConnection_ has to be
// declared before peerConnectionId_, which is read through it. The ID is kept as a copy so that
// GetPeerConnectionId, Print and the destructor's log lines need no trip to the dispatcher.
ThreadSafeRtcPeerConnection::ThreadSafeRtcPeerConnection(
    std::shared_ptr<IRtcPeerConnection> peerConnection,
    std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher,
    std::shared_ptr<threading::WaitableDispatcher<threading::ThreadsafeDispatcher>> waitableDispatcher,
    std::shared_ptr<logging::Logger> logger, const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    std::chrono::microseconds callTimeout)
    : peerConnection_(std::move(peerConnection)),
      threadsafeDispatcher_(std::move(threadsafeDispatcher)),
      waitableDispatcher_(std::move(waitableDispatcher)),
      logger_(std::move(logger)),
      peerConnectionId_(peerConnection_->GetPeerConnectionId()),
      callTimeout_(callTimeout),
      negotiationNeededEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      signalingStateChangeEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      addStreamEventHandler_(eventHandlerFactory->CreateEventHandler<StreamEventHandler>()),
      removeStreamEventHandler_(eventHandlerFactory->CreateEventHandler<StreamEventHandler>()),
      iceCandidateEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      iceConnectionStateChangeEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      iceGatheringStateChangeEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      disposables_(std::make_unique<disposable::DisposableList>()) {
    TAVRIN_LOG(logger_, Info) << "Constructed thread-safe PC [" << static_cast<const void*>(this) << "] with ID ["
                              << peerConnectionId_ << "]";
}

// Runs on whichever thread drops the last share. Work queued by DispatchToInner and WaitForResult
// holds one, so none of it is still waiting by now, and that thread may be the dispatcher's own.
ThreadSafeRtcPeerConnection::~ThreadSafeRtcPeerConnection() {
    TAVRIN_LOG(logger_, Info) << "Destroying thread-safe PC [" << static_cast<const void*>(this) << "] with ID ["
                              << peerConnectionId_ << "]";
    // The inner connection is confined to its dispatcher, its destructor included. Its release is queued
    // before the disposables go: one of them may hold the last share of what runs that dispatcher, whose
    // stop then still runs the release instead of leaving it queued for ever.
    std::shared_ptr<IRtcPeerConnection> inner = std::move(peerConnection_);
    // An exception leaving a destructor ends the program, so a dispatcher that refuses the work
    // leads to a log entry instead.
    try {
        // The reset happens inside the work, so the connection goes while the work runs and not
        // whenever the dispatcher destroys the closure. The lambda is mutable to allow this.
        threadsafeDispatcher_->Dispatch([inner = std::move(inner)]() mutable { inner.reset(); },
                                        "ThreadSafeRtcPeerConnection: release of the inner connection");
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Warn) << "Unable to release PC [" << peerConnectionId_
                                  << "] on its dispatcher: " << e.what();
    }
    // Ends the relay registrations, and whatever was added through AddDisposable, while the event
    // handlers are still members of a living object.
    disposables_.reset();
}

// Connects the seven inner events to this facade. The listeners hold a weak pointer: a strong one
// would form a circle from facade to inner connection to listener and back, and the facade would
// never be destroyed. Call it once, since a second call would make each event arrive twice.
void ThreadSafeRtcPeerConnection::RegisterRelays() {
    const std::weak_ptr<ThreadSafeRtcPeerConnection> weak = shared_from_this();
    disposables_->AddDisposable(
        peerConnection_->RegisterOnNegotiationNeededHandler(ConnectionEventHandler::CreateEventListener(
            &ThreadSafeRtcPeerConnection::OnRegisterOnNegotiationNeededHandler, weak, std::placeholders::_1)));
    disposables_->AddDisposable(
        peerConnection_->RegisterOnSignalingStateChangeHandler(ConnectionEventHandler::CreateEventListener(
            &ThreadSafeRtcPeerConnection::OnRegisterOnSignalingStateChangeHandler, weak, std::placeholders::_1)));
    // Stream events carry two arguments, the sender and the stream, hence the second placeholder.
    disposables_->AddDisposable(peerConnection_->RegisterOnAddStreamHandler(
        StreamEventHandler::CreateEventListener(&ThreadSafeRtcPeerConnection::OnRegisterOnAddStreamHandler, weak,
                                                std::placeholders::_1, std::placeholders::_2)));
    disposables_->AddDisposable(peerConnection_->RegisterOnRemoveStreamHandler(
        StreamEventHandler::CreateEventListener(&ThreadSafeRtcPeerConnection::OnRegisterOnRemoveStreamHandler, weak,
                                                std::placeholders::_1, std::placeholders::_2)));
    disposables_->AddDisposable(
        peerConnection_->RegisterOnIceCandidateHandler(ConnectionEventHandler::CreateEventListener(
            &ThreadSafeRtcPeerConnection::OnRegisterOnIceCandidateHandler, weak, std::placeholders::_1)));
    disposables_->AddDisposable(
        peerConnection_->RegisterOnIceConnectionStateChangeHandler(ConnectionEventHandler::CreateEventListener(
            &ThreadSafeRtcPeerConnection::OnRegisterOnIceConnectionStateChangeHandler, weak, std::placeholders::_1)));
    disposables_->AddDisposable(
        peerConnection_->RegisterOnIceGatheringStateChangeHandler(ConnectionEventHandler::CreateEventListener(
            &ThreadSafeRtcPeerConnection::OnRegisterOnIceGatheringStateChangeHandler, weak, std::placeholders::_1)));
}

// Ignores the connection it is given and raises the event with the facade in its place. A listener
// handed the inner connection could call it from its own thread and so get round the dispatcher.
// The other relays follow the same rule.
void ThreadSafeRtcPeerConnection::OnRegisterOnNegotiationNeededHandler(const std::shared_ptr<IRtcPeerConnection>&) {
    negotiationNeededEventHandler_->Trigger(shared_from_this());
}

void ThreadSafeRtcPeerConnection::OnRegisterOnSignalingStateChangeHandler(const std::shared_ptr<IRtcPeerConnection>&) {
    signalingStateChangeEventHandler_->Trigger(shared_from_this());
}

// Only the sender is replaced. The stream is passed on as it came, so calls a listener makes on it
// do not go through this facade.
void ThreadSafeRtcPeerConnection::OnRegisterOnAddStreamHandler(const std::shared_ptr<IRtcPeerConnection>&,
                                                               const std::shared_ptr<IMediaStream>& stream) {
    addStreamEventHandler_->Trigger(shared_from_this(), stream);
}

void ThreadSafeRtcPeerConnection::OnRegisterOnRemoveStreamHandler(const std::shared_ptr<IRtcPeerConnection>&,
                                                                  const std::shared_ptr<IMediaStream>& stream) {
    removeStreamEventHandler_->Trigger(shared_from_this(), stream);
}

void ThreadSafeRtcPeerConnection::OnRegisterOnIceCandidateHandler(const std::shared_ptr<IRtcPeerConnection>&) {
    iceCandidateEventHandler_->Trigger(shared_from_this());
}

// The new state is not part of the event. A listener asks GetIceConnectionState, which reads the
// value at that later moment and may already find the next one.
void ThreadSafeRtcPeerConnection::OnRegisterOnIceConnectionStateChangeHandler(
    const std::shared_ptr<IRtcPeerConnection>&) {
    iceConnectionStateChangeEventHandler_->Trigger(shared_from_this());
}

void ThreadSafeRtcPeerConnection::OnRegisterOnIceGatheringStateChangeHandler(
    const std::shared_ptr<IRtcPeerConnection>&) {
    iceGatheringStateChangeEventHandler_->Trigger(shared_from_this());
}

// Runs the getter on the dispatcher and blocks until it has a value, up to callTimeout_. The
// caller should hold no lock that queued work needs, or both wait until the time runs out. The
// getter receives a const reference, so it can call only const methods of the inner connection.
template <typename T>
T ThreadSafeRtcPeerConnection::WaitForResult(std::function<T(const IRtcPeerConnection&)>&& getter,
                                             const char* description, const char* name) const {
    // The work may start after the caller has given up. With a timeout of 2 seconds and a
    // dispatcher busy for 3, the caller gets the exception at 2, and at 3 the getter still runs,
    // on a connection this share has kept alive; its result is dropped.
    auto self = shared_from_this();
    auto future = waitableDispatcher_->Dispatch<T>(
        [self, getter = std::move(getter)]() { return getter(*self->peerConnection_); }, description);
    if (future->WaitFor(callTimeout_) != threading::FutureStatus::Ready) {
        // A default would read as a real answer (a closed connection, no streams): report and throw.
        std::string text = std::string("Timed out while calling ") + name;
        TAVRIN_DEBUG_ASSERT(false, text);
        throw system::TavrinException(text, __FILE__, __LINE__);
    }
    // The value is ready, so this does not block. An exception thrown by the getter comes out
    // here, on the caller's thread.
    return future->Get();
}

// Hands work over without waiting for a result. No future is kept, so an exception thrown by work
// running later does not reach the caller; failures have to come through an error callback. An
// exception from Dispatch itself does reach the caller.
void ThreadSafeRtcPeerConnection::DispatchToInner(std::function<void(IRtcPeerConnection&)>&& work,
                                                  const char* description) {
    auto self = shared_from_this();
    threadsafeDispatcher_->Dispatch([self, work = std::move(work)]() { work(*self->peerConnection_); }, description);
}

// Gives the caller's callback the facade in place of the inner connection, as the relays do for
// events. The share of the facade is strong here, so it stays alive for as long as the inner
// connection keeps the callback. The wrapper can be called even if the callback is empty, and the
// inner connection cannot tell, so callers need to pass a real one.
IRtcPeerConnection::RtcSessionDescriptionCallback ThreadSafeRtcPeerConnection::WrapCallback(
    const RtcSessionDescriptionCallback& callback) {
    return [callback, self = shared_from_this()](const std::shared_ptr<IRtcPeerConnection>&,
                                                 const std::shared_ptr<RtcSessionDescription>& description) {
        callback(self, description);
    };
}

// For operations whose success carries no result, such as setting a description or adding a
// candidate.
IRtcPeerConnection::RtcPeerConnectionSuccessCallback ThreadSafeRtcPeerConnection::WrapCallback(
    const RtcPeerConnectionSuccessCallback& callback) {
    return [callback, self = shared_from_this()](const std::shared_ptr<IRtcPeerConnection>&) { callback(self); };
}

// The error object is passed on as it came; only the sender changes.
IRtcPeerConnection::RtcPeerConnectionErrorCallback ThreadSafeRtcPeerConnection::WrapCallback(
    const RtcPeerConnectionErrorCallback& callback) {
    return [callback, self = shared_from_this()](const std::shared_ptr<IRtcPeerConnection>&,
                                                 const std::shared_ptr<PeerConnectionError>& error) {
        callback(self, error);
    };
}

// Goes to the facade's own list, not to the inner connection, and so lasts until the facade's
// destructor unless the list drops it sooner.
void ThreadSafeRtcPeerConnection::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_->AddDisposable(std::move(disposable));
}

IRtcPeerConnection::RtcPeerConnectionIdType ThreadSafeRtcPeerConnection::GetPeerConnectionId() const {
    return peerConnectionId_;
}

// The callbacks are wrapped on the caller's thread, before anything is queued. They are later
// called on whatever thread the inner connection uses for them, so they must not count on the
// caller's thread.
void ThreadSafeRtcPeerConnection::CreateOffer(const RtcSessionDescriptionCallback& onSuccess,
                                              const RtcPeerConnectionErrorCallback& onError) {
    DispatchToInner([success = WrapCallback(onSuccess),
                     error = WrapCallback(onError)](IRtcPeerConnection& inner) { inner.CreateOffer(success, error); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::CreateOffer(const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcSessionDescriptionCallback &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback &)");
}

// The options are shared with the queued work, not copied, so the caller should leave them
// unchanged after the call.
void ThreadSafeRtcPeerConnection::CreateOffer(const RtcSessionDescriptionCallback& onSuccess,
                                              const RtcPeerConnectionErrorCallback& onError,
                                              const std::shared_ptr<RtcOfferOptions>& options) {
    DispatchToInner([success = WrapCallback(onSuccess), error = WrapCallback(onError),
                     options](IRtcPeerConnection& inner) { inner.CreateOffer(success, error, options); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::CreateOffer(const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcSessionDescriptionCallback &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback &, const "
                    "std::shared_ptr<RtcOfferOptions> &)");
}

// In WebRTC an answer replies to a remote offer, so call this from the success callback of
// SetRemoteDescription. The return of that method does not yet mean that the offer has been
// applied.
void ThreadSafeRtcPeerConnection::CreateAnswer(const RtcSessionDescriptionCallback& onSuccess,
                                               const RtcPeerConnectionErrorCallback& onError) {
    DispatchToInner([success = WrapCallback(onSuccess),
                     error = WrapCallback(onError)](IRtcPeerConnection& inner) { inner.CreateAnswer(success, error); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::CreateAnswer(const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcSessionDescriptionCallback &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback &)");
}

void ThreadSafeRtcPeerConnection::CreateAnswer(const RtcSessionDescriptionCallback& onSuccess,
                                               const RtcPeerConnectionErrorCallback& onError,
                                               const std::shared_ptr<RtcOfferOptions>& options) {
    DispatchToInner([success = WrapCallback(onSuccess), error = WrapCallback(onError),
                     options](IRtcPeerConnection& inner) { inner.CreateAnswer(success, error, options); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::CreateAnswer(const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcSessionDescriptionCallback &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback &, const "
                    "std::shared_ptr<RtcOfferOptions> &)");
}

// The description is applied later, on the dispatcher. onSuccess tells that this has happened; the
// return of this call does not.
void ThreadSafeRtcPeerConnection::SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description,
                                                      const RtcPeerConnectionSuccessCallback& onSuccess,
                                                      const RtcPeerConnectionErrorCallback& onError) {
    DispatchToInner([description, success = WrapCallback(onSuccess), error = WrapCallback(onError)](
                        IRtcPeerConnection& inner) { inner.SetLocalDescription(description, success, error); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::SetLocalDescription(const "
                    "std::shared_ptr<RtcSessionDescription> &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionSuccessCallback &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback &)");
}

// The collection is shared with the queued work in the same way as the description, and both stay
// alive until that work is gone.
void ThreadSafeRtcPeerConnection::SetLocalDescription(
    const std::shared_ptr<RtcSessionDescription>& description, const RtcPeerConnectionSuccessCallback& onSuccess,
    const RtcPeerConnectionErrorCallback& onError,
    const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection) {
    DispatchToInner(
        [description, success = WrapCallback(onSuccess), error = WrapCallback(onError),
         collection](IRtcPeerConnection& inner) { inner.SetLocalDescription(description, success, error, collection); },
        "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::SetLocalDescription(const "
        "std::shared_ptr<RtcSessionDescription> &, const "
        "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionSuccessCallback &, const "
        "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback &, const "
        "std::shared_ptr<tavrin::protocol::sdp::SdpMediaAndSocketsCollection> &)");
}

// Only the pointer crosses threads. The description is not cloned here, so treat it as shared with
// the inner connection and do not change it.
std::shared_ptr<RtcSessionDescription> ThreadSafeRtcPeerConnection::GetLocalDescription() const {
    return WaitForResult<std::shared_ptr<RtcSessionDescription>>(
        [](const IRtcPeerConnection& inner) { return inner.GetLocalDescription(); },
        "virtual std::shared_ptr<RtcSessionDescription> "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetLocalDescription() const",
        "GetLocalDescription");
}

void ThreadSafeRtcPeerConnection::SetRemoteDescription(const std::shared_ptr<RtcSessionDescription>& description,
                                                       const RtcPeerConnectionSuccessCallback& onSuccess,
                                                       const RtcPeerConnectionErrorCallback& onError) {
    DispatchToInner([description, success = WrapCallback(onSuccess), error = WrapCallback(onError)](
                        IRtcPeerConnection& inner) { inner.SetRemoteDescription(description, success, error); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::SetRemoteDescription(const "
                    "std::shared_ptr<RtcSessionDescription> &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionSuccessCallback &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback &)");
}

std::shared_ptr<RtcSessionDescription> ThreadSafeRtcPeerConnection::GetRemoteDescription() const {
    return WaitForResult<std::shared_ptr<RtcSessionDescription>>(
        [](const IRtcPeerConnection& inner) { return inner.GetRemoteDescription(); },
        "virtual std::shared_ptr<RtcSessionDescription> "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetRemoteDescription() const",
        "GetRemoteDescription");
}

// The state can change again before the caller looks at it. Where order matters, act on the
// signaling state event rather than on repeated reads.
RtcSignalingStateType ThreadSafeRtcPeerConnection::GetSignalingState() const {
    return WaitForResult<RtcSignalingStateType>(
        [](const IRtcPeerConnection& inner) { return inner.GetSignalingState(); },
        "virtual tavrin::webrtc::RtcSignalingStateType "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetSignalingState() const",
        "GetSignalingState");
}

RtcIceGatheringStateType ThreadSafeRtcPeerConnection::GetIceGatheringState() const {
    return WaitForResult<RtcIceGatheringStateType>(
        [](const IRtcPeerConnection& inner) { return inner.GetIceGatheringState(); },
        "virtual tavrin::webrtc::RtcIceGatheringStateType "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetIceGatheringState() const",
        "GetIceGatheringState");
}

RtcIceConnectionStateType ThreadSafeRtcPeerConnection::GetIceConnectionState() const {
    return WaitForResult<RtcIceConnectionStateType>(
        [](const IRtcPeerConnection& inner) { return inner.GetIceConnectionState(); },
        "virtual tavrin::webrtc::RtcIceConnectionStateType "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetIceConnectionState() const",
        "GetIceConnectionState");
}

// Takes no callbacks, so the caller is not told whether the new configuration was accepted.
void ThreadSafeRtcPeerConnection::UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) {
    DispatchToInner([configuration](IRtcPeerConnection& inner) { inner.UpdateIce(configuration); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::UpdateIce(const "
                    "std::shared_ptr<RtcConfiguration> &)");
}

void ThreadSafeRtcPeerConnection::AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                                                  const RtcPeerConnectionSuccessCallback& onSuccess,
                                                  const RtcPeerConnectionErrorCallback& onError) {
    DispatchToInner([candidate, success = WrapCallback(onSuccess), error = WrapCallback(onError)](
                        IRtcPeerConnection& inner) { inner.AddIceCandidate(candidate, success, error); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::AddIceCandidate(const "
                    "std::shared_ptr<RtcIceCandidate> &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionSuccessCallback &, const "
                    "tavrin::webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback &)");
}

// Runs on the caller's thread and returns a reference into the inner connection, so it is valid
// only while the facade lives. Waiting on the dispatcher would not help, since the reference is
// used after the wait; the list's own locking has to cover that use.
const container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>>& ThreadSafeRtcPeerConnection::GetLocalIceCandidates()
    const {
    return peerConnection_->GetLocalIceCandidates();
}

// The vector is the caller's own copy and does not follow later changes, but the streams in it are
// shared.
std::vector<std::shared_ptr<IMediaStream>> ThreadSafeRtcPeerConnection::GetStreams() const {
    return WaitForResult<std::vector<std::shared_ptr<IMediaStream>>>(
        [](const IRtcPeerConnection& inner) { return inner.GetStreams(); },
        "virtual std::vector<std::shared_ptr<IMediaStream>> "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetStreams() const",
        "GetStreams");
}

std::vector<std::shared_ptr<IMediaStream>> ThreadSafeRtcPeerConnection::GetLocalStreams() const {
    return WaitForResult<std::vector<std::shared_ptr<IMediaStream>>>(
        [](const IRtcPeerConnection& inner) { return inner.GetLocalStreams(); },
        "virtual std::vector<std::shared_ptr<IMediaStream>> "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetLocalStreams() const",
        "GetLocalStreams");
}

std::vector<std::shared_ptr<IMediaStream>> ThreadSafeRtcPeerConnection::GetRemoteStreams() const {
    return WaitForResult<std::vector<std::shared_ptr<IMediaStream>>>(
        [](const IRtcPeerConnection& inner) { return inner.GetRemoteStreams(); },
        "virtual std::vector<std::shared_ptr<IMediaStream>> "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetRemoteStreams() const",
        "GetRemoteStreams");
}

std::vector<std::shared_ptr<IMediaStream>> ThreadSafeRtcPeerConnection::GetDestinationPipelineHeadMediaStreams() const {
    return WaitForResult<std::vector<std::shared_ptr<IMediaStream>>>(
        [](const IRtcPeerConnection& inner) { return inner.GetDestinationPipelineHeadMediaStreams(); },
        "virtual std::vector<std::shared_ptr<IMediaStream>> "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetDestinationPipelineHeadMediaStreams() const",
        "GetDestinationPipelineHeadMediaStreams");
}

// This and GetLocalStreams are two separate trips to the dispatcher and can disagree. With two
// streams this gives 2, and if one is added in between, the list then holds three. Code that needs
// both should take the size of the list.
uint32_t ThreadSafeRtcPeerConnection::GetNumberOfLocalStreams() const {
    return WaitForResult<uint32_t>(
        [](const IRtcPeerConnection& inner) { return inner.GetNumberOfLocalStreams(); },
        "virtual uint32_t tavrin::webrtc::ThreadSafeRtcPeerConnection::GetNumberOfLocalStreams() const",
        "GetNumberOfLocalStreams");
}

uint32_t ThreadSafeRtcPeerConnection::GetNumberOfRemoteStreams() const {
    return WaitForResult<uint32_t>(
        [](const IRtcPeerConnection& inner) { return inner.GetNumberOfRemoteStreams(); },
        "virtual uint32_t tavrin::webrtc::ThreadSafeRtcPeerConnection::GetNumberOfRemoteStreams() const",
        "GetNumberOfRemoteStreams");
}

// A null result from the inner connection is passed on as it is, whereas a timeout throws, so the
// two cannot be confused.
std::shared_ptr<IMediaStream> ThreadSafeRtcPeerConnection::GetStreamById(MediaStreamIdType id) const {
    return WaitForResult<std::shared_ptr<IMediaStream>>(
        [id](const IRtcPeerConnection& inner) { return inner.GetStreamById(id); },
        "virtual std::shared_ptr<IMediaStream> "
        "tavrin::webrtc::ThreadSafeRtcPeerConnection::GetStreamById(IMediaStream::IdType) const",
        "GetStreamById");
}

void ThreadSafeRtcPeerConnection::AddStream(const std::shared_ptr<IMediaStream>& stream) {
    DispatchToInner([stream](IRtcPeerConnection& inner) { inner.AddStream(stream); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::AddStream(const "
                    "std::shared_ptr<IMediaStream> &)");
}

// The vector is copied into the work, so the caller may change its own afterwards; the streams
// themselves are shared.
void ThreadSafeRtcPeerConnection::AddStream(const std::vector<std::shared_ptr<IStream>>& streams) {
    DispatchToInner([streams](IRtcPeerConnection& inner) { inner.AddStream(streams); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::AddStream(const "
                    "std::vector<std::shared_ptr<IStream>> &)");
}

void ThreadSafeRtcPeerConnection::RemoveStream(const std::shared_ptr<IMediaStream>& stream) {
    DispatchToInner([stream](IRtcPeerConnection& inner) { inner.RemoveStream(stream); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::RemoveStream(const "
                    "std::shared_ptr<IMediaStream> &)");
}

// The connection may still be open when this returns, and there is nothing to wait on, unlike with
// Cleanup.
void ThreadSafeRtcPeerConnection::Close() {
    DispatchToInner([](IRtcPeerConnection& inner) { inner.Close(); },
                    "virtual void tavrin::webrtc::ThreadSafeRtcPeerConnection::Close()");
}

// Adds the listener to the facade's own handler, on the caller's thread and with no dispatch. That
// is why listeners see the facade as sender, and why this works while the dispatcher is busy. The
// six registrations below do the same.
std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterOnNegotiationNeededHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return negotiationNeededEventHandler_->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterOnSignalingStateChangeHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return signalingStateChangeEventHandler_->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterOnAddStreamHandler(
    const StreamEventHandler::InternalDelegateType& handler) {
    return addStreamEventHandler_->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterOnRemoveStreamHandler(
    const StreamEventHandler::InternalDelegateType& handler) {
    return removeStreamEventHandler_->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterOnIceCandidateHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return iceCandidateEventHandler_->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterOnIceConnectionStateChangeHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return iceConnectionStateChangeEventHandler_->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterOnIceGatheringStateChangeHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return iceGatheringStateChangeEventHandler_->AddListener(handler, "");
}

std::shared_ptr<IRtcPeerConnection::StatsObservable> ThreadSafeRtcPeerConnection::GetStats() const {
    const std::shared_ptr<StatsObservable> stats = peerConnection_->GetStats();
    // Without an observable there is nothing to move to the dispatcher, so the null goes back to
    // the caller.
    if (!stats) {
        return stats;
    }
    // Fetching the observable runs on the caller's thread. SubscribeOn makes the act of
    // subscribing run on the dispatcher, where the inner connection belongs.
    return stats->SubscribeOn(threadsafeDispatcher_);
}

std::shared_ptr<const RtpTimeSeriesBuilderFactory> ThreadSafeRtcPeerConnection::GetRtpTimeSeriesBuilderFactory() const {
    return peerConnection_->GetRtpTimeSeriesBuilderFactory();
}

// This and the three registrations below have no relay in RegisterRelays. The handler is attached
// to the inner connection itself, so it is called on whatever thread that connection raises the
// event.
std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterReadyToSendRtpPacketsEventHandler(
    const PlainEventHandler::InternalDelegateType& handler) {
    return peerConnection_->RegisterReadyToSendRtpPacketsEventHandler(handler);
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterReadyToReceiveRtpPacketsEventHandler(
    const PlainEventHandler::InternalDelegateType& handler) {
    return peerConnection_->RegisterReadyToReceiveRtpPacketsEventHandler(handler);
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterReadyToSendRtcpPacketsEventHandler(
    const PlainEventHandler::InternalDelegateType& handler) {
    return peerConnection_->RegisterReadyToSendRtcpPacketsEventHandler(handler);
}

std::unique_ptr<disposable::IDisposable> ThreadSafeRtcPeerConnection::RegisterReadyToReceiveRtcpPacketsEventHandler(
    const SocketEventHandler::InternalDelegateType& handler) {
    return peerConnection_->RegisterReadyToReceiveRtcpPacketsEventHandler(handler);
}

// Read directly on the caller's thread, as is the socket ID below, so neither is subject to
// callTimeout_.
network::IServer::DispatcherTagType ThreadSafeRtcPeerConnection::GetDispatcherTag() const {
    return peerConnection_->GetDispatcherTag();
}

network::SocketId ThreadSafeRtcPeerConnection::GetSocketId() const {
    return peerConnection_->GetSocketId();
}

// Joins two waits into one future: first for the dispatcher to start the inner clean-up, then for
// that clean-up to end. ChainInnerCleanup handles the first and SettleFromFuture the second, and
// the promise made here settles at the end of the chain. This call itself waits for neither, and
// callTimeout_ does not apply.
std::shared_ptr<threading::IFuture<void>> ThreadSafeRtcPeerConnection::Cleanup() {
    auto self = shared_from_this();
    auto dispatched = waitableDispatcher_->Dispatch<CleanupFuture>(
        [self]() { return self->peerConnection_->Cleanup(); },
        "virtual std::shared_ptr<threading::IFuture<void>> tavrin::webrtc::ThreadSafeRtcPeerConnection::Cleanup()");
    // Shared because the future is used twice: the continuation is attached to it here, and the
    // chain reads its value later.
    std::shared_ptr<threading::ISharedFuture<CleanupFuture>> outer = dispatched->Share();
    auto promise = outer->GetFutureFactory().CreatePromise<void>("");
    // Has to come before the next line, which moves the promise away.
    auto result = promise->GetFuture();
    // Giving up self leaves this function without a share, so the chain decides how long the
    // facade is held once the dispatched work has let go of its own copy.
    auto chain = std::make_shared<ChainInnerCleanup>(outer, std::move(promise), std::move(self));
    outer->AddContinuation(chain);
    // Handing the chain to the result ties its life to the returned future. By the time that
    // future settles, the chain has given up the facade.
    return std::make_shared<threading::UniqueFutureWithContinuation<void>>(std::move(result), std::move(chain));
}

// Tells a caller whether it is already on the dispatcher's thread, where blocking also holds up
// the other work queued for this connection.
bool ThreadSafeRtcPeerConnection::IsOnConnectionThread() const {
    return threadsafeDispatcher_->RunningInThisThread();
}

// Uses only the address and the stored ID, so it can be called for logging even when the
// dispatcher is busy. The stream must not be null.
void ThreadSafeRtcPeerConnection::Print(std::ostream* stream) const {
    *stream << "ThreadSafeRtcPeerConnection[" << static_cast<const void*>(this) << "] with ID [" << peerConnectionId_
            << "]";
}

}  // namespace webrtc
}  // namespace tavrin
