/*
 * Builds the list of media sections in three passes whose order matters. Sections of a remote
 * offer are paired by kind with local sending sections, then unpaired local sections get sections
 * of their own, and with no offer the remaining receive counts become sections without local
 * media. The passes share a working copy of the receive counts, lowered as sections are made, and
 * a working copy of the local sections, from which paired ones are erased. GetAnswerSendRecvType
 * settles each direction except for refused offer sections, and the protocol helpers order the
 * codecs. Nothing is kept between calls.
 */
#include "WebrtcSdpBuilderUtilities.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpMediaLineProtocolType.h"

#include <algorithm>
#include <sstream>
#include <unordered_set>

namespace tavrin {
namespace webrtc {

using pipeline::MediaProtocol;
using protocol::sdp::Sdp;
using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::SdpDefaults;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpMediaLineProtocolType;
using protocol::sdp::SdpMediaValueType;
using protocol::sdp::SdpSendRecvType;

namespace {

using Count = boost::optional<int32_t>;

// Private copy of the receive counts, so that they can be lowered without changing the caller's
// options.
struct OfferToReceiveCounts {
    explicit OfferToReceiveCounts(const RtcOfferOptions& options)
        : audio(options.offerToReceiveAudio),
          video(options.offerToReceiveVideo),
          application(options.offerToReceiveApplication) {}

    // Null for a kind the options have no count for.
    Count* Find(SdpMediaValueType kind) {
        // The pointer refers into this object, so a caller can lower the count in place through
        // it.
        switch (kind) {
            case SdpMediaValueType::kAudio:
                return &audio;
            case SdpMediaValueType::kVideo:
                return &video;
            case SdpMediaValueType::kApplication:
                return &application;
            default:
                return nullptr;
        }
    }

