#pragma once

#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Room/Member.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinMemberWrapper;

// A room's members, each in a new wrapper, in the room's order; a null element sets an empty member.
class TavrinObservableMembersWrapper final
    : public TavrinObservableWrapper<std::vector<std::shared_ptr<room::Member>>,
                                     std::vector<std::shared_ptr<TavrinMemberWrapper>>,
                                     TavrinObservableMembersWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableMembersWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::vector<std::shared_ptr<TavrinMemberWrapper>> convertToObjCType(
        const std::vector<std::shared_ptr<room::Member>>* value);
    static std::vector<std::shared_ptr<room::Member>> convertToCppType(
        const std::vector<std::shared_ptr<TavrinMemberWrapper>>& value);
};

}  // namespace facade
}  // namespace tavrin
