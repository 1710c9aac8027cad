#pragma once

#include <boost/optional.hpp>

namespace tavrin {
namespace container {

// A bounded map from keys to values. Not synchronised: callers use it from one thread or under their own lock.
template <typename K, typename V>
class ICache {
public:
    virtual ~ICache() = default;

    virtual bool Contains(const K& key) const = 0;
    // The cached value, or nothing when the key is absent. The reference stays valid until the entry is evicted.
    virtual boost::optional<V&> TryGet(const K& key) = 0;
    virtual V& PutOrUpdate(const K& key, const V& value) = 0;
    virtual V& PutOrUpdate(const K& key, V&& value) = 0;
    virtual V& PutOrUpdate(K&& key, V&& value) = 0;
};

}  // namespace container
}  // namespace tavrin
