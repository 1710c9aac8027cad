#pragma once

#include "Protocol/Sdp/SdpCryptoKeyParam.h"
#include "Protocol/Sdp/SdpSrtpProfileType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of a crypto line: an SRTP key offer.
struct SdpCryptoAttributeValueContent {
    uint32_t Tag = 0;
    SdpSrtpProfileType CryptoSuite = SdpSrtpProfileType::kAesCm128HmacSha1_80;
    // At least one in every value the readers and builders make.
    std::vector<std::shared_ptr<SdpCryptoKeyParam>> KeyParams;
    boost::optional<std::string> SessionParams;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
