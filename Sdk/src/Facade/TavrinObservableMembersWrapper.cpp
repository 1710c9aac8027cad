#include "Sdk/Facade/TavrinObservableMembersWrapper.h"

#include "Sdk/Facade/TavrinMemberWrapper.h"

namespace tavrin {
namespace facade {

std::vector<std::shared_ptr<TavrinMemberWrapper>> TavrinObservableMembersWrapper::convertToObjCType(
    const std::vector<std::shared_ptr<room::Member>>* value) {
    std::vector<std::shared_ptr<TavrinMemberWrapper>> wrappers;
    wrappers.reserve(value->size());
    for (const auto& element : *value) {
        wrappers.push_back(std::make_shared<TavrinMemberWrapper>(element));
    }
    return wrappers;
}

std::vector<std::shared_ptr<room::Member>> TavrinObservableMembersWrapper::convertToCppType(
    const std::vector<std::shared_ptr<TavrinMemberWrapper>>& value) {
    std::vector<std::shared_ptr<room::Member>> elements;
    for (const auto& wrapper : value) {
        elements.push_back(wrapper ? wrapper->wrappedMember() : nullptr);
    }
    return elements;
}

}  // namespace facade
}  // namespace tavrin
