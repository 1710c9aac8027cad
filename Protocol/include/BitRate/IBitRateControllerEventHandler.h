#pragma once

#include "Protocol/BitRate/BitRateSource.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Told of every bit rate a controller accepts, on the thread of the deciding event.
class IBitRateControllerEventHandler {
public:
    virtual ~IBitRateControllerEventHandler() = default;
    virtual void HandleBitRateChange(const BitRateSource& source, uint64_t bitsPerSecond) = 0;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
