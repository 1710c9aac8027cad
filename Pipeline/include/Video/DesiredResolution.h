#pragma once

#include "Pipeline/Video/Dimensions.h"

namespace tavrin {
namespace pipeline {
namespace video {

// The picture size used where nothing asks for another.
constexpr Dimensions kDesiredResolution{480, 360};

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
