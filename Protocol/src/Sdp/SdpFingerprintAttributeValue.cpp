#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"

#include <boost/container_hash/hash.hpp>

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpFingerprintAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpFingerprintAttributeValue[HashFunction=" << content_.HashFunction.GetText()
            << ", Fingerprint=" << content_.Fingerprint << "]";
}

namespace {

char LowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool SdpFingerprintAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* fingerprint = dynamic_cast<const SdpFingerprintAttributeValue*>(&other);
    if (fingerprint == nullptr || !(content_.HashFunction == fingerprint->content_.HashFunction)) {
        return false;
    }
    const std::string& mine = content_.Fingerprint;
    const std::string& theirs = fingerprint->content_.Fingerprint;
    return mine.size() == theirs.size() && std::equal(mine.begin(), mine.end(), theirs.begin(),
                                                      [](char a, char b) { return LowerCase(a) == LowerCase(b); });
}

std::size_t SdpFingerprintAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, content_.HashFunction.Hash());
    for (const char c : content_.Fingerprint) {
        boost::hash_combine(seed, LowerCase(c));
    }
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
