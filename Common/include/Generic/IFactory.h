#pragma once

#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace generic {

template <typename TInterface, typename TCreationArguments>
class IFactory;

// Creates objects of TInterface from the creation arguments of each call.
template <typename TInterface, typename... CreationArguments>
class IFactory<TInterface, meta::TypeList<CreationArguments...>> {
public:
    using InterfaceType = TInterface;

    virtual ~IFactory() = default;

    virtual std::shared_ptr<TInterface> Create(CreationArguments... arguments) const = 0;
};

}  // namespace generic
}  // namespace tavrin
