/*
 * Sorts the strategy lines of a media section and of its parent SDP into two maps at construction,
 * keyed by the number of the strategy type. Lookups only read these maps. The choice between them
 * is made per strategy: one line in the section hides all the parent's lines for that strategy,
 * and the two are not merged. Single tables take one line through ChooseLine, while the switching
 * thresholds use every line whatever the policy.
 */
#include "BitRate/BitRateControllerDefaultParameters.h"

#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <strings.h>
#include <algorithm>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The media must not be null, as it is dereferenced at once. If its parent is already gone, the
// parent map stays empty and only the section's lines count.
BitRateControllerDefaultParameters::BitRateControllerDefaultParameters(const std::shared_ptr<sdp::SdpMedia>& media,
                                                                       LinePolicy policy)
    : policy_(policy), mediaStrategyLines_(GetStrategyLines(media)) {
    if (const std::shared_ptr<sdp::Sdp> parent = media->GetParentSdp().lock()) {
        parentStrategyLines_ = GetStrategyLines(parent);
    }
}

BitRateControllerDefaultParameters::Lines BitRateControllerDefaultParameters::GetStrategyLines(
    const std::shared_ptr<const sdp::ISdpHasLineValue>& holder) {
    Lines lines;
    const auto* attributeLines = holder->FindAttributeLines(sdp::SdpAttributeValueType::kXBitRateStrategy);
    if (attributeLines == nullptr) {
        return lines;
    }
    for (const auto& attributeLine : *attributeLines) {
        auto value =
            std::dynamic_pointer_cast<const sdp::SdpXBitRateStrategyAttributeValue>(attributeLine->GetAttributeValue());
        if (value == nullptr) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Attribute line value for type [x-bitrate-strategy] needs to be able to be "
                                "converted to [SdpXBitRateStrategyAttributeValue]; the line is skipped");
            continue;
        }
        // A vector comes into being together with its first line, so a key found in the map has at
        // least one and front() and back() need no check. Appending keeps the holder's order, on
        // which first and last depend.
        lines[static_cast<uint8_t>(value->GetContent().attributeKey.GetValue())].push_back(std::move(value));
    }
    return lines;
}

// Returns a pointer into this object's maps, or null when neither has the strategy. With two lines
// in the section and one in the parent, kFirstLine gives the section's first and kLastLine its
// second.
const BitRateControllerDefaultParameters::Line* BitRateControllerDefaultParameters::ChooseLine(
    sdp::SdpXBitRateStrategyType strategy) const {
    const auto key = static_cast<uint8_t>(strategy);
    const auto media = mediaStrategyLines_.find(key);
    const auto parent = parentStrategyLines_.find(key);
    const std::vector<Line>* lines = nullptr;
    if (media != mediaStrategyLines_.end()) {
        lines = &media->second;
    } else if (parent != parentStrategyLines_.end()) {
        lines = &parent->second;
    } else {
        return nullptr;
    }
    if (policy_ == LinePolicy::kLastLine) {
        return &lines->back();
    }
    TAVRIN_DEBUG_ASSERT(lines->size() <= 1,
                        "There should never be more than 1 line for a specific strategy, but we "
                        "found ["
                            << (media != mediaStrategyLines_.end() ? media->second.size() : 0) << "] in media and ["
                            << (parent != parentStrategyLines_.end() ? parent->second.size() : 0)
                            << "] in parent for strategy [" << sdp::SdpEnumToCString(strategy) << "]");
    return &lines->front();
}

std::vector<SwitchingThresholdsParameters> BitRateControllerDefaultParameters::GetDefaultsOrOverrides(
    sdp::SdpXBitRateStrategyType strategy, const std::vector<SwitchingThresholdsParameters>& defaults,
    std::vector<Unparsed>* unparsed) const {
    const auto key = static_cast<uint8_t>(strategy);
    const std::vector<Line>* lines = nullptr;
    if (const auto media = mediaStrategyLines_.find(key); media != mediaStrategyLines_.end()) {
        lines = &media->second;
    } else if (const auto parent = parentStrategyLines_.find(key); parent != parentStrategyLines_.end()) {
        lines = &parent->second;
    }
    // The empty check protects defaults.front() below, which needs at least one table.
    if (lines == nullptr || defaults.empty()) {
        return defaults;
    }
    const char* const jumpWindow = sdp::SdpEnumNameOf(sdp::SdpXBitRateSwitchingThresholdsType::kJumpWindow);
    const char* const downgrades = sdp::SdpEnumNameOf(sdp::SdpXBitRateSwitchingThresholdsType::kNumberOfDowngrades);
    std::vector<SwitchingThresholdsParameters> tables;
    Unparsed working;
    for (const Line& line : *lines) {
        const auto& map = line->GetContent().KeyValueMap;
        // An incomplete line adds an entry to unparsed but no table, so the two lists need not
        // match by index: three lines with the second incomplete give two tables and three
        // entries. If all are incomplete, the result is empty, not the defaults.
        if (map.count(jumpWindow) == 0 || map.count(downgrades) == 0) {
            Unparsed whole;
            for (const auto& pair : map) {
                whole.emplace_back(pair.first, pair.second);
            }
            unparsed->push_back(std::move(whole));
            continue;
        }
        for (const auto& pair : line->GetContent().KeyValuePairs) {
            if (strcasecmp(pair.first.c_str(), jumpWindow) != 0 && strcasecmp(pair.first.c_str(), downgrades) != 0) {
                AddUnparsed(&working, pair.first, pair.second);
            }
        }
        // The false turns off Override's own report of unknown keys, since the loop above has
        // already noted all keys but the two; values that fail to convert are still added.
        tables.push_back(Override(*line, defaults.front(), &working, false));
        unparsed->push_back(working);
    }
    return tables;
}

// The first value reported for a key stays: adding 1 and then 2 under the same key keeps 1. Keys
// are compared with case, so two spellings make two entries.
void BitRateControllerDefaultParameters::AddUnparsed(Unparsed* unparsed, const std::string& key,
                                                     const std::string& value) {
    const bool present =
        std::any_of(unparsed->begin(), unparsed->end(), [&key](const auto& entry) { return entry.first == key; });
    if (!present) {
        unparsed->emplace_back(key, value);
    }
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
