#include "Webrtc/SdpEvaluator.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Protocol/Sdp/SdpMediaLineProtocolType.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpSetupAttributeRole.h"
#include "Protocol/Sdp/SdpSetupAttributeRoleType.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace webrtc {

using protocol::sdp::Sdp;
using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpMediaLineProtocolType;
using protocol::sdp::SdpSetupAttributeRoleType;

namespace {

const char* BoolText(bool value) {
    return value ? "true" : "false";
}

struct DirectionFlags {
    explicit DirectionFlags(const SdpMedia& media)
        : sendonly(media.ContainsAttributeLines(SdpAttributeValueType::kSendOnly)),
          recvonly(media.ContainsAttributeLines(SdpAttributeValueType::kRecvOnly)),
          sendrecv(media.ContainsAttributeLines(SdpAttributeValueType::kSendRecv)),
          inactive(media.ContainsAttributeLines(SdpAttributeValueType::kInactive)) {}

    int Count() const { return int{sendonly} + int{recvonly} + int{sendrecv} + int{inactive}; }

    bool sendonly;
    bool recvonly;
    bool sendrecv;
    bool inactive;
};

std::ostream& operator<<(std::ostream& stream, const DirectionFlags& flags) {
    return stream << "sendonly flag [" << BoolText(flags.sendonly) << "], recvonly flag [" << BoolText(flags.recvonly)
                  << "], sendrecv flag [" << BoolText(flags.sendrecv) << "], inactive flag ["
                  << BoolText(flags.inactive) << "]";
}

bool IsAcceptableDirectionPair(const DirectionFlags& offer, const DirectionFlags& answer) {
    if (offer.sendrecv || answer.inactive) {
        return true;
    }
    if (offer.sendonly) {
        return answer.recvonly;
    }
    if (offer.recvonly) {
        return answer.sendonly;
    }
    return false;
}

protocol::sdp::SdpMediaValueType MediaTypeOf(const SdpMedia& media) {
    const auto& line = media.GetMediaLineValue();
    return line ? line->GetMediaType() : protocol::sdp::SdpMediaValueType::kUnknown;
}

bool IsEncryptionEnabled(const SdpMedia& media) {
    const auto& line = media.GetMediaLineValue();
    if (!line) {
        return false;
    }
    switch (line->GetProtocol().GetValue()) {
        case SdpMediaLineProtocolType::kRtpSavp:
        case SdpMediaLineProtocolType::kRtpSavpf:
        case SdpMediaLineProtocolType::kUdpTlsRtpSavp:
        case SdpMediaLineProtocolType::kUdpTlsRtpSavpf:
        case SdpMediaLineProtocolType::kDccpTlsRtpSavp:
        case SdpMediaLineProtocolType::kDccpTlsRtpSavpf:
            return true;
        default:
            return false;
    }
}

boost::optional<SdpSetupAttributeRoleType> SetupRoleOf(const std::shared_ptr<SdpMedia>& media) {
    SdpSetupAttributeRoleType role{};
    if (SdpAccessHelper::TryGetGenericSingle<SdpSetupAttributeRoleType>(media, SdpAttributeValueType::kSetup, &role)) {
        return role;
    }
    return boost::none;
}

}  // namespace

SdpEvaluator::SdpEvaluator(const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                           const std::shared_ptr<logging::Logger>& logger)
    : sdpBuilderFactory_(sdpBuilderFactory), logger_(logger) {}

bool SdpEvaluator::TryEvaluate(const std::shared_ptr<Sdp>& offer, const std::shared_ptr<Sdp>& answer,
                               std::shared_ptr<Sdp>* evaluatedOffer, std::shared_ptr<Sdp>* evaluatedAnswer) const {
    const auto& offerMedias = offer->GetSdpMedias();
    const auto& answerMedias = answer->GetSdpMedias();
    if (offerMedias.size() != answerMedias.size()) {
        TAVRIN_LOG(logger_, Warn) << "The number of media sections in the Offer SDP [" << offerMedias.size()
                                  << "] isn't equal to the number of media sections in the Answer SDP ["
                                  << answerMedias.size() << "]";
        return false;
    }

    auto builder = sdpBuilderFactory_->CreateSdpBuilder();
    builder->WithSdp(offer).WithMovingDisposables(true);
    const auto mediaBuilders = builder->GetSdpMediaBuilders();

    bool changed = false;
    auto mediaBuilder = mediaBuilders.begin();
    for (std::size_t i = 0; i < offerMedias.size() && mediaBuilder != mediaBuilders.end(); ++i, ++mediaBuilder) {
        const auto& offerMedia = offerMedias[i];
        const auto& answerMedia = answerMedias[i];
        if (!TryVerifyMedia(offerMedia, answerMedia)) {
            return false;
        }
        const auto& sectionBuilder = mediaBuilder->second;

        if (offerMedia->ContainsAttributeLines(SdpAttributeValueType::kCrypto) &&
            !answerMedia->ContainsAttributeLines(SdpAttributeValueType::kCrypto)) {
            const auto* cryptoLines = offerMedia->FindAttributeLines(SdpAttributeValueType::kCrypto);
            for (const auto& line : *cryptoLines) {
                sectionBuilder->GetSdpHasLineValueBuilder()->WithoutLineValue(line);
            }
            changed = true;
        }

        const auto* inactiveLines = answerMedia->FindAttributeLines(SdpAttributeValueType::kInactive);
        if (inactiveLines != nullptr && !inactiveLines->empty()) {
            TAVRIN_DEBUG_ASSERT(inactiveLines->size() == 1, "One inactive attribute line is expected, but we got ["
                                                                << inactiveLines->size() << "]");
            const DirectionFlags offerFlags(*offerMedia);
            if (offerFlags.sendonly || offerFlags.recvonly || !offerFlags.inactive) {
                sectionBuilder->UpdateOrAddLineValue(inactiveLines->front());
                sectionBuilder->TryWithoutAttributeLines(SdpAttributeValueType::kRecvOnly);
                sectionBuilder->TryWithoutAttributeLines(SdpAttributeValueType::kSendOnly);
                changed = true;
            }
        }
    }

    *evaluatedOffer = offer;
    *evaluatedAnswer = answer;
    if (changed) {
        std::shared_ptr<Sdp> rebuilt;
        if (!builder->TryBuildSdp(&rebuilt)) {
            return false;
        }
        *evaluatedOffer = rebuilt;
    }
    return true;
}

