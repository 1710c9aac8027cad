#pragma once

#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Element headers and data that the element readers refused.
extern system::InputDropCounter rtpHeaderExtensionElementDrops;

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
