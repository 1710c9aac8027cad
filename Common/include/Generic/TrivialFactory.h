#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>
#include <tuple>
#include <utility>

namespace tavrin {
namespace generic {

template <typename TObject, typename TInterface, typename TBoundArguments, typename TCreationArguments>
class TrivialFactory;

// Keeps copies of some constructor arguments and makes a new TObject from them followed by the arguments of
// each Create call. Holds no other state, so it may be used from any thread.
template <typename TObject, typename TInterface, typename... BoundArguments, typename... CreationArguments>
class TrivialFactory<TObject, TInterface, meta::TypeList<BoundArguments...>, meta::TypeList<CreationArguments...>>
    : public IFactory<TInterface, meta::TypeList<CreationArguments...>> {
public:
    explicit TrivialFactory(const BoundArguments&... boundArguments) : boundArguments_(boundArguments...) {}

    std::shared_ptr<TInterface> Create(CreationArguments... arguments) const override {
        return std::apply(
            [&arguments...](const BoundArguments&... bound) {
                return std::make_shared<TObject>(bound..., std::forward<CreationArguments>(arguments)...);
            },
            boundArguments_);
    }

private:
    const std::tuple<BoundArguments...> boundArguments_;
};

}  // namespace generic
}  // namespace tavrin
