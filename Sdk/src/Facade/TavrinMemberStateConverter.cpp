#include "Sdk/Facade/TavrinMemberStateConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::room::MemberState TavrinMemberStateConverter::fromObjCEnum(TavrinMemberState value) {
    if (static_cast<uint64_t>(value) < 5u) {
        return static_cast<tavrin::room::MemberState>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinMemberState [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinMemberState TavrinMemberStateConverter::fromCppEnum(tavrin::room::MemberState value) {
    if (static_cast<uint32_t>(value) < 5u) {
        return static_cast<TavrinMemberState>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ MemberState [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
