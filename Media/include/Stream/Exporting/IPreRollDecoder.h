#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"

#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
class IStreamSubscription;
}  // namespace webrtc
namespace media {
enum class HardwareAcceleratedDecodingMode : int32_t;
namespace stream {
namespace exporting {

// Decodes the pre-roll of a video stream into NV12 frames, from a pre-roll key frame up to the first
// key frame that is no longer pre-roll, and passes the rest on encoded; one output numbering.
class IPreRollDecoder : public system::IPrintable {
public:
    struct Options {
        // Only VP8, VP9 and H264.
        pipeline::MediaProtocol inputProtocol = pipeline::MediaProtocol::kH264;
        // Decode every payload, not only the pre-roll.
        bool alwaysPreDecode = false;
        bool resetVideoDecoderIfNecessaryWhenAppIsBackgrounding = false;
        HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode{};
    };

    ~IPreRollDecoder() override = default;

    virtual std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const = 0;
    virtual std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const = 0;
    virtual const Options& GetOptions() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IPreRollDecoder::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
