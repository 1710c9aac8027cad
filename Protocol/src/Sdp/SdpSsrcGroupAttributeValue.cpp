/*
 * Holds the semantics of an ssrc-group and its SSRCs, which can be had as a list or as a set.
 * Printing follows the list, while equality and hash follow the set and rely on equal sets being
 * walked in the same order.
 */
#include "Protocol/Sdp/SdpSsrcGroupAttributeValue.h"

#include "Sdp/SdpHashing.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// Orders by size first and then by the first SSRC that differs: {9} comes before {1, 2}, and {1,
// 2} before {1, 5}.
int SdpSsrcGroupAttributeValue::CompareSsrcIds(const SdpSsrcGroupAttributeValueContent& other) const {
    const auto& mine = content_.SsrcIds.GetSet();
    const auto& theirs = other.SsrcIds.GetSet();
    if (mine.size() != theirs.size()) {
        return mine.size() < theirs.size() ? -1 : 1;
    }
    // The sizes are equal here, so the end of one set is the end of both.
    for (auto a = mine.begin(), b = theirs.begin(); a != mine.end(); ++a, ++b) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
    }
    return 0;
}

void SdpSsrcGroupAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpSsrcGroupAttributeValue[Semantics[" << content_.Semantics << "], SsrcIds[";
    const char* separator = "";
    for (const SdpMediaSsrc ssrc : content_.SsrcIds.GetList()) {
        *stream << separator << ssrc;
        separator = ", ";
    }
    *stream << "]]";
}

bool SdpSsrcGroupAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* group = dynamic_cast<const SdpSsrcGroupAttributeValue*>(&other);
    return group != nullptr && group->content_.Semantics == content_.Semantics && CompareSsrcIds(group->content_) == 0;
}

// Takes the SSRCs from the set, as CompareSsrcIds does; hashing the list could give equal keys
// different hashes.
std::size_t SdpSsrcGroupAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, HashText(content_.Semantics));
    for (const SdpMediaSsrc ssrc : content_.SsrcIds.GetSet()) {
        boost::hash_combine(seed, ssrc);
    }
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
