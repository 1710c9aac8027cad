#pragma once

#include "Sdk/Kovra/HardwareAcceleratedDecodingMode.h"

#include "Sdk/Media/HardwareAcceleratedDecodingMode.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public hardware-decoding modes to the decoder layer's.
class HardwareAcceleratedDecodingModeConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static media::HardwareAcceleratedDecodingMode ConvertKovraHardwareAcceleratedDecodingModeToInternal(
        const tavrin::kovra::HardwareAcceleratedDecodingMode& mode);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
