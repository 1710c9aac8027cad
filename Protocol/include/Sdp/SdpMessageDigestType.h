#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The hash function of a fingerprint line.
enum class SdpMessageDigestType : int32_t {
    kMd2 = 1,
    kMd5 = 2,
    kSha1 = 3,
    kSha224 = 4,
    kSha256 = 5,
    kSha384 = 6,
    kSha512 = 7,
    kUnknown = -1,
};

template <>
struct SdpEnumTraits<SdpMessageDigestType> {
    static constexpr SdpMessageDigestType kUnknown = SdpMessageDigestType::kUnknown;
    static constexpr SdpEnumName<SdpMessageDigestType> kNames[] = {
        {SdpMessageDigestType::kMd2, "md2"},        {SdpMessageDigestType::kMd5, "md5"},
        {SdpMessageDigestType::kSha1, "sha-1"},     {SdpMessageDigestType::kSha224, "sha-224"},
        {SdpMessageDigestType::kSha256, "sha-256"}, {SdpMessageDigestType::kSha384, "sha-384"},
        {SdpMessageDigestType::kSha512, "sha-512"}, {SdpMessageDigestType::kUnknown, "unknown"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, SdpMessageDigestType value) {
    switch (value) {
        case SdpMessageDigestType::kMd2:
            return stream << "md2";
        case SdpMessageDigestType::kMd5:
            return stream << "md5";
        case SdpMessageDigestType::kSha1:
            return stream << "sha-1";
        case SdpMessageDigestType::kSha224:
            return stream << "sha-224";
        case SdpMessageDigestType::kSha256:
            return stream << "sha-256";
        case SdpMessageDigestType::kSha384:
            return stream << "sha-384";
        case SdpMessageDigestType::kSha512:
            return stream << "sha-512";
        case SdpMessageDigestType::kUnknown:
            return stream << "unknown";
    }
    return stream << "[Unknown tavrin::protocol::sdp::SdpMessageDigestType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
