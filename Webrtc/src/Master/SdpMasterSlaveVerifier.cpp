#include "Webrtc/Master/SdpMasterSlaveVerifier.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpMsidSemanticAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"

#include <boost/optional.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

using protocol::sdp::ISdpHasLineValue;
using protocol::sdp::SdpAttributeValueType;

namespace {

// Every value of the type on the holder's own lines; false when one is missing or of another class.
template <typename T>
bool TryCollect(const std::shared_ptr<ISdpHasLineValue>& holder, SdpAttributeValueType type,
                std::vector<std::shared_ptr<T>>* values) {
    ISdpHasLineValue::AttributeLineValues lines;
    if (!holder->TryGetAttributeLines(type, &lines)) {
        return true;
    }
    for (const auto& line : lines) {
        auto value = std::dynamic_pointer_cast<T>(line->GetAttributeValue());
        if (value == nullptr) {
            return false;
        }
        values->push_back(std::move(value));
    }
    return true;
}

std::optional<SdpAttributeValueType> GetDirection(const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    for (SdpAttributeValueType type : {SdpAttributeValueType::kSendOnly, SdpAttributeValueType::kRecvOnly,
                                       SdpAttributeValueType::kSendRecv, SdpAttributeValueType::kInactive}) {
        if (media->ContainsAttributeLines(type)) {
            return type;
        }
    }
    return std::nullopt;
}

}  // namespace

SdpMasterSlaveVerifier::SdpMasterSlaveVerifier(std::shared_ptr<logging::Logger> logger) : logger_(std::move(logger)) {}

bool SdpMasterSlaveVerifier::TryVerifyMasterSdps(const std::shared_ptr<protocol::sdp::Sdp>& originalMasterSdp,
                                                 const std::shared_ptr<protocol::sdp::Sdp>& newMasterSdp) const {
    if (originalMasterSdp == nullptr || newMasterSdp == nullptr) {
        return false;
    }
    const auto& originalMedias = originalMasterSdp->GetSdpMedias();
    const auto& newMedias = newMasterSdp->GetSdpMedias();
    if (originalMedias.size() != newMedias.size()) {
        TAVRIN_LOG(logger_, Warn) << "The number of media sections in the original master SDP ["
                                  << originalMedias.size()
                                  << "] isn't equal to the number of media sections in the new master SDP ["
                                  << newMedias.size() << "]";
        return false;
    }
    if (!TryVerifyGroup(originalMasterSdp, newMasterSdp) || !TryVerifyMsid(originalMasterSdp, newMasterSdp)) {
        return false;
    }
    for (size_t i = 0; i < originalMedias.size(); ++i) {
        const auto& originalLine = *originalMedias[i]->GetMediaLineValue();
        const auto& newLine = *newMedias[i]->GetMediaLineValue();
        if (originalLine.IsLess(newLine) || newLine.IsLess(originalLine)) {
            TAVRIN_LOG(logger_, Warn) << "Media line in the original SDP [" << originalLine
                                      << "] has to match media line in the new SDP [" << newLine << "]";
            return false;
        }
        const auto originalDirection = GetDirection(originalMedias[i]);
        const auto newDirection = GetDirection(newMedias[i]);
        if (originalDirection.has_value() != newDirection.has_value()) {
            return false;
        }
        if (!originalDirection) {
            continue;
        }
        if (*originalDirection != *newDirection) {
            if (*originalDirection == SdpAttributeValueType::kInactive ||
                *newDirection == SdpAttributeValueType::kInactive) {
                return false;
            }
            continue;
        }
        if (!TryVerifySsrcs(originalMedias[i], newMedias[i])) {
            return false;
        }
    }
    return true;
}

bool SdpMasterSlaveVerifier::TryVerifyGroup(const std::shared_ptr<protocol::sdp::Sdp>& originalMasterSdp,
                                            const std::shared_ptr<protocol::sdp::Sdp>& newMasterSdp) const {
    using Group = protocol::sdp::SdpGroupAttributeValue;
    std::vector<std::shared_ptr<Group>> originals;
    std::vector<std::shared_ptr<Group>> news;
    if (!TryCollect(originalMasterSdp, SdpAttributeValueType::kGroup, &originals) ||
        !TryCollect(newMasterSdp, SdpAttributeValueType::kGroup, &news) || originals.size() != news.size()) {
        return false;
    }
    const auto less = [](const std::shared_ptr<Group>& a, const std::shared_ptr<Group>& b) { return a->IsLess(*b); };
    std::sort(originals.begin(), originals.end(), less);
    std::sort(news.begin(), news.end(), less);
    std::vector<std::shared_ptr<Group>> missing;
    std::set_difference(originals.begin(), originals.end(), news.begin(), news.end(), std::back_inserter(missing),
                        less);
    return missing.empty();
}

bool SdpMasterSlaveVerifier::TryVerifyMsid(const std::shared_ptr<protocol::sdp::Sdp>& originalMasterSdp,
                                           const std::shared_ptr<protocol::sdp::Sdp>& newMasterSdp) const {
    using Msid = protocol::sdp::SdpMsidSemanticAttributeValue;
    std::vector<std::shared_ptr<Msid>> originals;
    std::vector<std::shared_ptr<Msid>> news;
    if (!TryCollect(originalMasterSdp, SdpAttributeValueType::kMsidSemantic, &originals) ||
        !TryCollect(newMasterSdp, SdpAttributeValueType::kMsidSemantic, &news)) {
        return false;
    }
    return originals.size() == 1 && news.size() == 1 && originals[0]->KeyEquals(*news[0]);
}

bool SdpMasterSlaveVerifier::TryVerifySsrcs(const std::shared_ptr<protocol::sdp::SdpMedia>& originalMedia,
                                            const std::shared_ptr<protocol::sdp::SdpMedia>& newMedia) const {
    using Ssrc = protocol::sdp::SdpSsrcAttributeValue;
    std::vector<std::shared_ptr<Ssrc>> originals;
    std::vector<std::shared_ptr<Ssrc>> news;
    if (!TryCollect(originalMedia, SdpAttributeValueType::kSsrc, &originals) ||
        !TryCollect(newMedia, SdpAttributeValueType::kSsrc, &news)) {
        return false;
    }
    std::set<protocol::sdp::SdpMediaSsrc> originalSet;
    std::set<protocol::sdp::SdpMediaSsrc> newSet;
    for (const auto& value : originals) {
        originalSet.insert(value->GetSsrc());
    }
    for (const auto& value : news) {
        newSet.insert(value->GetSsrc());
    }
    return originalSet == newSet;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
