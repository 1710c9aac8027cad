#pragma once

#include "IPayloadFilter2.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {

// Replaces a filter being added to a builder by the filter to put into the pipeline in its place.
template <typename T>
class IPayloadFilterDecorator2 {
public:
    virtual ~IPayloadFilterDecorator2() = default;

    // previous: the (decorated) filter added last to the same builder, absent for the first.
    virtual std::shared_ptr<IPayloadFilter2<T>> Decorate(
        const std::optional<std::shared_ptr<IPayloadFilter2<T>>>& previous,
        const std::shared_ptr<IPayloadFilter2<T>>& filter) const = 0;
};

}  // namespace pipeline
}  // namespace tavrin
