#pragma once

#include "Media/IRenderDeviceBuilder.h"

namespace tavrin {
namespace media {

// Builds render devices that render nothing.
class NullRenderDeviceBuilder final : public IRenderDeviceBuilder {};

}  // namespace media
}  // namespace tavrin
