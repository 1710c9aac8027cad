#pragma once

#include "Common/Container/ICache.h"
#include "Common/System/Checks.h"

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace tavrin {
namespace container {

// A cache of at most `capacity` entries that evicts the least recently used one when a new key arrives at a
// full cache. Lookups with TryGet and every PutOrUpdate count as use; Contains does not.
template <typename K, typename V, typename Hash = std::hash<K>>
class LruCache : public ICache<K, V> {
public:
    explicit LruCache(uint64_t capacity) : capacity_(capacity) {
        TAVRIN_CHECK(capacity_ > 0, "Cannot create a null size cache");
        index_.reserve(capacity_);
    }

    bool Contains(const K& key) const override { return index_.find(key) != index_.end(); }

    boost::optional<V&> TryGet(const K& key) override {
        const auto found = index_.find(key);
        if (found == index_.end()) {
            return boost::none;
        }
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second;
    }

    V& PutOrUpdate(const K& key, const V& value) override { return Store(key, value); }
    V& PutOrUpdate(const K& key, V&& value) override { return Store(key, std::move(value)); }
    V& PutOrUpdate(K&& key, V&& value) override { return Store(std::move(key), std::move(value)); }

    void RemoveOldestCachedValue() {
        if (entries_.empty()) {
            return;
        }
        const auto found = index_.find(entries_.back().first);
        TAVRIN_CHECK(found != index_.end(), "Cache is in an invalid state");
        index_.erase(found);
        entries_.pop_back();
    }

    uint64_t Size() const { return entries_.size(); }

private:
    using Entries = std::list<std::pair<K, V>>;

    template <typename Key, typename Value>
    V& Store(Key&& key, Value&& value) {
        const auto found = index_.find(key);
        if (found != index_.end()) {
            found->second->second = std::forward<Value>(value);
            entries_.splice(entries_.begin(), entries_, found->second);
            return found->second->second;
        }
        if (entries_.size() >= capacity_) {
            RemoveOldestCachedValue();
        }
        entries_.emplace_front(std::forward<Key>(key), std::forward<Value>(value));
        index_.emplace(entries_.front().first, entries_.begin());
        return entries_.front().second;
    }

    const uint64_t capacity_;
    // From the most recently used (front) to the least recently used (back).
    Entries entries_;
    std::unordered_map<K, typename Entries::iterator, Hash> index_;
};

}  // namespace container
}  // namespace tavrin
