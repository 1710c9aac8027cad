/*
 * Forwards the publisher interface to an adopted Publisher and ties the release of a peer
 * connection to that publisher's end. Before Adopt, calls find no publisher and fall back to a
 * neutral result. When the ended information changes, EnsureCleanup has SetUpCleanup wait for the
 * publisher's queued work, clean up the connection and report through a shared future. The
 * destructor waits a limited time for that future, unless it runs on a thread the clean-up needs.
 * These paths share connectionCleanupCalled_, so that only one of them starts the connection's
 * Cleanup.
 */
#include "Api/Kovra/PublisherWithPeerConnection.h"

#include "Api/Kovra/Publisher.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ResultVisitor.h"
#include "Common/Threading/UniqueFutureWithContinuation.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Sdk/Api/Common/NullObservableProperty.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/ThreadSafeRtcPeerConnection.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::PublisherEndedInfo;
using threading::IFuture;
using threading::IPromise;

PublisherWithPeerConnection::PublisherWithPeerConnection(std::shared_ptr<webrtc::IRtcPeerConnection> peerConnection)
    : peerConnection_(std::move(peerConnection)) {}

PublisherWithPeerConnection::~PublisherWithPeerConnection() {
    // No new clean-up can start from here on: the subscription's weak reference can no longer be
    // locked once destruction has begun.
    endedInfoSubscription_.reset();
    std::shared_ptr<IFuture<void>> cleanup;
    {
        std::lock_guard<std::mutex> lock(cleanupMutex_);
        cleanup = cleanupFuture_;
    }
    // No future was recorded, so there is nothing to wait for. That is the case when the publisher
    // never ended.
    if (!cleanup) {
        return;
    }
    const std::shared_ptr<tavrin::sdk::api::kovra::Publisher> publisher = LoadPublisher();
    // Only this connection type can tell whether the caller is on its thread. For another type the
    // cast gives null and the check counts as false.
    const auto* threadSafe = dynamic_cast<const webrtc::ThreadSafeRtcPeerConnection*>(peerConnection_.get());
    // The last reference can go on the connection's own thread, for one inside a task of its clean-up.
    const bool onConnectionThread = threadSafe != nullptr && threadSafe->IsOnConnectionThread();
    if ((publisher && publisher->IsOnDispatcherThread()) || onConnectionThread) {
        // The clean-up waits for this very thread: waiting here would only burn the time-out. The continuations go
        // with this handle, so the connection is released from here unless that has begun already.
        if (!connectionCleanupCalled_->exchange(true)) {
            peerConnection_->Cleanup();
        }
        return;
    }
    // The wait is bounded, so a clean-up that never completes delays destruction by at most
    // kCleanupTimeout.
    if (cleanup->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kCleanupTimeout)) ==
        threading::FutureStatus::Timeout) {
        TAVRIN_DEBUG_ASSERT(false,
                            "PublisherWithPeerConnection Timed out while waiting for peer connection to cleanup");
    }
}

void PublisherWithPeerConnection::Adopt(const std::shared_ptr<tavrin::sdk::api::kovra::Publisher>& publisher,
                                        bool detached) {
    {
        std::lock_guard<std::mutex> lock(publisherMutex_);
        // Refused without replacing the first: the handle keeps forwarding to the publisher it subscribed to.
        TAVRIN_CHECK(!publisher_, "Programming error: Calling Adopt more than once");
        publisher_ = publisher;
    }
    // A strong capture would form a cycle: this handle holds the publisher, the publisher holds
    // the observable, and the observable holds this handler.
    const std::weak_ptr<PublisherWithPeerConnection> weakSelf = shared_from_this();
    endedInfoSubscription_ = publisher->GetObservableEndedInfo()->Subscribe(
        [weakSelf](const tavrin::common::ObservableChange<PublisherEndedInfo>&) {
            if (const auto self = weakSelf.lock()) {
                self->EnsureCleanup();
            }
        });
    // Stored last with release order: a thread that reads true through IsDetached also sees the
    // adopted publisher and the subscription.
    detached_.store(detached, std::memory_order_release);
}

