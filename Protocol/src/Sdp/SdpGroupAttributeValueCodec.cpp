/*
 * Reads a group's text into semantics and tags and writes it back with the tags in the same order.
 */
#include "Sdp/SdpGroupAttributeValueCodec.h"

#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpGroupAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                          std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view rest = value;
    const std::string_view semantic = SdpParseUtilities::NextField(&rest, ' ');
    if (!SdpParseUtilities::IsToken(semantic)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the semantics of group [" << value << "]";
        return false;
    }
    std::vector<std::string> tags;
    if (!rest.empty()) {
        // There is one blank fewer than tags: "audio video" has 1 blank, so 2 places are reserved
        // and the loop never reallocates.
        tags.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ' ')) + 1);
    }
    while (!rest.empty()) {
        const std::string_view tag = SdpParseUtilities::NextField(&rest, ' ');
        if (!SdpParseUtilities::IsToken(tag)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to read the tags of group [" << value << "]";
            return false;
        }
        tags.emplace_back(tag);
    }
    // Tells "BUNDLE", which may stand without tags, from "BUNDLE " with a dangling blank: the
    // latter has 7 characters against 6 and yields no tag.
    if (value.size() > semantic.size() && tags.empty()) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the tags of group [" << value << "]";
        return false;
    }
    *result = MakeSdpValue<SdpGroupAttributeValue>(SdpParseUtilities::ToText(semantic), std::move(tags));
    return true;
}

bool SdpGroupAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* group = dynamic_cast<const SdpGroupAttributeValue*>(&value);
    if (group == nullptr || !SdpParseUtilities::IsToken(group->GetContent().Semantic)) {
        return false;
    }
    text->append(group->GetContent().Semantic);
    // Walks Tags rather than the set, so order and repeats survive a read followed by a write.
    for (const auto& tag : group->GetContent().Tags) {
        if (!SdpParseUtilities::IsToken(tag)) {
            // By now the semantics and the earlier tags are in text, so after false its new tail
            // is incomplete.
            return false;
        }
        text->push_back(' ');
        text->append(tag);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
