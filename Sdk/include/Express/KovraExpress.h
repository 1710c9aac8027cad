#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Express/PublishOptions.h"
#include "Sdk/Express/PublishRemoteOptions.h"
#include "Sdk/Express/SubscribeOptions.h"
#include "Sdk/Kovra/Kovra.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace express {

// One call each to get user media, publish, publish a remote source, subscribe or wait until online;
// tokens are obtained and failed attempts retried for the caller. Made by KovraExpressFactory.
//
// Every callback runs on the thread that delivers its outcome: the session's callback thread for a
// publication or subscription, the session's API thread for user media, the calling thread when the
// outcome is known at once (wrong options, already online). A publish or subscribe callback is called
// again each time the stream monitor restarts an ended stream. Empty callbacks are refused with
// TavrinException at the call. Destroying the object ends every pending call without calling back.
class KovraExpress {
public:
    using GetUserMediaCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<kovra::UserMediaStream>&)>;
    using PublishCallback = std::function<void(const common::RequestStatus&, const std::shared_ptr<ExpressPublisher>&)>;
    using PublishWithPreviewCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<ExpressPublisher>&,
                           const std::shared_ptr<kovra::Renderer>&)>;
    using SubscribeCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<ExpressSubscriber>&,
                           const std::shared_ptr<kovra::Renderer>&)>;
    using WaitForOnlineCallback = std::function<void()>;

    virtual ~KovraExpress() = default;

    virtual void GetUserMedia(const kovra::UserMediaOptions& options, const GetUserMediaCallback& callback) = 0;
    virtual void Publish(const std::shared_ptr<const PublishOptions>& options, const PublishCallback& callback) = 0;
    // The renderer is the local preview, started when the options ask for it.
    virtual void Publish(const std::shared_ptr<const PublishOptions>& options,
                         const PublishWithPreviewCallback& callback) = 0;
    virtual void PublishRemote(const std::shared_ptr<const PublishRemoteOptions>& options,
                               const PublishCallback& callback) = 0;
    virtual void Subscribe(const std::shared_ptr<const SubscribeOptions>& options,
                           const SubscribeCallback& callback) = 0;
    // Called once, as soon as the session is online; never when it does not come online.
    virtual void WaitForOnline(const WaitForOnlineCallback& callback) = 0;
    virtual std::shared_ptr<common::Observable<bool>> GetObservableIsOnlineStatus() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableSessionId() const = 0;
    virtual const std::shared_ptr<kovra::Kovra>& GetKovra() const = 0;
};

}  // namespace express
}  // namespace tavrin
