/*
 * Wraps a subscriber and stops it when its monitor reports that no data arrives. Construction
 * takes two steps: the factory method creates the object under a shared pointer, then Initialize
 * subscribes to the monitor's error subject. From there a NoData error leads to Stop on the
 * wrapped subscriber, while the remaining methods pass straight through to it.
 */
#include "Api/Express/MonitoredExpressSubscriber.h"

#include "Api/Express/ExpressSubscriberMonitor.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/Subscriber.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

std::shared_ptr<MonitoredExpressSubscriber> MonitoredExpressSubscriber::CreateMonitoredExpressSubscriber(
    std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber,
    std::shared_ptr<const ExpressSubscriberMonitor> monitor) {
    // Initialize cannot move into the constructor, since shared_from_this works only once a shared
    // pointer owns the object.
    auto decorator = std::make_shared<MonitoredExpressSubscriber>(std::move(subscriber), std::move(monitor));
    decorator->Initialize();
    return decorator;
}

MonitoredExpressSubscriber::MonitoredExpressSubscriber(std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber,
                                                       std::shared_ptr<const ExpressSubscriberMonitor> monitor)
    : subscriber_(std::move(subscriber)), monitor_(std::move(monitor)) {}

// Ends the error subscription first, while the monitor and the wrapped subscriber are still held.
MonitoredExpressSubscriber::~MonitoredExpressSubscriber() {
    errorSubscription_.reset();
}

void MonitoredExpressSubscriber::Initialize() {
    // The callback holds only a weak pointer. A strong one would close a cycle, as this object
    // owns the monitor whose subject it subscribes to, and would keep the wrapper from being
    // destroyed.
    const std::weak_ptr<MonitoredExpressSubscriber> weakThis = shared_from_this();
    errorSubscription_ = monitor_->streamErrorSubject->Subscribe(
        observable::Subscriber<StreamError, std::exception>([weakThis](const StreamError& error) {
            const auto self = weakThis.lock();
            // The lock fails once the wrapper is gone, and the error is then ignored, as is any
            // error other than NoData. The local strong pointer keeps the wrapper alive during the
            // Stop call.
            if (self && error == StreamError::NoData) {
                self->subscriber_->Stop(kNoDataStopReason);
            }
        }));
}

std::shared_ptr<tavrin::kovra::Renderer> MonitoredExpressSubscriber::CreateRenderer() {
    return subscriber_->CreateRenderer();
}

std::shared_ptr<tavrin::kovra::Renderer> MonitoredExpressSubscriber::CreateRenderer(
    const tavrin::kovra::RendererOptions& options) {
    return subscriber_->CreateRenderer(options);
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> MonitoredExpressSubscriber::GetAudioTracks() const {
    return subscriber_->GetAudioTracks();
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> MonitoredExpressSubscriber::GetVideoTracks() const {
    return subscriber_->GetVideoTracks();
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> MonitoredExpressSubscriber::GetTracks() const {
    return subscriber_->GetTracks();
}

bool MonitoredExpressSubscriber::HasEnded() const {
    return subscriber_->HasEnded();
}

// Passes the caller's reason on unchanged; kNoDataStopReason is used only by the error callback.
void MonitoredExpressSubscriber::Stop(const std::string& reason) {
    subscriber_->Stop(reason);
}

void MonitoredExpressSubscriber::EnableAudio() {
    subscriber_->EnableAudio();
}

void MonitoredExpressSubscriber::DisableAudio() {
    subscriber_->DisableAudio();
}

void MonitoredExpressSubscriber::EnableVideo() {
    subscriber_->EnableVideo();
}

void MonitoredExpressSubscriber::DisableVideo() {
    subscriber_->DisableVideo();
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