// Returns its own reference and frees the mutex before the caller uses it. Forwarded calls can
// block on the dispatcher and run callbacks that come back into this handle, for example Stop
// leading to HasEnded; holding the non-recursive mutex meanwhile would deadlock.
std::shared_ptr<tavrin::sdk::api::kovra::Publisher> PublisherWithPeerConnection::LoadPublisher() const {
    std::lock_guard<std::mutex> lock(publisherMutex_);
    return publisher_;
}

std::string PublisherWithPeerConnection::GetStreamId() const {
    const auto publisher = LoadPublisher();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call GetStreamId before adopting a publisher");
        return std::string();
    }
    return publisher->GetStreamId();
}

bool PublisherWithPeerConnection::HasEnded() const {
    const auto publisher = LoadPublisher();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call HasEnded before adopting a publisher");
        // Without a publisher the handle reads as ended, not as live.
        return true;
    }
    return publisher->HasEnded();
}

void PublisherWithPeerConnection::Stop(const std::string& reason) {
    const auto publisher = LoadPublisher();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call Stop before adopting a publisher");
        return;
    }
    publisher->Stop(reason);
}

void PublisherWithPeerConnection::SetPublisherEndedCallback(const PublisherEndedCallback& callback) {
    const auto publisher = LoadPublisher();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call SetPublisherEndedCallback before adopting a publisher");
        return;
    }
    const std::weak_ptr<PublisherWithPeerConnection> weakSelf = shared_from_this();
    // The application gets this handle, not the inner publisher it wraps. The weak reference
    // avoids a cycle through the callback the publisher stores. An empty callback still installs a
    // wrapper, which then does nothing.
    publisher->SetPublisherEndedCallback([weakSelf, callback](const std::shared_ptr<tavrin::kovra::Publisher>&,
                                                              tavrin::kovra::StreamEndedReason reason,
                                                              const std::string& reasonDescription) {
        const auto self = weakSelf.lock();
        if (self && callback) {
            callback(self, reason, reasonDescription);
        }
    });
}

void PublisherWithPeerConnection::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    const auto publisher = LoadPublisher();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call SetDataQualityChangedCallback before adopting a publisher");
        return;
    }
    const std::weak_ptr<PublisherWithPeerConnection> weakSelf = shared_from_this();
    // Wrapped like the ended callback. The inner publisher may replay its last quality during this
    // very call, so the application's callback can run before the setter returns.
    publisher->SetDataQualityChangedCallback([weakSelf, callback](const std::shared_ptr<tavrin::kovra::Publisher>&,
                                                                  const tavrin::kovra::DataQualityStatus& status,
                                                                  const tavrin::kovra::DataQualityReason& reason) {
        const auto self = weakSelf.lock();
        if (self && callback) {
            callback(self, status, reason);
        }
    });
}

std::unique_ptr<tavrin::common::Disposable> PublisherWithPeerConnection::LimitBandwidth(uint64_t bandwidthLimitInBps) {
    const auto publisher = LoadPublisher();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call LimitBandwidth before adopting a publisher");
        // The caller still gets a handle object, one that wraps no disposable.
        return std::make_unique<api::common::CommonToSdkDisposableAdapter>(nullptr);
    }
    return publisher->LimitBandwidth(bandwidthLimitInBps);
}

std::shared_ptr<tavrin::common::Observable<PublisherEndedInfo>> PublisherWithPeerConnection::GetObservableEndedInfo()
    const {
    const auto publisher = LoadPublisher();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call GetObservableEndedInfo before adopting a publisher");
        // Stands in for the missing property, so callers need no null check before they subscribe.
        return std::make_shared<api::common::internal::NullObservableProperty<PublisherEndedInfo>>();
    }
    return publisher->GetObservableEndedInfo();
}

void PublisherWithPeerConnection::End(const std::string& reason) {
    const auto publisher = LoadPublisher();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call End before adopting a publisher");
        return;
    }
    publisher->End(reason);
}

bool PublisherWithPeerConnection::IsDetached() const {
    return detached_.load(std::memory_order_acquire);
}

