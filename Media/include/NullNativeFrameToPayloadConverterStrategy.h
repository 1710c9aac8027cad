#pragma once

#include "Media/INativeFrameToPayloadConverterStrategy.h"

namespace tavrin {
namespace media {

// The native frame to payload conversion where the platform has no native frames (Linux).
class NullNativeFrameToPayloadConverterStrategy final : public INativeFrameToPayloadConverterStrategy {};

}  // namespace media
}  // namespace tavrin
