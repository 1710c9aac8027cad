#include "Api/Kovra/MediaStreamTrack.h"

#include "Api/Kovra/BitRateOverridePublisher.h"
#include "Api/Kovra/BitRateOverridePublisherFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/System/BitsPerSecond.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

MediaStreamTrack::MediaStreamTrack(
    std::shared_ptr<webrtc::IMediaStreamTrack> track,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const BitRateOverridePublisherFactory> bitRateOverridePublisherFactory)
    : track_(std::move(track)),
      disposableFactory_(std::move(disposableFactory)),
      bitRateOverridePublisherFactory_(std::move(bitRateOverridePublisherFactory)) {}

void MediaStreamTrack::SetEnabled(bool enabled) {
    track_->SetEnabled(enabled);
}

bool MediaStreamTrack::IsEnabled() const {
    return track_->IsEnabled();
}

std::unique_ptr<tavrin::common::Disposable> MediaStreamTrack::LimitBandwidth(uint64_t bandwidthLimitInBps) {
    const std::weak_ptr<webrtc::IStream> weakStream = track_->GetIStream();
    auto limit = std::make_shared<BitRateOverridePublisher>(system::BitsPerSecond(bandwidthLimitInBps), weakStream,
                                                            bitRateOverridePublisherFactory_->GetTimerFactory());
    // The limit ends with its publisher, which the last disposal releases.
    auto lift = disposableFactory_->CreateAllDisposable([limit = std::move(limit)]() mutable { limit.reset(); });
    return std::make_unique<api::common::CommonToSdkDisposableAdapter>(std::move(lift));
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