    // An unset count and a count of 0 differ: in an offer, 0 still yields one inactive section,
    // while unset yields none.
    Count audio;
    Count video;
    Count application;
};

// Takes one section off the count. It ends at unset rather than 0, because a 0 left over would add
// an inactive section to an offer: 3 becomes 2, then 1, then unset. An unset count stays unset.
void Consume(Count* count) {
    if (count->has_value() && **count > 1) {
        --**count;
    } else {
        *count = boost::none;
    }
}

// Unset, 0 and negative counts all mean that nothing is to be received.
bool IsAboveZero(const Count& count) {
    return count.has_value() && *count > 0;
}

}  // namespace

std::list<MediaSectionAttributes> WebrtcSdpBuilderUtilities::GetMediaSectionAttributes(
    const std::shared_ptr<RtcOfferOptions>& options, const std::vector<std::shared_ptr<SdpMedia>>& localStreamSdpMedias,
    const boost::optional<std::shared_ptr<Sdp>>& offerSdp, const std::shared_ptr<logging::Logger>& logger) {
    // Filtering comes first because the early return below depends on whether a section that
    // really sends is left.
    const auto sending = GetActiveSendingLocalStreamSdpMedias(localStreamSdpMedias);
    const bool wantsToReceive = IsAboveZero(options->offerToReceiveAudio) ||
                                IsAboveZero(options->offerToReceiveVideo) ||
                                IsAboveZero(options->offerToReceiveApplication);
    // This returns nothing even when there is an offer, and a count of 0 does not prevent it. The
    // inactive section for a count of 0 therefore appears only if another kind receives or
    // something sends.
    if (!wantsToReceive && sending.empty()) {
        return {};
    }
    return GetMediaSectionAttributes(options, sending, offerSdp, logger);
}

std::list<MediaSectionAttributes> WebrtcSdpBuilderUtilities::GetMediaSectionAttributes(
    const std::shared_ptr<RtcOfferOptions>& options, const SendingLocalSdpMedias& sendingLocalSdpMedias,
    const boost::optional<std::shared_ptr<Sdp>>& offerSdp, const std::shared_ptr<logging::Logger>& logger) {
    // Copied because paired sections are erased below, while the caller's map has to stay as it
    // was.
    SendingLocalSdpMedias pending = sendingLocalSdpMedias;
    OfferToReceiveCounts counts(*options);
    // Keeps the counts as asked, next to the copy that is lowered. Offered sections read this one,
    // so an audio count of 1 lets two offered sendrecv audio sections both be received. A local
    // audio section left over afterwards finds the lowered count unset and is only sent.
    OfferToReceiveCounts requested(*options);
    std::list<MediaSectionAttributes> result;

    // An optional that holds a null pointer is treated as no offer, here and in the last pass.
    if (offerSdp && *offerSdp) {
        for (const auto& offerMedia : (*offerSdp)->GetSdpMedias()) {
            const SdpMediaValueType kind = offerMedia->GetMediaLineValue()->GetMediaType();
            if (SdpAccessHelper::IsRejected(offerMedia)) {
                // The offerer refused the stream: answered refused, it takes no local section or count.
                result.emplace_back(kind, SdpSendRecvType::kInactive, std::vector<MediaProtocol>{}, offerMedia,
                                    boost::none);
                continue;
            }
            // A section without a direction attribute is sendrecv.
            const SdpSendRecvType offerDirection = TryGetSendRecvType(offerMedia).value_or(SdpSendRecvType::kSendRecv);

            boost::optional<std::shared_ptr<SdpMedia>> localMedia;
            boost::optional<SdpSendRecvType> localDirection;
            const auto local = pending.find(kind);
            if (local != pending.end()) {
                localMedia = local->second;
                // Erasing makes each local section serve one offered section at most. The pointer
                // is copied out first, since erasing invalidates the iterator.
                pending.erase(local);
                const auto direction = TryGetSendRecvType(*localMedia);
                // Local sendrecv is narrowed to sendonly because GetAnswerSendRecvType accepts no
                // other local direction; receiving is decided by the counts alone. A local section
                // that does not send stays paired but leaves the direction unset.
                if (direction == SdpSendRecvType::kSendOnly || direction == SdpSendRecvType::kSendRecv) {
                    localDirection = SdpSendRecvType::kSendOnly;
                }
            }

            bool receive = false;
            if (Count* count = counts.Find(kind)) {
                Consume(count);
                receive = IsAboveZero(*requested.Find(kind));
            } else {
                TAVRIN_DEBUG_ASSERT(false,
                                    "Offer to receive currently doesn't have an attribute that corresponds to "
                                    "media type ["
                                        << kind << "]");
            }

            const auto direction = GetAnswerSendRecvType(offerDirection, localDirection, receive, offerMedia);
            if (!direction) {
                continue;
            }

            std::vector<MediaProtocol> protocols;
            const auto offerProtocols = GetMediaProtocols(offerMedia, "Offer", logger);
            if (localMedia) {
                const auto localProtocols = SdpAccessHelper::GetMediaProtocols(*localMedia);
                const std::unordered_set<MediaProtocol> localSet(localProtocols.begin(), localProtocols.end());
                // Walking the offer's list keeps the offerer's order among the shared protocols.
                // With an offer of A, B, C and local C, B, this gives B, C, and the call below
                // appends A for B, C, A. Protocols that only the local section has are dropped.
                for (const auto protocol : offerProtocols) {
                    if (localSet.count(protocol) != 0) {
                        protocols.push_back(protocol);
                    }
                }
                AddMediaProtocols(offerProtocols, &protocols);
            } else {
                protocols = offerProtocols;
            }
            result.emplace_back(kind, *direction, protocols, offerMedia, localMedia);
        }
    }

    // Local sections that no offered section took. Without an offer, this is every sending section
    // passed in.
    for (const auto& entry : pending) {
        const SdpMediaValueType kind = entry.first;
        bool receive = false;
        if (Count* count = counts.Find(kind)) {
            // The count is read before it is lowered, or a count of 1 would already be unset and
            // the section would be sendonly instead of sendrecv.
            receive = IsAboveZero(*count);
            Consume(count);
        }
        // The local direction is set, so the result is sendrecv or sendonly and can be
        // dereferenced unchecked.
        const auto direction = GetAnswerSendRecvType(boost::none, SdpSendRecvType::kSendOnly, receive, entry.second);
        auto protocols = SdpAccessHelper::GetMediaProtocols(entry.second);
        // The local protocols stay in front, followed by the defaults of the kind that they lack.
        AddMediaProtocols(SdpDefaults::kDefaultProtocols.at(kind), &protocols);
        result.emplace_back(kind, *direction, protocols, boost::none, entry.second);
    }

    // Only an offer may add sections just for receiving; in an answer, counts still left over are
    // ignored. With an audio count of 2 and one local audio section, the pass above makes a
    // sendrecv section and this one adds a single recvonly section.
    if (!offerSdp || !*offerSdp) {
        for (const auto kind :
             {SdpMediaValueType::kAudio, SdpMediaValueType::kVideo, SdpMediaValueType::kApplication}) {
            Count* count = counts.Find(kind);
            // Copied before Consume lowers the count, as the loop below needs the full number.
            const Count left = *count;
            Consume(count);
            if (!left) {
                continue;
            }
            // Passing no section turns a count of 0 into inactive rather than an unset direction,
            // so the dereference below holds.
            const auto direction = GetAnswerSendRecvType(boost::none, boost::none, *left > 0, nullptr);
            const auto& protocols = SdpDefaults::kDefaultProtocols.at(kind);
            // A count of 3 gives three recvonly sections, while 0 is raised to 1 and gives one
            // inactive section.
            for (int32_t i = 0; i < std::max<int32_t>(*left, 1); ++i) {
                result.emplace_back(kind, *direction, protocols, boost::none, boost::none);
            }
        }
    }
    return result;
}

WebrtcSdpBuilderUtilities::SendingLocalSdpMedias WebrtcSdpBuilderUtilities::GetActiveSendingLocalStreamSdpMedias(
    const std::vector<std::shared_ptr<SdpMedia>>& localStreamSdpMedias) {
    SendingLocalSdpMedias result;
    for (const auto& media : localStreamSdpMedias) {
        // The direction has to be written out here: a local section without a direction attribute
        // is not taken as sending, unlike an offered one, which defaults to sendrecv.
        const bool sends = media->ContainsAttributeLines(SdpAttributeValueType::kSendOnly) ||
                           media->ContainsAttributeLines(SdpAttributeValueType::kSendRecv);
        if (sends && media->ContainsAttributeLines(SdpAttributeValueType::kSsrc)) {
            // The multimap keeps several sections of one kind, so two local video sections can
            // answer two offered ones.
            result.emplace(media->GetMediaLineValue()->GetMediaType(), media);
        }
    }
    return result;
}

boost::optional<SdpSendRecvType> WebrtcSdpBuilderUtilities::GetAnswerSendRecvType(
    const boost::optional<SdpSendRecvType>& offerSendRecvType,
    const boost::optional<SdpSendRecvType>& localStreamSendRecvType, bool offerToReceive,
    const std::shared_ptr<SdpMedia>& sdpMedia) {
    TAVRIN_CHECK(!localStreamSendRecvType || *localStreamSendRecvType == SdpSendRecvType::kSendOnly,
                 "Local stream's send recv type either needs to not exist or be send only, but it was ["
                     << *localStreamSendRecvType << "]");
    const bool local = localStreamSendRecvType.has_value();
    boost::optional<SdpSendRecvType> result;
    if (!offerSendRecvType) {
        if (local) {
            result = offerToReceive ? SdpSendRecvType::kSendRecv : SdpSendRecvType::kSendOnly;
        } else if (offerToReceive) {
            result = SdpSendRecvType::kRecvOnly;
        }
    } else {
        // The answer may only do what the offer leaves room for. If the offerer only receives,
        // offerToReceive has no effect; if it only sends, the local direction has none.
        switch (*offerSendRecvType) {
            case SdpSendRecvType::kRecvOnly:
                result = local ? SdpSendRecvType::kSendOnly : SdpSendRecvType::kInactive;
                break;
            case SdpSendRecvType::kSendOnly:
                result = offerToReceive ? SdpSendRecvType::kRecvOnly : SdpSendRecvType::kInactive;
                break;
            case SdpSendRecvType::kSendRecv:
                if (local) {
                    result = offerToReceive ? SdpSendRecvType::kSendRecv : SdpSendRecvType::kSendOnly;
                } else {
                    result = offerToReceive ? SdpSendRecvType::kRecvOnly : SdpSendRecvType::kInactive;
                }
                break;
            case SdpSendRecvType::kInactive:
                result = SdpSendRecvType::kInactive;
                break;
        }
    }
    if (!result) {
        // Reached without an offered direction when nothing is sent or received. The direction
        // then becomes inactive, unless a section with this protocol is given, for which it stays
        // unset and the caller must check.
        const bool keepsUnset = sdpMedia && sdpMedia->GetMediaLineValue()->GetProtocol().GetValue() ==
                                                SdpMediaLineProtocolType::kUdpTlsRtpSavpf;
        if (!keepsUnset) {
            result = SdpSendRecvType::kInactive;
        }
    }
    return result;
}

std::vector<MediaProtocol> WebrtcSdpBuilderUtilities::GetMediaProtocols(
    const std::shared_ptr<SdpMedia>& sdpMedia, const std::string& name,
    const std::shared_ptr<logging::Logger>& logger) {
    const auto protocolsByPayloadType = SdpAccessHelper::GetPayloadTypeToMediaProtocol(sdpMedia);
    std::vector<MediaProtocol> protocols;
    std::vector<protocol::sdp::SdpRtpPayloadType> withoutRtpMap;
    // The m= line sets the order of the result, not the rtpmap lookup. Formats that have an rtpmap
    // but are not supported are dropped without a log entry.
    for (const auto payloadType : sdpMedia->GetMediaLineValue()->GetFormats().GetList()) {
        const auto found = protocolsByPayloadType.find(payloadType);
        if (found == protocolsByPayloadType.end()) {
            withoutRtpMap.push_back(payloadType);
        } else if (SdpDefaults::kSupportedMediaProtocols.count(found->second) != 0) {
            protocols.push_back(found->second);
        }
    }
    // The logger may be null; the formats are then left out silently.
    if (!withoutRtpMap.empty() && logger) {
        std::ostringstream joined;
        for (std::size_t i = 0; i < withoutRtpMap.size(); ++i) {
            // The cast makes the payload type print as a number even if its type is as narrow as a
            // char.
            joined << (i == 0 ? "" : ", ") << static_cast<uint32_t>(withoutRtpMap[i]);
        }
        TAVRIN_LOG(logger, Info) << "Discarding encoding found in [" << name << "] SDP media line but not in RTP map: ["
                                 << joined.str() << "]";
    }
    return protocols;
}

void WebrtcSdpBuilderUtilities::AddMediaProtocols(const std::vector<MediaProtocol>& from,
                                                  std::vector<MediaProtocol>* to) {
    // Taken once before the loop, so a protocol that is listed twice in from and missing in to is
    // appended twice.
    const std::unordered_set<MediaProtocol> held(to->begin(), to->end());
    for (const auto protocol : from) {
        if (held.count(protocol) == 0) {
            to->push_back(protocol);
        }
    }
}

boost::optional<SdpSendRecvType> WebrtcSdpBuilderUtilities::TryGetSendRecvType(
    const std::shared_ptr<SdpMedia>& sdpMedia) {
    for (const auto type : {SdpSendRecvType::kSendOnly, SdpSendRecvType::kRecvOnly, SdpSendRecvType::kSendRecv,
                            SdpSendRecvType::kInactive}) {
        // The cast relies on each direction having the same numeric value in both enums.
        if (sdpMedia->ContainsAttributeLines(static_cast<SdpAttributeValueType>(type))) {
            return type;
        }
    }
    return boost::none;
}

}  // namespace webrtc
}  // namespace tavrin
