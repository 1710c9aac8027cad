#include "Protocol/Sdp/SdpAccessHelper.h"

#include "Common/System/InputDropCounter.h"
#include "Protocol/Sdp/SdpIcePasswordAttributeValue.h"
#include "Protocol/Sdp/SdpIceUsernameFragmentAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Sdp/SdpRtpMapFinder.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

system::InputDropCounter missingIceCredentialsDrops("sdp-missing-ice-credentials");

template <typename TValue>
bool TryGetText(const std::shared_ptr<SdpMedia>& media, SdpAttributeValueType type, std::string* text) {
    std::shared_ptr<TValue> value;
    if (!SdpAccessHelper::TryGetAttributeValueFromMediaOrParent<TValue>(media, type, &value)) {
        return false;
    }
    *text = value->GetContent();
    return true;
}

bool IsRtpProfile(SdpMediaLineProtocolType protocol) {
    return protocol >= SdpMediaLineProtocolType::kRtpAvp && protocol <= SdpMediaLineProtocolType::kDccpTlsRtpSavpf;
}

// The first fault of a section that would fail a check of the queries, or an empty text.
std::string FindRemoteFault(const SdpMedia& media) {
    std::ostringstream fault;
    const auto& mediaLine = *media.GetMediaLineValue();
    if (IsRtpProfile(mediaLine.GetProtocol().GetValue())) {
        for (const SdpRtpPayloadType payloadType : mediaLine.GetFormats().GetList()) {
            const SdpRtpMapAttributeValue* rtpMap = nullptr;
            const auto result = SdpRtpMapFinder::Find(media, payloadType, &rtpMap);
            if (result == SdpRtpMapFinder::Result::kInvalidLine) {
                return "Invalid rtpmap value";
            }
            if (result == SdpRtpMapFinder::Result::kNotFound) {
                fault << "No matching rtpmap line found for SDP media and payload type [" << payloadType << "]";
                return fault.str();
            }
        }
    }
    const auto* cryptoLines = media.FindAttributeLines(SdpAttributeValueType::kCrypto);
    if (cryptoLines != nullptr && cryptoLines->size() > 1) {
        fault << "There should be only one crypto attribute, but we found [" << cryptoLines->size() << "]";
        return fault.str();
    }
    if (const auto* ssrcLines = media.FindAttributeLines(SdpAttributeValueType::kSsrc)) {
        for (const auto& line : *ssrcLines) {
            const auto* ssrc = dynamic_cast<const SdpSsrcAttributeValue*>(line->GetAttributeValue().get());
            if (ssrc != nullptr && ssrc->GetAttribute() == SdpSsrcAttributeValueType::kCname && ssrc->GetValue()) {
                return std::string();
            }
        }
        return "Sdp needs to contain a cname and it doesn't";
    }
    return std::string();
}

}  // namespace

bool SdpAccessHelper::ContainsAttributeLinesInMediaOrParent(const std::shared_ptr<SdpMedia>& media,
                                                            const SdpAttributeValueType& type) {
    if (media->ContainsAttributeLines(type)) {
        return true;
    }
    if (const auto sdp = media->GetParentSdp().lock()) {
        return sdp->ContainsAttributeLines(type);
    }
    TAVRIN_DEBUG_ASSERT(false, "Failed to get parent Sdp.");
    return false;
}

bool SdpAccessHelper::TryGetUsername(const std::shared_ptr<SdpMedia>& media, std::string* username) {
    return TryGetText<SdpIceUsernameFragmentAttributeValue>(media, SdpAttributeValueType::kIceUfrag, username);
}

bool SdpAccessHelper::TryGetPassword(const std::shared_ptr<SdpMedia>& media, std::string* password) {
    return TryGetText<SdpIcePasswordAttributeValue>(media, SdpAttributeValueType::kIcePwd, password);
}

std::string SdpAccessHelper::GetUsername(const std::shared_ptr<SdpMedia>& media) {
    std::string username;
    if (!TryGetUsername(media, &username)) {
        TAVRIN_DROP_INPUT(missingIceCredentialsDrops) << "Sdp needs to contain a ice username and it doesn't";
    }
    return username;
}

std::string SdpAccessHelper::GetPassword(const std::shared_ptr<SdpMedia>& media) {
    std::string password;
    if (!TryGetPassword(media, &password)) {
        TAVRIN_DROP_INPUT(missingIceCredentialsDrops) << "Sdp needs to contain a ice password and it doesn't";
    }
    return password;
}

std::vector<SdpMediaAndIceCredentials> SdpAccessHelper::TryGetIceCredentialsCollection(
    const std::vector<std::shared_ptr<SdpMedia>>& medias) {
    std::vector<SdpMediaAndIceCredentials> collection;
    collection.reserve(medias.size());
    for (const auto& media : medias) {
        IceCredentials credentials;
        std::string username;
        std::string password;
        if (TryGetUsername(media, &username) && TryGetPassword(media, &password)) {
            credentials.isSet = true;
            credentials.username = std::move(username);
            credentials.password = std::move(password);
            credentials.disabled = ContainsAttributeLinesInMediaOrParent(media, SdpAttributeValueType::kXDisableStun);
        } else {
            credentials.disabled = true;
        }
        collection.push_back(SdpMediaAndIceCredentials{media, std::move(credentials)});
    }
    return collection;
}

bool SdpAccessHelper::TryVerifyRemoteSdp(const std::shared_ptr<Sdp>& sdp, std::string* error) {
    for (const auto& media : sdp->GetSdpMedias()) {
        const std::string fault = FindRemoteFault(*media);
        if (!fault.empty()) {
            *error = "Media section [" + std::to_string(media->GetIndexInParentSdp()) + "]: " + fault;
            return false;
        }
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
