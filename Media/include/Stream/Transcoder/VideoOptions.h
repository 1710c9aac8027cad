#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Media/Video/DecoderOptions.h"
#include "Media/Video/EncoderOptions.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Rtp/Fec/FecOptions.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

// The output of one video conversion: VP8, VP9, H264 or I420.
struct VideoOptions {
    pipeline::MediaProtocol outputMediaProtocol = pipeline::MediaProtocol::kUndefined;
    // Its bit rate is the encoder's target and the bit-rate controller's upper bound.
    video::EncoderOptions encoderOptions;
    video::DecoderOptions decoderOptions;
    // When set, a key frame is requested at this period.
    std::optional<std::chrono::microseconds> keyFramePeriod;
    // When true, the output gets a bit-rate controller.
    bool variableBitrate = false;
    // Lower bound of the bit-rate controller, after the allowance for FEC.
    system::BitsPerSecond minBitrate{0};
    // The rates as requested, before the allowance for FEC.
    uint64_t requestedMinBitrate = 0;
    uint64_t requestedBitrate = 0;
    std::optional<std::chrono::milliseconds> playoutBuffer;
    // When set, the output carries RED and ULPFEC.
    std::optional<protocol::rtp::fec::FecOptions> fecOptions;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
