#include "Protocol/Sdp/SsrcGenerator.h"

#include "Common/System/Checks.h"

#include <openssl/rand.h>

#include <cstdint>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpMediaSsrc SsrcGenerator::Generate() const {
    unsigned char bytes[sizeof(uint32_t)];
    TAVRIN_CHECK(RAND_bytes(bytes, sizeof(bytes)) == 1, "Unable to draw random bytes");
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return SdpMediaSsrc(value);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
