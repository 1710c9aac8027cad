#include "Protocol/Sdp/SdpXMultiBitRateAttributeValue.h"

#include <boost/container_hash/hash.hpp>

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpXMultiBitRateAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpXMultiBitRateAttributeValue[Key[" << key_ << "], Parameters[";
    parameters_.Print(stream);
    *stream << "]]";
}

bool SdpXMultiBitRateAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* layer = dynamic_cast<const SdpXMultiBitRateAttributeValue*>(&other);
    return layer != nullptr && layer->key_ == key_;
}

std::size_t SdpXMultiBitRateAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, key_);
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
