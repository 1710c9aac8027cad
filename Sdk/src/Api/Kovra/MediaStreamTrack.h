#pragma once

#include "Sdk/Kovra/MediaStreamTrack.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace webrtc {
class IMediaStreamTrack;
}  // namespace webrtc

namespace sdk {
namespace api {
namespace kovra {
class BitRateOverridePublisherFactory;

// The application's view of one track of a media stream. Whether the track is on lives in the WebRTC track;
// every bit-rate limit lives in the handle that the application holds, so limits outlive this object.
class MediaStreamTrack : public tavrin::kovra::MediaStreamTrack, public std::enable_shared_from_this<MediaStreamTrack> {
public:
    MediaStreamTrack(std::shared_ptr<webrtc::IMediaStreamTrack> track,
                     std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                     std::shared_ptr<const BitRateOverridePublisherFactory> bitRateOverridePublisherFactory);

    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    // Keeps the limit in force on the track's stream (published at once and every 2 s on the factory's timer)
    // until the handle is released, which withdraws it while the stream exists. Each call has its own limit;
    // the bit rate is not checked.
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bandwidthLimitInBps) override;

    const std::shared_ptr<webrtc::IMediaStreamTrack>& GetWebrtcMediaStreamTrack() const { return track_; }

private:
    const std::shared_ptr<webrtc::IMediaStreamTrack> track_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const BitRateOverridePublisherFactory> bitRateOverridePublisherFactory_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
