#pragma once

#include "Webrtc/SdpRegistry.h"

namespace tavrin {
namespace webrtc {

// The registry's DTLS views over the real description sections and STUN connection managers.
SdpRegistry::DtlsAdapters CreateSdpRegistryDtlsAdapters();

}  // namespace webrtc
}  // namespace tavrin
