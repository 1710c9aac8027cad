#pragma once

#include "Common/Threading/ThreadAsserter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace container {

// Keeps resources under identifiers that it issues, the first being kFirstResourceIdentifier.
// Confined to one thread.
template <typename TResource, typename TIdentifier>
class ResourceRegistry {
public:
    static const uint32_t kFirstResourceIdentifier;

    ResourceRegistry() : nextIdentifier_(kFirstResourceIdentifier) {}
    ResourceRegistry(const ResourceRegistry&) = delete;
    ResourceRegistry& operator=(const ResourceRegistry&) = delete;

    size_t GetCount() const {
        TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "GetCount");
        return resources_.size();
    }

    // The identifier that the next registered resource gets.
    TIdentifier GetNextIdentifier() const {
        TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "GetNextIdentifier");
        return TIdentifier(nextIdentifier_);
    }

private:
    threading::ThreadAsserter threadAsserter_;
    std::unordered_map<TIdentifier, std::shared_ptr<TResource>> resources_;
    uint32_t nextIdentifier_;
};

template <typename TResource, typename TIdentifier>
const uint32_t ResourceRegistry<TResource, TIdentifier>::kFirstResourceIdentifier = 1;

}  // namespace container
}  // namespace tavrin
