#pragma once

#include "Sdk/Facade/TavrinMemberRole.h"

#include "Sdk/Room/MemberRole.h"

namespace tavrin {
namespace facade {

// Between TavrinMemberRole and the core's value of the same number; any other number throws TavrinException.
class TavrinMemberRoleConverter {
public:
    TavrinMemberRoleConverter() = delete;

    static tavrin::room::MemberRole fromObjCEnum(TavrinMemberRole value);
    static TavrinMemberRole fromCppEnum(tavrin::room::MemberRole value);
};

}  // namespace facade
}  // namespace tavrin
