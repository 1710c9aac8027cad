#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// A key followed by named settings, such as "time-throttling a=1;b=2": the key, the settings in
// the order written (repeats and empty names kept), and a map from name to value in which the first
// setting of a name wins.
template <typename TKey, typename TValue>
struct SdpGenericKeyValuePairAttributeValueContent {
    using Pairs = std::vector<std::pair<std::string, TValue>>;

    SdpGenericKeyValuePairAttributeValueContent(TKey key, Pairs pairs)
        : attributeKey(std::move(key)), KeyValuePairs(std::move(pairs)) {
        for (const auto& pair : KeyValuePairs) {
            KeyValueMap.emplace(pair.first, pair.second);
        }
    }

    TKey attributeKey;
    Pairs KeyValuePairs;
    std::unordered_map<std::string, TValue> KeyValueMap;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