// The first caller does the set-up; any other waits until the result is published and receives the
// same future. That future can be null when the fallback below finds the connection's clean-up
// already started.
std::shared_ptr<IFuture<void>> PublisherWithPeerConnection::EnsureCleanup() {
    if (cleanupRequested_.exchange(true)) {
        std::unique_lock<std::mutex> lock(cleanupMutex_);
        cleanupSetUp_.wait(lock, [this] { return cleanupReady_; });
        return cleanupFuture_;
    }
    std::shared_ptr<IFuture<void>> cleanup;
    try {
        // Runs without cleanupMutex_ held; only its result is stored under the lock. As a single
        // caller gets this far, the continuation members are written once.
        cleanup = SetUpCleanup(LoadPublisher());
    } catch (const std::exception& exception) {
        // The guard completes whatever happens, so no later caller waits for ever; the connection is then
        // released without waiting for the publisher's queue.
        TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Error)
            << "Unable to set up the clean-up after the publisher's pending work [" << exception.what()
            << "]. Cleaning up the peer connection now.";
        if (!connectionCleanupCalled_->exchange(true)) {
            cleanup = peerConnection_->Cleanup();
        }
    }
    {
        // The future and the ready flag change together under the mutex, so a waiter that sees the
        // flag also sees the future and cannot miss the notification.
        std::lock_guard<std::mutex> lock(cleanupMutex_);
        cleanupFuture_ = cleanup;
        cleanupReady_ = true;
    }
    cleanupSetUp_.notify_all();
    return cleanup;
}

// Builds the chain: pending publisher work, then the connection's Cleanup, then the promise done,
// whose shared future is the result. Each step hands its failure on to done.
std::shared_ptr<IFuture<void>> PublisherWithPeerConnection::SetUpCleanup(
    const std::shared_ptr<tavrin::sdk::api::kovra::Publisher>& publisher) {
    // With no publisher there is no queue to wait for, so the connection's own future is returned
    // directly.
    if (!publisher) {
        connectionCleanupCalled_->store(true);
        return peerConnection_->Cleanup();
    }
    const std::shared_ptr<threading::ISharedFuture<void>> pending =
        publisher->WaitForPendingOperationsToComplete()->Share();
    const threading::FutureFactory& futureFactory = pending->GetFutureFactory();
    const std::shared_ptr<IPromise<void>> done = futureFactory.CreatePromise<void>("");
    std::shared_ptr<IFuture<void>> cleanup = done->GetFuture()->Share();

    // The inner continuation exists only once the first one runs, so the slot is a place prepared
    // for it. The handle owns the slot and the lambda has only a weak reference, so the
    // continuation does not outlive the handle.
    auto slot = std::make_shared<std::unique_ptr<threading::IUniqueFuture<void>>>();
    connectionCleanupContinuation_ = slot;
    const std::weak_ptr<std::unique_ptr<threading::IUniqueFuture<void>>> weakSlot = slot;
    pendingOperationsContinuation_ = threading::internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
        pending, [pending, peerConnection = peerConnection_, called = connectionCleanupCalled_, done, weakSlot](
                     const IFuture<void>&, const std::shared_ptr<IPromise<void>>& step) {
            try {
                // A failed wait fails the clean-up, and the connection is left alone.
                pending->Get();
                // Another path has already started the connection's clean-up, so done resolves
                // without waiting for that one to finish.
                if (called->exchange(true)) {
                    done->Resolve();
                } else {
                    const std::shared_ptr<IFuture<void>> connectionCleanup = peerConnection->Cleanup();
                    auto forward = threading::internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
                        connectionCleanup,
                        [connectionCleanup, done](const IFuture<void>&, const std::shared_ptr<IPromise<void>>& last) {
                            try {
                                // Visiting turns a failed connection clean-up into an exception,
                                // which the handler below passes to done.
                                connectionCleanup->Visit(threading::ResultVisitor<void>::kDefault);
                                done->Resolve();
                            } catch (...) {
                                done->Fail(std::current_exception());
                            }
                            last->Resolve();
                        });
                    // When the handle is already gone the lock fails, and forward is destroyed at
                    // the end of this block.
                    if (const auto keep = weakSlot.lock()) {
                        *keep = std::move(forward);
                    }
                }
            } catch (...) {
                done->Fail(std::current_exception());
            }
            // Resolved on success and failure alike: the outcome travels through done, and step
            // only marks that this continuation has run.
            step->Resolve();
        });
    return cleanup;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
