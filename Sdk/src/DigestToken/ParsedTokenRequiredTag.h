#pragma once

#include "DigestToken/TokenRequiredTagType.h"

#include "Common/System/IPrintable.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace digesttoken {

// A required tag "<type>:<value>", such as "roomAlias:lobby". A type other than the four known ones
// (compared exactly) leaves the type Unknown and the value empty.
class ParsedTokenRequiredTag : public system::IPrintable {
public:
    explicit ParsedTokenRequiredTag(const std::string& tag);

    const std::string& GetTag() const { return tag_; }
    TokenRequiredTagType GetType() const { return type_; }
    const std::string& GetValue() const { return value_; }

    // "ParsedTokenRequiredTag[tagType=roomAlias, tagValue=lobby]", or the tag unchanged when unknown.
    void Print(std::ostream* stream) const override;

private:
    std::string tag_;
    TokenRequiredTagType type_ = TokenRequiredTagType::Unknown;
    std::string value_;
};

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
