/*
 * Holds a group's semantics with its tags twice, as given and as a set, and compares groups
 * without regard to tag order. Print uses the given sequence, while the walk over tags in
 * comparing and hashing goes through the set. IsLess and KeyEquals share
 * CompareIdentificationTags, so both judge tags alike.
 */
#include "Protocol/Sdp/SdpGroupAttributeValue.h"

#include "Sdp/SdpHashing.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpGroupAttributeValue::SdpGroupAttributeValue(std::string&& semantic, std::vector<std::string>&& tags) {
    content_.Semantic = std::move(semantic);
    // Has to come before the move below, after which the contents of tags can't be relied on.
    content_.TagSet.insert(tags.begin(), tags.end());
    content_.Tags = std::move(tags);
}

int SdpGroupAttributeValue::CompareIdentificationTags(const SdpGroupAttributeValueContent& other) const {
    // The count includes repeats: "a a b" ranks after "a b", 3 against 2, though the same tags
    // occur in both.
    if (content_.Tags.size() != other.Tags.size()) {
        return content_.Tags.size() < other.Tags.size() ? -1 : 1;
    }
    auto mine = content_.TagSet.begin();
    auto theirs = other.TagSet.begin();
    for (; mine != content_.TagSet.end() && theirs != other.TagSet.end(); ++mine, ++theirs) {
        const int compared = mine->compare(*theirs);
        if (compared != 0) {
            return compared < 0 ? -1 : 1;
        }
    }
    // Equal counts don't mean equally long sets once repeats collapse: "a a" against "a b"
    // compares {a} with {a, b}, mine runs out first and the result is -1.
    if (mine != content_.TagSet.end()) {
        return 1;
    }
    return theirs != other.TagSet.end() ? -1 : 0;
}

bool SdpGroupAttributeValue::IsLess(const ISdpAttributeValue& other) const {
    const auto* group = dynamic_cast<const SdpGroupAttributeValue*>(&other);
    if (group == nullptr) {
        return false;
    }
    const int semantic = content_.Semantic.compare(group->content_.Semantic);
    if (semantic != 0) {
        return semantic < 0;
    }
    return CompareIdentificationTags(group->content_) < 0;
}

void SdpGroupAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpGroupAttributeValue[Semantic[" << content_.Semantic << "], Tags[";
    const char* separator = "";
    for (const auto& tag : content_.Tags) {
        *stream << separator << "Tag[" << tag << "]";
        separator = ", ";
    }
    *stream << "]]";
}

bool SdpGroupAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* group = dynamic_cast<const SdpGroupAttributeValue*>(&other);
    return group != nullptr && group->content_.Semantic == content_.Semantic &&
           CompareIdentificationTags(group->content_) == 0;
}

std::size_t SdpGroupAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, HashText(content_.Semantic));
    // The tag count is not hashed, so groups that differ just in repeats may share a hash while
    // KeyEquals still tells them apart.
    for (const auto& tag : content_.TagSet) {
        boost::hash_combine(seed, HashText(tag));
    }
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
