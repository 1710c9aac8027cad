/*
 * Passes calls and results between the application and one inner publisher, which the handle keeps
 * alive through a shared pointer. Calls go down unchanged, while notifications come up through
 * wrappers that swap the publisher argument for this handle. The wrappers need shared_from_this,
 * so a shared pointer must own the handle before a callback is set.
 */
#include "Api/Kovra/RemoteUriPublisher.h"

#include "Api/Kovra/Publisher.h"

#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

RemoteUriPublisher::RemoteUriPublisher(std::shared_ptr<threading::FutureFactory> futureFactory,
                                       std::shared_ptr<tavrin::sdk::api::kovra::Publisher> publisher, bool detached)
    : futureFactory_(std::move(futureFactory)), publisher_(std::move(publisher)), detached_(detached) {}

std::string RemoteUriPublisher::GetStreamId() const {
    return publisher_->GetStreamId();
}

bool RemoteUriPublisher::HasEnded() const {
    return publisher_->HasEnded();
}

void RemoteUriPublisher::Stop(const std::string& reason) {
    publisher_->Stop(reason);
}

void RemoteUriPublisher::SetPublisherEndedCallback(const PublisherEndedCallback& callback) {
    // The inner publisher is handed this function and the handle owns that publisher, so a strong
    // capture could make the two keep each other alive.
    const std::weak_ptr<RemoteUriPublisher> weakSelf = shared_from_this();
    publisher_->SetPublisherEndedCallback([weakSelf, callback](const std::shared_ptr<tavrin::kovra::Publisher>&,
                                                               tavrin::kovra::StreamEndedReason reason,
                                                               const std::string& reasonDescription) {
        // Locking keeps the handle alive for the length of the call; once the handle is gone, or
        // when an empty callback was set, the notification is dropped here.
        const auto self = weakSelf.lock();
        if (self && callback) {
            callback(self, reason, reasonDescription);
        }
    });
}

void RemoteUriPublisher::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    const std::weak_ptr<RemoteUriPublisher> weakSelf = shared_from_this();
    publisher_->SetDataQualityChangedCallback([weakSelf, callback](const std::shared_ptr<tavrin::kovra::Publisher>&,
                                                                   const tavrin::kovra::DataQualityStatus& status,
                                                                   const tavrin::kovra::DataQualityReason& reason) {
        // The same rule as for the ended callback: no handle or no callback, no call.
        const auto self = weakSelf.lock();
        if (self && callback) {
            callback(self, status, reason);
        }
    });
}

std::unique_ptr<tavrin::common::Disposable> RemoteUriPublisher::LimitBandwidth(uint64_t) {
    TAVRIN_DEBUG_ASSERT(false, "LimitBandwidth is not supported for remote URI publishers");
    // Callers get a non-null object in this case too, so they can dispose of it without a special
    // case.
    return std::make_unique<api::common::CommonToSdkDisposableAdapter>(nullptr);
}

std::shared_ptr<tavrin::common::Observable<tavrin::kovra::PublisherEndedInfo>>
RemoteUriPublisher::GetObservableEndedInfo() const {
    return publisher_->GetObservableEndedInfo();
}

void RemoteUriPublisher::End(const std::string& reason) {
    publisher_->End(reason);
}

std::shared_ptr<threading::IFuture<void>> RemoteUriPublisher::EnsureCleanup() {
    const auto promise = futureFactory_->CreatePromise<void>("");
    // Resolved before the future is taken, so a caller that waits on it does not block.
    promise->Resolve();
    return promise->GetFuture()->Share();
}

bool RemoteUriPublisher::IsDetached() const {
    return detached_;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
