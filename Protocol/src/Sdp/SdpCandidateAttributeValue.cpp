/*
 * Holds the content of one candidate attribute and gives it printing, equality and hashing.
 * KeyEquals and KeyHash draw on the same subset of the fields, so that equal candidates can meet
 * in a hashed container. The constructors fill content_, and the methods below only read it.
 */
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"

#include "Sdp/SdpHashing.h"
#include "Sdp/SdpPrinting.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpCandidateAttributeValue::SdpCandidateAttributeValue(const SdpCandidateAttributeValueContent& content)
    : content_(content) {}

SdpCandidateAttributeValue::SdpCandidateAttributeValue(SdpCandidateAttributeValueContent&& content)
    : content_(std::move(content)) {}

void SdpCandidateAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpCandidateAttributeValue[Foundation[" << content_.Foundation << "], ComponentId["
            << content_.ComponentId.GetNumber() << "], Transport[" << content_.Transport << "], Priority["
            << content_.Priority << "], ConnectionAddress[" << content_.ConnectionAddress << "], Port[" << content_.Port
            << "], CandidateType[" << content_.CandidateType.GetText() << "], RelatedAddress[";
    // PrintOptional hands back the stream, so the closing text is chained onto the call.
    PrintOptional(*stream, content_.RelatedAddress) << "], RelatedPort[";
    PrintOptional(*stream, content_.RelatedPort) << "], ";
    // Empty before the first extension and ", " from then on, so no comma trails the last one.
    const char* separator = "";
    for (const auto& extension : content_.Extensions) {
        *stream << separator << "CandidateAttributeExtension[Name[" << extension->Name << "], Value["
                << extension->Value << "]]";
        separator = ", ";
    }
    *stream << "]";
}

// Foundation, priority and extensions take no part: two candidates that differ only in priority,
// say 1 and 2, are equal.
bool SdpCandidateAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* candidate = dynamic_cast<const SdpCandidateAttributeValue*>(&other);
    if (candidate == nullptr) {
        return false;
    }
    const auto& theirs = candidate->content_;
    return content_.ComponentId.GetNumber() == theirs.ComponentId.GetNumber() &&
           content_.Transport == theirs.Transport && content_.ConnectionAddress == theirs.ConnectionAddress &&
           content_.Port == theirs.Port && content_.CandidateType == theirs.CandidateType &&
           content_.RelatedAddress == theirs.RelatedAddress && content_.RelatedPort == theirs.RelatedPort;
}

// Must not mix in a field that KeyEquals ignores, or equal candidates could hash apart.
std::size_t SdpCandidateAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    const auto& componentId = content_.ComponentId;
    boost::hash_combine(
        seed, componentId.IsUnknown() ? componentId.GetNumber() : static_cast<uint16_t>(componentId.GetValue()));
    boost::hash_combine(seed, static_cast<uint16_t>(content_.Transport));
    boost::hash_combine(seed, HashText(content_.ConnectionAddress));
    boost::hash_combine(seed, content_.Port.GetValue());
    boost::hash_combine(seed, content_.CandidateType.Hash());
    // A missing related address hashes as empty text and a missing related port as 0. A present
    // port 0 therefore collides with a missing one, and KeyEquals still tells the two apart.
    boost::hash_combine(
        seed, HashText(content_.RelatedAddress ? std::string_view(*content_.RelatedAddress) : std::string_view()));
    boost::hash_combine(seed, content_.RelatedPort ? content_.RelatedPort->GetValue() : uint16_t{0});
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
