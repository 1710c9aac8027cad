#pragma once

#include "Media/IPlayerRenderDeviceBuilder.h"

namespace tavrin {
namespace media {

// Builds player render devices that play nothing.
class NullPlayerRenderDeviceBuilder final : public IPlayerRenderDeviceBuilder {};

}  // namespace media
}  // namespace tavrin
