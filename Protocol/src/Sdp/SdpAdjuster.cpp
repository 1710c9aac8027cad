#include "Protocol/Sdp/SdpAdjuster.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// The ssrc lines of a section, in description order (the attribute table keeps no order).
std::vector<SdpAttributeLineAndEntry> SortedSsrcLines(const SdpHasLineValueBuilder& lines) {
    std::vector<SdpAttributeLineAndEntry> entries;
    SdpHasLineValueBuilder::AttributeLineRange range;
    if (lines.TryGetAttributeLines(SdpAttributeValueType::kSsrc, &range)) {
        entries.assign(range.begin(), range.end());
        std::sort(entries.begin(), entries.end(), SdpAttributeLineAndEntry::LineNumberComparer());
    }
    return entries;
}

const SdpSsrcAttributeValue* SdpAdjusterAsSsrc(const SdpAttributeLineAndEntry& entry) {
    return dynamic_cast<const SdpSsrcAttributeValue*>(entry.GetAttributeLineValue()->GetAttributeValue().get());
}

// Runs of consecutive lines with one SSRC; every ssrc line carries an ssrc value.
size_t CountRuns(const std::vector<SdpAttributeLineAndEntry>& entries) {
    size_t runs = 0;
    const SdpSsrcAttributeValue* previous = nullptr;
    for (const auto& entry : entries) {
        const auto* ssrc = SdpAdjusterAsSsrc(entry);
        if (ssrc == nullptr) {
            continue;
        }
        if (previous == nullptr || previous->GetSsrc() != ssrc->GetSsrc()) {
            ++runs;
        }
        previous = ssrc;
    }
    return runs;
}

}  // namespace

SdpAdjuster::SdpAdjuster(std::shared_ptr<const SdpDefaultBuilderUtilities> utilities,
                         std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory)
    : utilities_(std::move(utilities)), attributeValueFactory_(std::move(attributeValueFactory)) {}

void SdpAdjuster::UpdateSdpWithSsrcsAndCname(const std::shared_ptr<SdpBuilder>& sdpBuilder,
                                             const SsrcsByMediaType& ssrcs, const std::string& cname) const {
    const auto mediaBuilders = sdpBuilder->GetSdpMediaBuilders();

    // Indexing a list past its end would read out of range: count the runs first.
    std::unordered_map<SdpMediaValueType, size_t> runsNeeded;
    for (const auto& entry : mediaBuilders) {
        const SdpMediaValueType type = entry.second->GetMediaLineValue()->GetMediaType();
        if (ssrcs.count(type) != 0) {
            runsNeeded[type] += CountRuns(SortedSsrcLines(*entry.second->GetSdpHasLineValueBuilder()));
        }
    }
    for (const auto& needed : runsNeeded) {
        const size_t given = ssrcs.at(needed.first).size();
        TAVRIN_CHECK(given >= needed.second, "Not enough SSRCs for media type ["
                                                 << needed.first << "]: its sections need [" << needed.second
                                                 << "] but [" << given << "] were given");
    }

    std::unordered_map<SdpMediaValueType, size_t> positions;
    for (const auto& entry : mediaBuilders) {
        const SdpMediaValueType type = entry.second->GetMediaLineValue()->GetMediaType();
        const auto list = ssrcs.find(type);
        if (list == ssrcs.end()) {
            continue;
        }
        auto& lines = *entry.second->GetSdpHasLineValueBuilder();
        size_t run = positions[type];
        const SdpSsrcAttributeValue* previous = nullptr;
        for (const auto& line : SortedSsrcLines(lines)) {
            const auto* old = SdpAdjusterAsSsrc(line);
            if (old == nullptr) {
                continue;
            }
            lines.WithoutLineValue(line.GetAttributeLineValue());
            if (previous == nullptr || previous->GetSsrc() != old->GetSsrc()) {
                ++run;
            }
            previous = old;
            const SdpMediaSsrc ssrc = list->second[run - 1];
            const bool isCname = old->GetAttribute() == SdpSsrcAttributeValueType::kCname;
            lines.AddLineValue(utilities_->CreateAttributeValueLine(
                SdpAttributeValueType::kSsrc,
                std::make_shared<SdpSsrcAttributeValue>(ssrc, old->GetAttribute(),
                                                        isCname ? boost::make_optional(cname) : old->GetValue())));
        }
        positions[type] = run;
    }
}

void SdpAdjuster::UpdateOrAddSsrc(const std::shared_ptr<SdpHasLineValueBuilder>& lines,
                                  const SdpMediaSsrc& ssrc) const {
    const auto entries = SortedSsrcLines(*lines);
    if (entries.empty()) {
        lines->AddLineValue(utilities_->CreateAttributeValueLine(
            SdpAttributeValueType::kSsrc,
            std::make_shared<SdpSsrcAttributeValue>(ssrc, SdpSsrcAttributeValueType::kUnknownAttribute, boost::none)));
        return;
    }
    for (const auto& line : entries) {
        const auto* old = SdpAdjusterAsSsrc(line);
        if (old == nullptr) {
            continue;
        }
        lines->WithoutLineValue(line.GetAttributeLineValue());
        lines->AddLineValue(utilities_->CreateAttributeValueLine(
            SdpAttributeValueType::kSsrc,
            std::make_shared<SdpSsrcAttributeValue>(ssrc, old->GetAttribute(), old->GetValue())));
    }
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
