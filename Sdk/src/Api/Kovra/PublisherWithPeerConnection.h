#pragma once

#include "Api/Kovra/IActivePublisher.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace threading {
template <typename T>
class IUniqueFuture;
}  // namespace threading
namespace webrtc {
class IRtcPeerConnection;
}  // namespace webrtc

namespace sdk {
namespace api {
namespace kovra {

class Publisher;

// The publish handle the application holds: it owns the stream's peer connection from the start and adopts the
// publisher once the backend has accepted the stream. Until then every operation answers with a fixed default and
// a log-only check. Callbacks receive this handle, never the inner publisher. When the publisher ends, the
// connection is cleaned up after the publisher's queued work; the destructor waits at most 8 s for that, and not
// at all on the publisher's own dispatcher thread, which the clean-up needs.
class PublisherWithPeerConnection : public IActivePublisher,
                                    public std::enable_shared_from_this<PublisherWithPeerConnection> {
public:
    static constexpr std::chrono::seconds kCleanupTimeout{8};

    explicit PublisherWithPeerConnection(std::shared_ptr<webrtc::IRtcPeerConnection> peerConnection);
    PublisherWithPeerConnection(const PublisherWithPeerConnection&) = delete;
    PublisherWithPeerConnection& operator=(const PublisherWithPeerConnection&) = delete;
    ~PublisherWithPeerConnection() override;

    // Once only: a second call throws TavrinException and leaves the first publisher in place.
    void Adopt(const std::shared_ptr<tavrin::sdk::api::kovra::Publisher>& publisher, bool detached);

    std::string GetStreamId() const override;
    bool HasEnded() const override;
    void Stop(const std::string& reason) override;
    void SetPublisherEndedCallback(const PublisherEndedCallback& callback) override;
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override;
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bandwidthLimitInBps) override;
    std::shared_ptr<tavrin::common::Observable<tavrin::kovra::PublisherEndedInfo>> GetObservableEndedInfo()
        const override;
    void End(const std::string& reason) override;
    // Runs the clean-up once; every call returns the same future, and a call made while the first is setting it
    // up waits for that (never for the clean-up itself).
    std::shared_ptr<threading::IFuture<void>> EnsureCleanup() override;
    bool IsDetached() const override;

private:
    std::shared_ptr<tavrin::sdk::api::kovra::Publisher> LoadPublisher() const;
    std::shared_ptr<threading::IFuture<void>> SetUpCleanup(
        const std::shared_ptr<tavrin::sdk::api::kovra::Publisher>& publisher);

    const std::shared_ptr<webrtc::IRtcPeerConnection> peerConnection_;
    std::atomic<bool> detached_{false};

    mutable std::mutex publisherMutex_;
    std::shared_ptr<tavrin::sdk::api::kovra::Publisher> publisher_;

    // The clean-up runs once; late callers wait on the condition until it has been set up.
    std::mutex cleanupMutex_;
    std::condition_variable cleanupSetUp_;
    std::atomic<bool> cleanupRequested_{false};
    bool cleanupReady_ = false;
    std::shared_ptr<threading::IFuture<void>> cleanupFuture_;
    // The continuations that complete the clean-up future, kept alive while this handle lives.
    std::unique_ptr<threading::IUniqueFuture<void>> pendingOperationsContinuation_;
    std::shared_ptr<std::unique_ptr<threading::IUniqueFuture<void>>> connectionCleanupContinuation_;
    // Set by whoever calls the connection's Cleanup first: the continuation, or a destructor that cannot wait.
    std::shared_ptr<std::atomic<bool>> connectionCleanupCalled_ = std::make_shared<std::atomic<bool>>(false);

    // Last, so that it goes first: no end notification reaches a half-destroyed handle.
    std::unique_ptr<tavrin::common::Disposable> endedInfoSubscription_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
