#pragma once

#include "Api/Kovra/IActivePublisher.h"

#include <memory>
#include <string>

namespace tavrin {
namespace threading {
class FutureFactory;
}  // namespace threading

namespace sdk {
namespace api {
namespace kovra {

class Publisher;

// The publish handle of a stream the backend publishes from remote URIs: it forwards to its publisher, refuses
// bandwidth limits and has nothing to clean up. Callbacks receive this handle, never the inner publisher.
class RemoteUriPublisher : public IActivePublisher, public std::enable_shared_from_this<RemoteUriPublisher> {
public:
    RemoteUriPublisher(std::shared_ptr<threading::FutureFactory> futureFactory,
                       std::shared_ptr<tavrin::sdk::api::kovra::Publisher> publisher, bool detached);

    std::string GetStreamId() const override;
    bool HasEnded() const override;
    void Stop(const std::string& reason) override;
    void SetPublisherEndedCallback(const PublisherEndedCallback& callback) override;
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override;
    // Not supported: a log-only check and a handle that does nothing.
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bandwidthLimitInBps) override;
    std::shared_ptr<tavrin::common::Observable<tavrin::kovra::PublisherEndedInfo>> GetObservableEndedInfo()
        const override;
    void End(const std::string& reason) override;
    // A new future that has already completed.
    std::shared_ptr<threading::IFuture<void>> EnsureCleanup() override;
    bool IsDetached() const override;

private:
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<tavrin::sdk::api::kovra::Publisher> publisher_;
    const bool detached_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
