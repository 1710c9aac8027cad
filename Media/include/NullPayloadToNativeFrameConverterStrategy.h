#pragma once

#include "Media/IPayloadToNativeFrameConverterStrategy.h"

namespace tavrin {
namespace media {

// The payload to native frame conversion where the platform has no native frames (Linux): nothing converts.
class NullPayloadToNativeFrameConverterStrategy final : public IPayloadToNativeFrameConverterStrategy {
public:
    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>&, const NativeFrameHandler&) override {
        return false;
    }
};

}  // namespace media
}  // namespace tavrin
