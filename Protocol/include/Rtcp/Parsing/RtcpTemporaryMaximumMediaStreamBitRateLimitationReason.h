#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Why a bit-rate notification limits a stream; 4 bits on the wire, 5 to 15 carried unchanged.
enum class RtcpTemporaryMaximumMediaStreamBitRateLimitationReason : uint8_t {
    None = 0,
    UploadLimited = 1,
    DownloadLimited = 2,
    PublisherLimited = 3,
    NetworkLimited = 4,
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
