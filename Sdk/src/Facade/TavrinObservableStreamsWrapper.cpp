#include "Sdk/Facade/TavrinObservableStreamsWrapper.h"

#include "Sdk/Facade/TavrinStreamWrapper.h"

namespace tavrin {
namespace facade {

std::vector<std::shared_ptr<TavrinStreamWrapper>> TavrinObservableStreamsWrapper::convertToObjCType(
    const std::vector<std::shared_ptr<room::Stream>>* value) {
    std::vector<std::shared_ptr<TavrinStreamWrapper>> wrappers;
    wrappers.reserve(value->size());
    for (const auto& element : *value) {
        wrappers.push_back(std::make_shared<TavrinStreamWrapper>(element));
    }
    return wrappers;
}

std::vector<std::shared_ptr<room::Stream>> TavrinObservableStreamsWrapper::convertToCppType(
    const std::vector<std::shared_ptr<TavrinStreamWrapper>>& value) {
    std::vector<std::shared_ptr<room::Stream>> elements;
    for (const auto& wrapper : value) {
        elements.push_back(wrapper ? wrapper->wrappedStream() : nullptr);
    }
    return elements;
}

}  // namespace facade
}  // namespace tavrin
