#pragma once

#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Room/Stream.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinStreamWrapper;

// A member's streams, each in a new wrapper, in the member's order; a null element sets an empty stream.
class TavrinObservableStreamsWrapper final
    : public TavrinObservableWrapper<std::vector<std::shared_ptr<room::Stream>>,
                                     std::vector<std::shared_ptr<TavrinStreamWrapper>>,
                                     TavrinObservableStreamsWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableStreamsWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::vector<std::shared_ptr<TavrinStreamWrapper>> convertToObjCType(
        const std::vector<std::shared_ptr<room::Stream>>* value);
    static std::vector<std::shared_ptr<room::Stream>> convertToCppType(
        const std::vector<std::shared_ptr<TavrinStreamWrapper>>& value);
};

}  // namespace facade
}  // namespace tavrin
