#pragma once

#include "Media/INativeFrameToPayloadConverterStrategy.h"

namespace tavrin {
namespace media {

// The native frame to payload conversion where the platform has no native frames: nothing converts.
class NullNativeFrameToPayloadConverterStrategy final : public INativeFrameToPayloadConverterStrategy {
public:
    bool TryConvertToPayload(const NativeFrameHolder&, const PayloadHandler&) const override { return false; }
};

}  // namespace media
}  // namespace tavrin
