#pragma once

#include "BitRate/BitRateStrategyParameterText.h"
#include "Common/System/Checks.h"
#include "Protocol/BitRate/BitRateStrategyParameters.h"
#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/SdpEnumTraits.h"
#include "Protocol/Sdp/SdpXBitRateStrategyAttributeValue.h"
#include "Protocol/Sdp/SdpXBitRateStrategyType.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
class SdpMedia;
}  // namespace sdp

namespace bitrate {

// The x-bitrate-strategy lines of one media section and of its session, and the parameter tables
// they make of a strategy's defaults: the section's line of the strategy if it has one, else the
// session's; keys the line does not name, and values that do not convert, keep their defaults and
// are reported back as unparsed. A line whose value is not an x-bitrate-strategy value is skipped
// with a warning: it comes from a peer.
class BitRateControllerDefaultParameters {
public:
    // MBR and relay controllers use the first line of a strategy (and warn about more), the origin
    // controller the last.
    enum class LinePolicy { kFirstLine, kLastLine };
    using Unparsed = std::vector<std::pair<std::string, std::string>>;

    BitRateControllerDefaultParameters(const std::shared_ptr<sdp::SdpMedia>& media, LinePolicy policy);

    template <typename Key, typename Variant>
    std::unordered_map<Key, Variant> GetDefaultsOrOverrides(sdp::SdpXBitRateStrategyType strategy,
                                                            const std::unordered_map<Key, Variant>& defaults,
                                                            Unparsed* unparsed) const;

    // The switching thresholds: one table per complete line ("jump-window" and "number-of-downgrades"
    // both named) of the section, else of the session, over the first default table; an incomplete
    // line yields none and is reported whole. Without any line, the default list.
    std::vector<SwitchingThresholdsParameters> GetDefaultsOrOverrides(
        sdp::SdpXBitRateStrategyType strategy, const std::vector<SwitchingThresholdsParameters>& defaults,
        std::vector<Unparsed>* unparsed) const;

private:
    using Line = std::shared_ptr<const sdp::SdpXBitRateStrategyAttributeValue>;
    using Lines = std::unordered_map<uint8_t, std::vector<Line>>;

    static Lines GetStrategyLines(const std::shared_ptr<const sdp::ISdpHasLineValue>& holder);
    const Line* ChooseLine(sdp::SdpXBitRateStrategyType strategy) const;
    static void AddUnparsed(Unparsed* unparsed, const std::string& key, const std::string& value);
    // The defaults overridden by the line's values, by exact key name.
    template <typename Key, typename Variant>
    static std::unordered_map<Key, Variant> Override(const sdp::SdpXBitRateStrategyAttributeValue& line,
                                                     const std::unordered_map<Key, Variant>& defaults,
                                                     Unparsed* unparsed, bool reportUnknownKeys);

    const LinePolicy policy_;
    Lines mediaStrategyLines_;
    Lines parentStrategyLines_;
};

template <typename Key, typename Variant>
std::unordered_map<Key, Variant> BitRateControllerDefaultParameters::GetDefaultsOrOverrides(
    sdp::SdpXBitRateStrategyType strategy, const std::unordered_map<Key, Variant>& defaults, Unparsed* unparsed) const {
    const Line* line = ChooseLine(strategy);
    std::unordered_map<Key, Variant> result = defaults;
    if (line == nullptr) {
        return result;
    }
    return Override(**line, defaults, unparsed, true);
}

// GCC takes the boost::optional fields of an sdp::Interval moved through the variant for
// uninitialised (a known false positive of -Wmaybe-uninitialized).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <typename Key, typename Variant>
std::unordered_map<Key, Variant> BitRateControllerDefaultParameters::Override(
    const sdp::SdpXBitRateStrategyAttributeValue& line, const std::unordered_map<Key, Variant>& defaults,
    Unparsed* unparsed, bool reportUnknownKeys) {
    std::unordered_map<Key, Variant> result = defaults;
    const auto& content = line.GetContent();
    for (const auto& pair : content.KeyValuePairs) {
        Key key = sdp::SdpEnumTraits<Key>::kUnknown;
        if (reportUnknownKeys &&
            (!sdp::TryFromStringCaseInsensitive(pair.first.c_str(), &key) || defaults.count(key) == 0)) {
            AddUnparsed(unparsed, pair.first, pair.second);
        }
    }
    for (auto& entry : result) {
        const char* name = sdp::SdpEnumNameOf(entry.first);
        const auto found = name == nullptr ? content.KeyValueMap.end() : content.KeyValueMap.find(name);
        if (found == content.KeyValueMap.end()) {
            continue;
        }
        const boost::optional<Variant> converted =
            BitRateStrategyParameterText::ConvertLike(entry.second, found->second);
        if (converted) {
            entry.second = *converted;
        } else {
            AddUnparsed(unparsed, name, found->second);
        }
    }
    return result;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
