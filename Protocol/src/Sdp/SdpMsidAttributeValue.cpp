/*
 * Prints, compares and hashes an msid value, whose key is the identifier together with its
 * optional MsidAppData.
 */
#include "Protocol/Sdp/SdpMsidAttributeValue.h"

#include "Sdp/SdpHashing.h"
#include "Sdp/SdpPrinting.h"

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpMsidAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpMsidAttributeValue[Msid[" << content_.Msid << "], MsidAppData[";
    PrintOptional(*stream, content_.MsidAppData) << "]]";
}

bool SdpMsidAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* msid = dynamic_cast<const SdpMsidAttributeValue*>(&other);
    return msid != nullptr && msid->content_.Msid == content_.Msid &&
           msid->content_.MsidAppData == content_.MsidAppData;
}

// An absent MsidAppData hashes like an empty one, while KeyEquals tells them apart: the two may
// share a hash but are different keys.
std::size_t SdpMsidAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, HashText(content_.Msid));
    boost::hash_combine(seed,
                        HashText(content_.MsidAppData ? std::string_view(*content_.MsidAppData) : std::string_view()));
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
