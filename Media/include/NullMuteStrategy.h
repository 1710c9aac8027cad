#pragma once

#include "Media/IMuteStrategy.h"

namespace tavrin {
namespace media {

// Leaves the media of a muted track as it is.
class NullMuteStrategy final : public IMuteStrategy {};

}  // namespace media
}  // namespace tavrin
