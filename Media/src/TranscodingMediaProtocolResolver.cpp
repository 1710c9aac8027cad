/*
 * Works out which media protocols have to be converted into which others, given a source, a local
 * and a remote SDP media section. The payload type maps of the three sections become sorted
 * protocol sets, set arithmetic narrows these to the acceptable outputs, and one input and one
 * output are chosen from what remains. The answer is a list of input and output pairs appended for
 * the caller; true with nothing appended means that no conversion is requested. Failures return
 * false before anything is appended.
 */
#include "Media/TranscodingMediaProtocolResolver.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpXEnableTranscodingAttributeValue.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <set>
#include <unordered_map>

namespace tavrin {
namespace media {

namespace {

using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpRtpPayloadType;
using protocol::sdp::XSdpOriginationValueType;
using ProtocolSet = std::set<pipeline::MediaProtocol>;
using PayloadTypeMap = std::unordered_map<SdpRtpPayloadType, pipeline::MediaProtocol>;

// Holds a reference, so it must not outlive the set it prints; here it is built and streamed
// within one expression.
struct PrintedSet {
    const ProtocolSet& protocols;
};

std::ostream& operator<<(std::ostream& stream, const PrintedSet& printed) {
    const char* separator = "";
    for (const auto protocol : printed.protocols) {
        stream << separator << protocol;
        separator = ", ";
    }
    return stream;
}

// Prints one protocol per payload type, so a protocol shared by two payload types appears twice,
// in the unspecified order of the hash map.
struct PrintedMapValues {
    const PayloadTypeMap& map;
};

std::ostream& operator<<(std::ostream& stream, const PrintedMapValues& printed) {
    const char* separator = "";
    for (const auto& entry : printed.map) {
        stream << separator << entry.second;
        separator = ", ";
    }
    return stream;
}

// Only the presence of the attribute counts: the value that was read is dropped. An attribute on
// the parent counts for the media as well.
bool CanTranscode(const std::shared_ptr<SdpMedia>& media) {
    std::shared_ptr<protocol::sdp::SdpXEnableTranscodingAttributeValue> value;
    return SdpAccessHelper::TryGetAttributeValueFromMediaOrParent(
        media, protocol::sdp::SdpAttributeValueType::kXEnableTranscoding, &value);
}

// Payload types that share a protocol collapse into one entry. The set also supplies the sorted
// order that std::set_intersection and std::set_difference require.
ProtocolSet ProtocolsOf(const PayloadTypeMap& map) {
    ProtocolSet protocols;
    for (const auto& entry : map) {
        protocols.insert(entry.second);
    }
    return protocols;
}

ProtocolSet Intersection(const ProtocolSet& first, const ProtocolSet& second) {
    ProtocolSet result;
    std::set_intersection(first.begin(), first.end(), second.begin(), second.end(),
                          std::inserter(result, result.end()));
    return result;
}

ProtocolSet Difference(const ProtocolSet& first, const ProtocolSet& second) {
    ProtocolSet result;
    std::set_difference(first.begin(), first.end(), second.begin(), second.end(), std::inserter(result, result.end()));
    return result;
}

// Returns a reference rather than a copy, so the media must stay alive while the list is used.
// List order matters to the resolver, which takes the first suitable format.
const std::vector<SdpRtpPayloadType>& FormatsOf(const std::shared_ptr<SdpMedia>& media) {
    return media->GetMediaLineValue()->GetFormats().GetList();
}

}  // namespace

bool TranscodingMediaProtocolResolver::TryDetermineInputAndOutputProtocols(const std::shared_ptr<SdpMedia>& sourceMedia,
                                                                           const std::shared_ptr<SdpMedia>& remoteMedia,
                                                                           const std::shared_ptr<SdpMedia>& localMedia,
                                                                           ProtocolPairs* pairs) const {
    const bool remoteCanTranscode = CanTranscode(remoteMedia);
    const bool localCanTranscode = CanTranscode(localMedia);

    // The result of the lookup is ignored, so the starting value kUnknown stands when no
    // origination is written.
    XSdpOriginationValueType origination = XSdpOriginationValueType::kUnknown;
    SdpAccessHelper::TryGetSdpOrigination(sourceMedia, &origination);
    const bool locallyProduced =
        origination == XSdpOriginationValueType::kGetUserMedia || origination == XSdpOriginationValueType::kSourceApi;
    // Pairs are appended only when this is true. The ability of the remote side to transcode
    // widens the choice of output below but does not by itself produce a pair.
    const bool wantsConversion = localCanTranscode || locallyProduced;

    const auto sourceMap = SdpAccessHelper::GetPayloadTypeToMediaProtocol(sourceMedia);
    const auto localMap = SdpAccessHelper::GetPayloadTypeToMediaProtocol(localMedia);
    const auto remoteMap = SdpAccessHelper::GetPayloadTypeToMediaProtocol(remoteMedia);
    const ProtocolSet sourceProtocols = ProtocolsOf(sourceMap);
    const ProtocolSet localProtocols = ProtocolsOf(localMap);
    const ProtocolSet remoteProtocols = ProtocolsOf(remoteMap);

    // Protocols that the source can deliver and the local side already accepts, so they need no
    // conversion between those two.
    const ProtocolSet common = Intersection(sourceProtocols, localProtocols);
    if (common.empty() && !wantsConversion) {
        TAVRIN_DEBUG_ASSERT(false, "Source sdp media protocols [" << PrintedSet{sourceProtocols}
                                                                  << "] and local sdp media protocols ["
                                                                  << PrintedSet{localProtocols}
                                                                  << "] don't intersect at all and local sdp doesn't "
                                                                     "give the ability to transcode and the source "
                                                                     "isn't from GUM or Source API but from ["
                                                                  << origination << "]");
        return false;
    }

    ProtocolSet acceptable;
    const std::shared_ptr<SdpMedia>* outputMedia = &remoteMedia;
    const PayloadTypeMap* outputMap = &remoteMap;
    // A remote side that cannot transcode must receive one of its own protocols. Example: with
    // source {A, B}, local {B, C} and remote {C}, the common set {B} misses the remote, so the
    // fallback of local and remote gives {C}.
    if (!remoteCanTranscode) {
        acceptable = common.empty() ? ProtocolSet() : Intersection(common, remoteProtocols);
        if (acceptable.empty()) {
            acceptable = Intersection(localProtocols, remoteProtocols);
        }
    } else if (common.empty()) {
        acceptable = Intersection(localProtocols, remoteProtocols);
    } else {
        // The remote side can convert for itself, so its protocols set no limit. Everything in the
        // common set is also a source protocol, so input and output will be equal.
        acceptable = common;
        outputMedia = &localMedia;
        outputMap = &localMap;
    }
    if (acceptable.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "outputMediaProtocolSet must have at least one media protocol");
        return false;
    }

