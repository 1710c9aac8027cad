#pragma once

#include <boost/optional.hpp>

#include <functional>
#include <unordered_map>
#include <utility>

namespace tavrin {
namespace container {

// A read-only table that answers every key: its entry, else the default value, else what the
// default function makes for the key (made anew on every such lookup, never stored).
template <typename K, typename V, typename F = std::function<V(const K&)>, typename Hash = std::hash<K>>
class MapWithDefaultValue {
public:
    using Values = std::unordered_map<K, V, Hash>;

    static MapWithDefaultValue WithDefaultValue(Values values, V defaultValue) {
        MapWithDefaultValue map(std::move(values));
        map.defaultValue_ = std::move(defaultValue);
        return map;
    }
    static MapWithDefaultValue WithDefaultFunction(Values values, F defaultValueFunction) {
        MapWithDefaultValue map(std::move(values));
        map.defaultValueFunction_ = std::move(defaultValueFunction);
        return map;
    }

    V Get(const K& key) const {
        const auto found = values_.find(key);
        if (found != values_.end()) {
            return found->second;
        }
        if (defaultValue_) {
            return *defaultValue_;
        }
        return (*defaultValueFunction_)(key);
    }

private:
    explicit MapWithDefaultValue(Values values) : values_(std::move(values)) {}

    Values values_;
    boost::optional<V> defaultValue_;
    boost::optional<F> defaultValueFunction_;
};

}  // namespace container
}  // namespace tavrin
