#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// How the media of a generated section is protected: not at all, with keys in the description,
// or with keys from a DTLS handshake.
enum class SdpEncryptionType : uint64_t {
    kNone = 0,
    kSdes = 2,
    kDtls = 3,
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