    pipeline::MediaProtocol input{};
    pipeline::MediaProtocol output{};
    // Prefers a protocol that the source already has, which makes input and output the same. With
    // several candidates the lowest in set order wins, not the first in the SDP format list.
    const auto shared = std::find_if(acceptable.begin(), acceptable.end(), [&sourceProtocols](const auto protocol) {
        return sourceProtocols.count(protocol) != 0;
    });
    if (shared != acceptable.end()) {
        input = *shared;
        output = *shared;
    } else {
        const auto& sourceFormats = FormatsOf(sourceMedia);
        // A source m-line without payload types names no input protocol.
        if (sourceFormats.empty()) {
            TAVRIN_DEBUG_ASSERT(false, "Source sdp media has no format to take the input media protocol from");
            return false;
        }
        // Nothing is shared, so the first format on the source media line decides the input
        // protocol.
        const auto sourceEntry = sourceMap.find(sourceFormats.front());
        if (sourceEntry == sourceMap.end()) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Unable to find media protocol for source format [" << sourceFormats.front() << "]");
            return false;
        }
        input = sourceEntry->second;

        bool found = false;
        // Walks the formats in media line order, so the earliest one with an acceptable protocol
        // becomes the output. A format without a known protocol ends the search with a failure,
        // even if a later one would fit.
        for (const auto payloadType : FormatsOf(*outputMedia)) {
            const auto entry = outputMap->find(payloadType);
            if (entry == outputMap->end()) {
                TAVRIN_DEBUG_ASSERT(false, "Unable to find media protocol for format [" << payloadType << "]");
                return false;
            }
            if (acceptable.count(entry->second) != 0) {
                output = entry->second;
                found = true;
                break;
            }
        }
        // Possible when rtpmap lines name payload types their m-line omits: no protocol to read.
        if (!found) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Unable to find media protocol for any format of [" << PrintedSet{acceptable} << "]");
            return false;
        }
    }

    // Source protocols that the local side does not accept. When there are none, at most one pair
    // is needed, and equal input and output need no pair at all.
    const ProtocolSet sourceOnly = Difference(sourceProtocols, localProtocols);
    if (sourceOnly.empty()) {
        if (wantsConversion && input != output) {
            pairs->emplace_back(input, output);
        }
        return true;
    }
    // A conversion is needed here, but neither side can do it and the source is not locally
    // produced.
    if (input != output && !localCanTranscode && !remoteCanTranscode && !locallyProduced) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to determine input and output protocols with input protocols ["
                                       << PrintedMapValues{sourceMap} << "], output protocol [" << output
                                       << "], the ability to transcode for local [" << localCanTranscode
                                       << "] and remote [" << remoteCanTranscode << "], and source is from ["
                                       << origination << "]");
        return false;
    }
    // Every source protocol is mapped to the one output, including the output itself if the source
    // has it: source {A, B} with output B gives (A, B) and (B, B).
    if (wantsConversion) {
        for (const auto protocol : sourceProtocols) {
            pairs->emplace_back(protocol, output);
        }
    }
    return true;
}

}  // namespace media
}  // namespace tavrin
