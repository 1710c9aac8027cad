#pragma once

#include "Sdk/Common/Disposable.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/MediaStreamEndedInfo.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/Renderer.h"

#include "Common/System/AtomicOptional.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace sdk {
namespace api {
namespace express {
class IStreamMonitor;
}  // namespace express
namespace kovra {
class ISdkContext;
}  // namespace kovra
namespace express {

// The publication handle: forwards to the session's publisher, reports its end to the stream monitor and
// controls the published local media. Any thread may call it; each changeable reference has its own lock,
// never two held at once and none held while calling out.
class ExpressPublisher final : public tavrin::express::ExpressPublisher,
                               public std::enable_shared_from_this<ExpressPublisher> {
public:
    // Throws TavrinException for a null publisher or monitor, or a present but null stream or renderer.
    static std::shared_ptr<ExpressPublisher> CreateExpressPublisher(
        std::shared_ptr<tavrin::kovra::Publisher> publisher,
        const std::shared_ptr<api::express::IStreamMonitor>& monitor, bool stopOnDestruction,
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<const api::kovra::ISdkContext> sdkContext,
        boost::optional<std::shared_ptr<tavrin::kovra::MediaStream>> mediaStream,
        boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> previewRenderer);

    // Use CreateExpressPublisher.
    ExpressPublisher(std::shared_ptr<tavrin::kovra::Publisher> publisher, bool stopOnDestruction,
                     std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                     std::shared_ptr<const api::kovra::ISdkContext> sdkContext,
                     boost::optional<std::shared_ptr<tavrin::kovra::MediaStream>> mediaStream,
                     boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> previewRenderer);
    // With stop-on-destruction set, stops the publisher with "ended".
    ~ExpressPublisher() override;

    void Initialize(const std::shared_ptr<api::express::IStreamMonitor>& monitor);

    // Whether destruction stops the publisher.
    bool StopsOnDestruction() const { return stopOnDestruction_; }
    // Null once stopped, or when it never had one.
    std::shared_ptr<tavrin::kovra::MediaStream> GetMediaStream() const;

    // "" once the publisher has ended.
    std::string GetStreamId() const override;
    bool HasEnded() const override;
    // Stops the preview renderer once, the publisher on every call, and drops the media stream.
    void Stop(const std::string& reason) override;
    void EnableAudio() override;
    void DisableAudio() override;
    void EnableVideo() override;
    void DisableVideo() override;
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override;
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bitsPerSecond) override;

private:
    void SetEnabled(bool video, bool enabled, const char* missingStreamMessage) const;

    const bool stopOnDestruction_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const api::kovra::ISdkContext> sdkContext_;
    system::AtomicOptional<std::shared_ptr<tavrin::kovra::Publisher>> publisher_;
    system::AtomicOptional<std::shared_ptr<tavrin::kovra::MediaStream>> mediaStream_;
    system::AtomicOptional<std::shared_ptr<tavrin::kovra::Renderer>> previewRenderer_;
    system::AtomicOptional<tavrin::kovra::MediaStreamEndedInfo> mediaStreamEndedInfo_;
    std::unique_ptr<tavrin::common::Disposable> publisherEndedSubscription_;
    std::unique_ptr<tavrin::common::Disposable> mediaStreamEndedSubscription_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
