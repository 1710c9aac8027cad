#pragma once

#include "Common/System/Checks.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace container {

// A hash map split into a fixed number of buckets, each behind its own mutex, so that operations on
// different keys rarely wait for one another. At most one bucket lock is held at a time; whole-table
// reads gather copies bucket by bucket and call user code on the copies with no lock held.
template <typename K, typename V, typename Hash = std::hash<K>, typename Eq = std::equal_to<K>>
class ThreadsafeLookupTable {
public:
    static constexpr uint32_t kDefaultBucketCount = 19;

    class BucketType {
    public:
        using EntryType = std::pair<K, V>;
        using EntryList = std::list<EntryType>;

        bool IsEmpty() const { return entryCount_.load(std::memory_order_acquire) == 0; }

        bool Insert(const K& key, V&& value) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (FindEntryFor(key) != entries_.end()) {
                return false;
            }
            entries_.emplace_back(key, std::move(value));
            entryCount_.fetch_add(1, std::memory_order_release);
            return true;
        }

        bool AddOrUpdateMapping(const K& key, V&& value) {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto entry = FindEntryFor(key);
            if (entry != entries_.end()) {
                entry->second = std::move(value);
                return false;
            }
            entries_.emplace_back(key, std::move(value));
            entryCount_.fetch_add(1, std::memory_order_release);
            return true;
        }

        template <typename Visitor>
        bool AddIfMappingDoesNotExistAndVisit(const K& key, Visitor& visitor, const V& value) {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto entry = FindEntryFor(key);
            if (entry != entries_.end()) {
                visitor(&entry->second);
                return false;
            }
            V copy(value);
            visitor(&copy);
            entries_.emplace_back(key, std::move(copy));
            entryCount_.fetch_add(1, std::memory_order_release);
            return true;
        }

        V ValueFor(const K& key, const V& defaultValue) const {
            if (IsEmpty()) {
                return defaultValue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            const auto entry = FindEntryFor(key);
            return entry == entries_.end() ? defaultValue : entry->second;
        }

        bool TryValueFor(const K& key, V* out) const {
            if (IsEmpty()) {
                return false;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            const auto entry = FindEntryFor(key);
            if (entry == entries_.end()) {
                return false;
            }
            *out = entry->second;
            return true;
        }

        // The removed entry is destroyed after the lock is released, so a value whose destructor
        // reaches back into the table does not wait for itself.
        bool RemoveMapping(const K& key) {
            EntryList removed;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const auto entry = FindEntryFor(key);
                if (entry == entries_.end()) {
                    return false;
                }
                removed.splice(removed.begin(), entries_, entry);
                entryCount_.fetch_sub(1, std::memory_order_release);
            }
            return true;
        }

        template <typename Predicate>
        bool RemoveMappingIf(const K& key, Predicate& predicate) {
            EntryList removed;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const auto entry = FindEntryFor(key);
                if (entry == entries_.end() || !predicate(&entry->second)) {
                    return false;
                }
                removed.splice(removed.begin(), entries_, entry);
                entryCount_.fetch_sub(1, std::memory_order_release);
            }
            return true;
        }

        void GetElementsVector(std::vector<EntryType>* elements) const {
            if (IsEmpty()) {
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            elements->insert(elements->end(), entries_.begin(), entries_.end());
        }

        void GetKeysVector(std::vector<K>* keys) const {
            if (IsEmpty()) {
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& entry : entries_) {
                keys->push_back(entry.first);
            }
        }

    private:
        // Called with the lock held.
        typename EntryList::iterator FindEntryFor(const K& key) {
            const Eq equal;
            for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
                if (equal(entry->first, key)) {
                    return entry;
                }
            }
            return entries_.end();
        }

        typename EntryList::const_iterator FindEntryFor(const K& key) const {
            return const_cast<BucketType*>(this)->FindEntryFor(key);
        }

