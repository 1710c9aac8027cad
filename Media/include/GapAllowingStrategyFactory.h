#pragma once

#include "Media/IGapHandlingStrategyFactory.h"

namespace tavrin {
namespace media {

// Makes strategies that leave gaps between successive payloads as they are.
class GapAllowingStrategyFactory final : public IGapHandlingStrategyFactory {};

}  // namespace media
}  // namespace tavrin
