#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// Turns an RTP stream of H.264, Opus or AAC into an MPEG-TS stream of that one elementary stream
// (RTP payload type 33), carrying the input's sender reports across under its own SSRC.
class IPackager : public system::IPrintable {
public:
    struct Options {
        // Only MP2T.
        pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kMp2t;
        // For H.264: the longest time between key frames before a new one is asked for upstream.
        std::optional<std::chrono::microseconds> keyframeRequestPeriod;
    };

    ~IPackager() override = default;

    virtual std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const = 0;
    virtual std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IPackager::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
