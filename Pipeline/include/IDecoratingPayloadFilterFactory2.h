#pragma once

#include "IPayloadFilter2.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {

// Makes the filter that wraps a filter being added to a builder.
template <typename T>
class IDecoratingPayloadFilterFactory2 {
public:
    virtual ~IDecoratingPayloadFilterFactory2() = default;

    virtual std::shared_ptr<IPayloadFilter2<T>> CreatePayloadFilter(
        const std::optional<std::shared_ptr<IPayloadFilter2<T>>>& previous,
        const std::shared_ptr<IPayloadFilter2<T>>& filter) const = 0;
};

}  // namespace pipeline
}  // namespace tavrin