        EntryList entries_;
        std::atomic<int32_t> entryCount_{0};
        mutable std::mutex mutex_;
    };

    using ElementType = typename BucketType::EntryType;

    explicit ThreadsafeLookupTable(uint32_t bucketCount = kDefaultBucketCount)
        : bucketCount_(bucketCount == 0 ? 1 : bucketCount), buckets_(CreateBuckets(bucketCount_)) {}

    ThreadsafeLookupTable(const ThreadsafeLookupTable&) = delete;
    ThreadsafeLookupTable& operator=(const ThreadsafeLookupTable&) = delete;

    static std::vector<std::unique_ptr<BucketType>> CreateBuckets(uint32_t count) {
        std::vector<std::unique_ptr<BucketType>> buckets;
        buckets.reserve(count);
        for (uint32_t index = 0; index < count; ++index) {
            buckets.push_back(std::make_unique<BucketType>());
        }
        return buckets;
    }

    // Adds the mapping when the key is absent; an existing mapping is left untouched.
    bool Insert(const K& key, V value) {
        if (!BucketFor(key).Insert(key, std::move(value))) {
            return false;
        }
        totalCount_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    // True when the mapping was added, false when an existing one was given the new value.
    bool AddOrUpdateMapping(const K& key, V value) {
        if (!BucketFor(key).AddOrUpdateMapping(key, std::move(value))) {
            return false;
        }
        totalCount_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    // The visitor (taking V*) runs under the bucket's lock and must not call into the same bucket.
    template <typename Visitor>
    void AddIfMappingDoesNotExistAndVisit(const K& key, Visitor visitor, const V& value) {
        if (BucketFor(key).AddIfMappingDoesNotExistAndVisit(key, visitor, value)) {
            totalCount_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    V ValueFor(const K& key, const V& defaultValue) const { return BucketFor(key).ValueFor(key, defaultValue); }

    bool TryValueFor(const K& key, V* out) const { return BucketFor(key).TryValueFor(key, out); }

    bool RemoveMapping(const K& key) {
        if (!BucketFor(key).RemoveMapping(key)) {
            return false;
        }
        totalCount_.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }

    // The predicate (taking V*) runs under the bucket's lock and must not call into the same bucket.
    template <typename Predicate>
    bool RemoveMappingIf(const K& key, Predicate predicate) {
        if (!BucketFor(key).RemoveMappingIf(key, predicate)) {
            return false;
        }
        totalCount_.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }

    std::vector<ElementType> GetElementsVector() const {
        std::vector<ElementType> elements;
        ReserveBasedOnInternalSize(&elements);
        for (const auto& bucket : buckets_) {
            bucket->GetElementsVector(&elements);
        }
        return elements;
    }

    std::vector<K> GetKeysVector() const {
        std::vector<K> keys;
        ReserveBasedOnInternalSize(&keys);
        for (const auto& bucket : buckets_) {
            bucket->GetKeysVector(&keys);
        }
        return keys;
    }

    template <typename Element>
    void ReserveBasedOnInternalSize(std::vector<Element>* elements) const {
        const uint64_t count = totalCount_.load(std::memory_order_relaxed);
        // The count lags the buckets: a removal counted before the insertion of the same key it undid
        // wraps it below zero for a moment, which reserves nothing rather than all memory.
        if (count < 1 || count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return;
        }
        constexpr uint64_t kMaximum = std::numeric_limits<uint32_t>::max();
        TAVRIN_DEBUG_ASSERT(count < kMaximum, "allocating std::numeric_limits<uint32_t>::max() memory");
        elements->reserve(count < kMaximum ? count + 1 : kMaximum);
    }

    // Calls visitor(key, value) for every mapping of a gathered copy, with no lock held.
    template <typename Visitor>
    void Visit(Visitor visitor) const {
        for (const auto& element : GetElementsVector()) {
            visitor(element.first, element.second);
        }
    }

    template <typename Predicate>
    boost::optional<ElementType> FindFirstIf(Predicate predicate) const {
        for (auto& element : GetElementsVector()) {
            if (predicate(element.first, element.second)) {
                return std::move(element);
            }
        }
        return boost::none;
    }

    uint64_t Size() const { return totalCount_.load(std::memory_order_relaxed); }

private:
    BucketType& BucketFor(const K& key) const { return *buckets_[Hash()(key) % bucketCount_]; }

    const uint32_t bucketCount_;
    const std::vector<std::unique_ptr<BucketType>> buckets_;
    std::atomic<uint64_t> totalCount_{0};
};

}  // namespace container
}  // namespace tavrin
