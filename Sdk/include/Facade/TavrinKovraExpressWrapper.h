#pragma once

#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Facade/TavrinRequestStatus.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace facade {

class TavrinExpressPublisherWrapper;
class TavrinExpressSubscriberWrapper;
class TavrinKovraWrapper;
class TavrinObservableBoolWrapper;
class TavrinObservableStringWrapper;
class TavrinPublishOptions;
class TavrinPublishRemoteOptions;
class TavrinRendererWrapper;
class TavrinSubscribeOptions;
class TavrinUserMediaOptions;
class TavrinUserMediaStreamWrapper;

// The session Express object: authentication, session start, publishing, subscribing and retries in
// single calls. Functions run on the thread on which the Express object calls back, or at once on the
// caller's thread when an argument is missing.
class TavrinKovraExpressWrapper {
public:
    using UserMediaCallback =
        std::function<void(TavrinRequestStatus status, const std::shared_ptr<TavrinUserMediaStreamWrapper>& userMedia)>;
    using PublishCallback = std::function<void(TavrinRequestStatus status,
                                               const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher)>;
    using PublishWithPreviewCallback =
        std::function<void(TavrinRequestStatus status, const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher,
                           const std::shared_ptr<TavrinRendererWrapper>& preview)>;
    using SubscribeCallback = std::function<void(TavrinRequestStatus status,
                                                 const std::shared_ptr<TavrinExpressSubscriberWrapper>& subscriber,
                                                 const std::shared_ptr<TavrinRendererWrapper>& renderer)>;
    using WaitForOnlineCallback = std::function<void()>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinKovraExpressWrapper(const std::shared_ptr<express::KovraExpress>& kovraExpress);

    // An empty function throws the invalid-argument exception; absent options are answered with 400.
    void getUserMedia(const std::shared_ptr<TavrinUserMediaOptions>& options, const UserMediaCallback& callback);
    void publish(const std::shared_ptr<TavrinPublishOptions>& options, const PublishCallback& callback);
    void publishWithPreview(const std::shared_ptr<TavrinPublishOptions>& options,
                            const PublishWithPreviewCallback& callback);
    void publishRemote(const std::shared_ptr<TavrinPublishRemoteOptions>& options, const PublishCallback& callback);
    void subscribe(const std::shared_ptr<TavrinSubscribeOptions>& options, const SubscribeCallback& callback);
    void waitForOnline(const WaitForOnlineCallback& callback);
    std::shared_ptr<TavrinObservableBoolWrapper> getObservableIsOnlineStatus() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableSessionId() const;
    // A new wrapper over the session on every call.
    std::shared_ptr<TavrinKovraWrapper> kovra() const;

    const std::shared_ptr<express::KovraExpress>* kovraExpress() const { return &wrappedKovraExpress_; }

private:
    const std::shared_ptr<express::KovraExpress> wrappedKovraExpress_;
};

}  // namespace facade
}  // namespace tavrin
