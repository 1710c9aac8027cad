#include "Protocol/Sdp/SdpBandwidthLineValue.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpBandwidthLineValue::Print(std::ostream* stream) const {
    *stream << "SdpBandwidthLineValue[BandwidthType[" << bandwidthType_.GetText() << "], Bandwidth[" << bandwidth_
            << "]]";
}

bool SdpBandwidthLineValue::KeyEquals(const ISdpLineValue& other) const {
    const auto* line = dynamic_cast<const SdpBandwidthLineValue*>(&other);
    return line != nullptr && bandwidthType_ == line->bandwidthType_;
}

std::size_t SdpBandwidthLineValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, bandwidthType_.Hash());
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