bool SdpEvaluator::TryVerifyMedia(const std::shared_ptr<SdpMedia>& offerMedia,
                                  const std::shared_ptr<SdpMedia>& answerMedia) const {
    const auto offerType = MediaTypeOf(*offerMedia);
    const auto answerType = MediaTypeOf(*answerMedia);
    if (offerType != answerType) {
        TAVRIN_LOG(logger_, Warn) << "Media type in the Offer SDP [" << offerType
                                  << "] has to match media type in the Answer SDP [" << answerType << "]";
        return false;
    }

    const DirectionFlags offer(*offerMedia);
    const DirectionFlags answer(*answerMedia);
    if (offer.Count() != 1) {
        TAVRIN_LOG(logger_, Warn) << "The Offer SDP should set only one of the following flags: " << offer;
        return false;
    }
    if (answer.Count() != 1) {
        TAVRIN_LOG(logger_, Warn) << "The Answer SDP should set only one of the following flags: " << answer;
        return false;
    }
    if ((offer.sendonly && answer.sendonly) || (offer.recvonly && answer.recvonly)) {
        const auto type = offer.sendonly ? SdpAttributeValueType::kSendOnly : SdpAttributeValueType::kRecvOnly;
        TAVRIN_LOG(logger_, Warn) << "Send/Recv type of the Offer SDP [" << type
                                  << "] should be different from the send/recv type of the Answer SDP [" << type << "]";
        return false;
    }
    if (!IsAcceptableDirectionPair(offer, answer)) {
        TAVRIN_LOG(logger_, Warn) << "The offer/answer SDP configuration [offer sendonly flag ["
                                  << BoolText(offer.sendonly) << "], offer recvonly flag [" << BoolText(offer.recvonly)
                                  << "], offer sendrecv flag [" << BoolText(offer.sendrecv)
                                  << "], offer inactive flag [" << BoolText(offer.inactive) << "answer sendonly flag ["
                                  << BoolText(answer.sendonly) << "], answer recvonly flag ["
                                  << BoolText(answer.recvonly) << "], answer sendrecv flag ["
                                  << BoolText(answer.sendrecv) << "], answer inactive flag ["
                                  << BoolText(answer.inactive) << "] is not acceptable";
        return false;
    }

    const bool offerHasCrypto = offerMedia->ContainsAttributeLines(SdpAttributeValueType::kCrypto);
    const bool answerHasCrypto = answerMedia->ContainsAttributeLines(SdpAttributeValueType::kCrypto);
    if (!offerHasCrypto && answerHasCrypto) {
        TAVRIN_LOG(logger_, Warn) << "The answer sdp shouldn't have a crypto entry if the offer doesn't have one.";
        return false;
    }

    const auto offerRole = SetupRoleOf(offerMedia);
    const auto answerRole = SetupRoleOf(answerMedia);
    if (answer.inactive && !answerRole) {
        return true;
    }
    if (!answerHasCrypto && IsEncryptionEnabled(*answerMedia) && (!offerRole || !answerRole)) {
        TAVRIN_LOG(logger_, Warn)
            << "The setup attribute is required if there is not a crypto defined and encryption is enabled.";
        return false;
    }
    if (SdpAccessHelper::IsDtlsHandshakeExpected(answerMedia) && offerRole && answerRole &&
        !protocol::sdp::SdpSetupAttributeRole::VerifyProperRoleTypes(*offerRole, *answerRole)) {
        TAVRIN_LOG(logger_, Warn) << "The offer setup attribute [" << *offerRole << "] and answer setup attribute ["
                                  << *answerRole << "] don't follow RFC mandates.";
        return false;
    }
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
