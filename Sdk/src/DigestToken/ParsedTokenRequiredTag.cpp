#include "DigestToken/ParsedTokenRequiredTag.h"

#include <array>
#include <utility>

namespace tavrin {
namespace sdk {
namespace digesttoken {
namespace {

constexpr std::array<std::pair<const char*, TokenRequiredTagType>, 4> kTypes{{
    {"channelId", TokenRequiredTagType::ChannelId},
    {"channelAlias", TokenRequiredTagType::ChannelAlias},
    {"roomId", TokenRequiredTagType::RoomId},
    {"roomAlias", TokenRequiredTagType::RoomAlias},
}};

const char* TypeText(TokenRequiredTagType type) {
    for (const auto& entry : kTypes) {
        if (entry.second == type) {
            return entry.first;
        }
    }
    return "unknown";
}

}  // namespace

ParsedTokenRequiredTag::ParsedTokenRequiredTag(const std::string& tag) : tag_(tag) {
    const size_t colon = tag.find(':');
    if (colon == std::string::npos) {
        return;
    }
    const std::string type = tag.substr(0, colon);
    for (const auto& entry : kTypes) {
        if (type == entry.first) {
            type_ = entry.second;
            value_ = tag.substr(colon + 1);
            return;
        }
    }
}

void ParsedTokenRequiredTag::Print(std::ostream* stream) const {
    *stream << "ParsedTokenRequiredTag[";
    if (type_ == TokenRequiredTagType::Unknown) {
        *stream << tag_;
    } else {
        *stream << "tagType=" << TypeText(type_) << ", tagValue=" << value_;
    }
    *stream << "]";
}

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
