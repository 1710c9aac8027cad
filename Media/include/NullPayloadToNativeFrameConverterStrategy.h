#pragma once

#include "Media/IPayloadToNativeFrameConverterStrategy.h"

namespace tavrin {
namespace media {

// The payload to native frame conversion where the platform has no native frames (Linux).
class NullPayloadToNativeFrameConverterStrategy final : public IPayloadToNativeFrameConverterStrategy {};

}  // namespace media
}  // namespace tavrin
