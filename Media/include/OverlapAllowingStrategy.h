#pragma once

#include "Media/IOverlapHandlingStrategy.h"

namespace tavrin {
namespace media {

// Lets the time spans of successive payloads overlap.
class OverlapAllowingStrategy final : public IOverlapHandlingStrategy {};

}  // namespace media
}  // namespace tavrin
