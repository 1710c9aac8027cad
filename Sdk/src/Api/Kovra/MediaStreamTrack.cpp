#include "Api/Kovra/MediaStreamTrack.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

MediaStreamTrack::MediaStreamTrack(std::shared_ptr<webrtc::IMediaStreamTrack> track,
                                   std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
    : track_(std::move(track)), disposableFactory_(std::move(disposableFactory)) {}

void MediaStreamTrack::SetEnabled(bool enabled) {
    track_->SetEnabled(enabled);
}

bool MediaStreamTrack::IsEnabled() const {
    return track_->IsEnabled();
}

std::unique_ptr<tavrin::common::Disposable> MediaStreamTrack::LimitBandwidth(uint64_t bandwidthLimitInBps) {
    const std::weak_ptr<webrtc::IStream> weakStream = track_->GetIStream();
    if (const auto stream = weakStream.lock()) {
        stream->PublishBitRateOverride(tavrin::protocol::bitrate::BitRateOverride{bandwidthLimitInBps});
    }
    auto lift = disposableFactory_->CreateAllDisposable([weakStream] {
        if (const auto stream = weakStream.lock()) {
            stream->PublishBitRateOverride(tavrin::protocol::bitrate::BitRateOverride{});
        }
    });
    return std::make_unique<api::common::CommonToSdkDisposableAdapter>(std::move(lift));
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
