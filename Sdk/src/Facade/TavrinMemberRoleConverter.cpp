#include "Sdk/Facade/TavrinMemberRoleConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::room::MemberRole TavrinMemberRoleConverter::fromObjCEnum(TavrinMemberRole value) {
    if (static_cast<uint64_t>(value) < 4u) {
        return static_cast<tavrin::room::MemberRole>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinMemberRole [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinMemberRole TavrinMemberRoleConverter::fromCppEnum(tavrin::room::MemberRole value) {
    if (static_cast<uint32_t>(value) < 4u) {
        return static_cast<TavrinMemberRole>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ MemberRole [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
