#pragma once

#include "Common/Generic/ObjectIdentifier.h"
#include "Common/Meta/TypeList.h"

#include <boost/optional.hpp>

#include <memory>
#include <utility>

namespace tavrin {
namespace generic {

template <typename TFactory, typename TCreationArguments>
class IObjectRegistry;

// Creates objects through a factory and keeps each under a numeric identifier until it is deleted.
template <typename TFactory, typename... CreationArguments>
class IObjectRegistry<TFactory, meta::TypeList<CreationArguments...>> {
public:
    using ObjectType = typename TFactory::InterfaceType;
    using IdentifierType = ObjectIdentifier<ObjectType>;

    virtual ~IObjectRegistry() = default;

    virtual std::pair<IdentifierType, std::shared_ptr<ObjectType>> CreateObject(CreationArguments... arguments) = 0;
    virtual bool IsObjectWithIdentifierPresent(const IdentifierType& identifier) const = 0;
    virtual bool TryDeleteObject(const IdentifierType& identifier) = 0;
    virtual boost::optional<std::shared_ptr<ObjectType>> TryGetObject(const IdentifierType& identifier) const = 0;
};

}  // namespace generic
}  // namespace tavrin
