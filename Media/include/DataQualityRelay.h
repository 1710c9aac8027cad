#pragma once

#include "Media/IPayloadPipelineObserver.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace media {

// Tells a stream whether the pipeline that serves it receives data (its observer's first-payload and
// no-payload events, as data-state changes on the subscription), and, given an origin, passes that
// origin's bit-rate limit notifications back to the subscription's stream. Relays while it lives.
class DataQualityRelay final : public disposable::IWrappableInDisposable,
                               public system::IPrintable,
                               public std::enable_shared_from_this<DataQualityRelay> {
public:
    // The origin may be empty.
    static std::shared_ptr<DataQualityRelay> CreateDataQualityRelay(
        const std::shared_ptr<IPayloadPipelineObserver>& observer,
        const std::shared_ptr<webrtc::IStreamSubscription>& input, const std::shared_ptr<webrtc::IStreamOrigin>& output,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ~DataQualityRelay() override;

    void OnFirstPayloadReceived() const;
    void OnNoPayloadReceived() const;

    void Print(std::ostream* stream) const override;

    // Use CreateDataQualityRelay.
    DataQualityRelay(const std::shared_ptr<IPayloadPipelineObserver>& observer,
                     const std::shared_ptr<webrtc::IStreamSubscription>& input,
                     const std::shared_ptr<webrtc::IStreamOrigin>& output,
                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                     const std::shared_ptr<logging::Logger>& logger);

private:
    void Initialize();
    void Relay(webrtc::StreamDataState state, const char* what) const;

    const std::shared_ptr<IPayloadPipelineObserver> observer_;
    const std::weak_ptr<webrtc::IStreamSubscription> input_;
    const std::weak_ptr<webrtc::IStreamOrigin> output_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    disposable::DisposableList registrations_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
