#pragma once

#include "Sdk/Facade/TavrinMemberState.h"

#include "Sdk/Room/MemberState.h"

namespace tavrin {
namespace facade {

// Between TavrinMemberState and the core's value of the same number; any other number throws TavrinException.
class TavrinMemberStateConverter {
public:
    TavrinMemberStateConverter() = delete;

    static tavrin::room::MemberState fromObjCEnum(TavrinMemberState value);
    static TavrinMemberState fromCppEnum(tavrin::room::MemberState value);
};

}  // namespace facade
}  // namespace tavrin
