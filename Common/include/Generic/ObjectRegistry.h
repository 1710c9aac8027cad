#pragma once

#include "Common/Generic/IObjectRegistry.h"
#include "Common/Meta/TypeList.h"
#include "Common/Threading/ThreadAsserter.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace tavrin {
namespace generic {

template <typename TFactory, typename TCreationArguments>
class ObjectRegistry;

// Identifiers are given out in increasing order from 1 and are not reused until the 32-bit counter wraps.
// Confined to one thread: a call from another thread is reported by the thread asserter.
template <typename TFactory, typename... CreationArguments>
class ObjectRegistry<TFactory, meta::TypeList<CreationArguments...>>
    : public IObjectRegistry<TFactory, meta::TypeList<CreationArguments...>> {
public:
    using Base = IObjectRegistry<TFactory, meta::TypeList<CreationArguments...>>;
    using ObjectType = typename Base::ObjectType;
    using IdentifierType = typename Base::IdentifierType;

    explicit ObjectRegistry(std::shared_ptr<TFactory> factory) : factory_(std::move(factory)) {}

    const std::shared_ptr<TFactory>& GetFactory() const { return factory_; }

    std::pair<IdentifierType, std::shared_ptr<ObjectType>> CreateObject(CreationArguments... arguments) override {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        const uint32_t number = nextIdentifier_++;
        std::shared_ptr<ObjectType> object = factory_->Create(std::forward<CreationArguments>(arguments)...);
        objects_.emplace(number, object);  // after a wrap, a live entry keeps its identifier
        return {IdentifierType(number), std::move(object)};
    }

    bool IsObjectWithIdentifierPresent(const IdentifierType& identifier) const override {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        return objects_.find(identifier.GetValue()) != objects_.end();
    }

    bool TryDeleteObject(const IdentifierType& identifier) override {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        return objects_.erase(identifier.GetValue()) > 0;
    }

    boost::optional<std::shared_ptr<ObjectType>> TryGetObject(const IdentifierType& identifier) const override {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        const auto found = objects_.find(identifier.GetValue());
        if (found == objects_.end()) {
            return boost::none;
        }
        return found->second;
    }

private:
    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<TFactory> factory_;
    std::unordered_map<uint32_t, std::shared_ptr<ObjectType>> objects_;
    uint32_t nextIdentifier_ = 1;
};

}  // namespace generic
}  // namespace tavrin
