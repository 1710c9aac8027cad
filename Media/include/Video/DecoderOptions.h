#pragma once

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace media {
enum class HardwareAcceleratedDecodingMode : int32_t;
namespace video {

// What a decoding chain is built with.
struct DecoderOptions {
    HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode{};
    std::chrono::microseconds keyFrameRequestThrottlingInterval{0};
    bool handleApplicationBackgrounding = false;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
