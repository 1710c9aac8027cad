#include "Protocol/Sdp/SdpAccessHelper.h"

#include "Protocol/Sdp/HeaderExtensionUris.h"
#include "Protocol/Sdp/SdpCryptoAttributeValue.h"
#include "Protocol/Sdp/SdpExtMapAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"

#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// RFC 3264: a port of 0 rejects the media stream, except in a section offered bundle-only (RFC 8843),
// which is to share the transport of its bundle.
constexpr uint16_t kRejectedPort = 0;
constexpr char kBundleOnly[] = "bundle-only";

bool IsBundleOnly(const SdpMedia& media) {
    const auto* lines = media.FindAttributeLines(SdpAttributeValueType::kUnknownAttribute);
    if (lines == nullptr) {
        return false;
    }
    for (const auto& line : *lines) {
        const auto& name = line->GetUnknownAttributeDescription();
        if (name && *name == kBundleOnly) {
            return true;
        }
    }
    return false;
}

const SdpSsrcAttributeValue* AsSsrc(const std::shared_ptr<SdpAttributeLineValue>& line) {
    return dynamic_cast<const SdpSsrcAttributeValue*>(line->GetAttributeValue().get());
}

bool IsSecureProfile(SdpMediaLineProtocolType protocol) {
    switch (protocol) {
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

}  // namespace

bool SdpAccessHelper::TryGetSsrcAttribute(const std::shared_ptr<SdpMedia>& media,
                                          const SdpSsrcAttributeValueType& attribute, std::string* value) {
    if (!media) {
        return false;
    }
    const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kSsrc);
    if (lines == nullptr) {
        return false;
    }
    for (const auto& line : *lines) {
        const auto* ssrc = AsSsrc(line);
        if (ssrc != nullptr && ssrc->GetAttribute() == attribute && ssrc->GetValue()) {
            *value = *ssrc->GetValue();
            return true;
        }
    }
    return false;
}

bool SdpAccessHelper::TryGetSsrc(const std::shared_ptr<SdpMedia>& media, SdpMediaSsrc* ssrc) {
    if (!media) {
        return false;
    }
    const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kSsrc);
    if (lines == nullptr) {
        return false;
    }
    const auto* first = AsSsrc(lines->front());
    if (first == nullptr) {
        return false;
    }
    *ssrc = first->GetSsrc();
    return true;
}

std::vector<SdpMediaSsrc> SdpAccessHelper::GetSsrcs(const std::shared_ptr<SdpMedia>& media) {
    std::vector<SdpMediaSsrc> ssrcs;
    std::unordered_set<SdpMediaSsrc> seen;
    VisitAttributeValues<SdpSsrcAttributeValue>(media, SdpAttributeValueType::kSsrc,
                                                [&](const std::shared_ptr<SdpSsrcAttributeValue>& value) {
                                                    if (seen.insert(value->GetSsrc()).second) {
                                                        ssrcs.push_back(value->GetSsrc());
                                                    }
                                                });
    return ssrcs;
}

std::string SdpAccessHelper::GetCname(const std::shared_ptr<SdpMedia>& media) {
    std::string cname;
    TAVRIN_CHECK_AT_LEVEL(TryGetSsrcAttribute(media, SdpSsrcAttributeValueType::kCname, &cname),
                          logging::LogLevel::Warn, "Sdp needs to contain a cname and it doesn't");
    return cname;
}

bool SdpAccessHelper::TryGetMid(const std::shared_ptr<SdpMedia>& media, std::string* mid) {
    return TryGetGenericSingle<std::string>(media, SdpAttributeValueType::kMid, mid);
}

std::vector<SdpMediaValueType> SdpAccessHelper::GetMediaTypes(const std::shared_ptr<Sdp>& sdp) {
    std::vector<SdpMediaValueType> types;
    types.reserve(sdp->GetSdpMedias().size());
    for (const auto& media : sdp->GetSdpMedias()) {
        types.push_back(media->GetMediaLineValue()->GetMediaType());
    }
    return types;
}

std::unordered_map<SdpMediaValueType, SdpMediaSsrc> SdpAccessHelper::GetMediaTypeToFirstSsrc(
    const std::shared_ptr<Sdp>& sdp) {
    std::unordered_map<SdpMediaValueType, SdpMediaSsrc> firstSsrcs;
    for (const auto& media : sdp->GetSdpMedias()) {
        SdpMediaSsrc ssrc = 0;
        if (TryGetSsrc(media, &ssrc)) {
            firstSsrcs.emplace(media->GetMediaLineValue()->GetMediaType(), ssrc);
        }
    }
    return firstSsrcs;
}

bool SdpAccessHelper::IsDtlsHandshakeExpected(const std::shared_ptr<SdpMedia>& media) {
    if (!IsSecureProfile(media->GetMediaLineValue()->GetProtocol().GetValue())) {
        return false;
    }
    std::string keyAndSalt;
    SdpSrtpProfileType suite = SdpSrtpProfileType::kAesCm128HmacSha1_80;
    return !TryGetCryptoInfo(media, &keyAndSalt, &suite);
}

bool SdpAccessHelper::TryGetCryptoInfo(const std::shared_ptr<SdpMedia>& media, std::string* keyAndSalt,
                                       SdpSrtpProfileType* suite) {
    const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kCrypto);
    if (lines == nullptr) {
        return false;
    }
    TAVRIN_CHECK_AT_LEVEL(lines->size() == 1, logging::LogLevel::Warn,
                          "There should be only one crypto attribute, but we found [" << lines->size() << "]");
    const auto* crypto = dynamic_cast<const SdpCryptoAttributeValue*>(lines->front()->GetAttributeValue().get());
    if (crypto == nullptr || crypto->GetContent().KeyParams.empty() || !crypto->GetContent().KeyParams.front()) {
        return false;
    }
    *keyAndSalt = crypto->GetContent().KeyParams.front()->KeyAndSalt;
    *suite = crypto->GetContent().CryptoSuite;
    return true;
}

bool SdpAccessHelper::HasCryptoString(const std::shared_ptr<SdpMedia>& media) {
    return media->ContainsAttributeLines(SdpAttributeValueType::kCrypto);
}

boost::optional<HeaderExtensionElementId> SdpAccessHelper::TryGetRtpHeaderExtensionType(
    const std::shared_ptr<SdpMedia>& media, const HeaderExtensionElementDataType& type) {
    const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kExtMap);
    if (lines == nullptr) {
        return boost::none;
    }
    const char* uri = HeaderExtensionUris::GetUri(type);
    for (const auto& line : *lines) {
        const auto* extMap = dynamic_cast<const SdpExtMapAttributeValue*>(line->GetAttributeValue().get());
        if (extMap != nullptr && extMap->GetContent().URI.find(uri) != std::string::npos) {
            return extMap->GetContent().Value;
        }
    }
    return boost::none;
}

std::shared_ptr<SdpMedia> SdpAccessHelper::GetSdpMedia(const std::shared_ptr<Sdp>& sdp, const SdpMediaValueType& type) {
    for (const auto& media : sdp->GetSdpMedias()) {
        if (media->GetMediaLineValue()->GetMediaType() == type) {
            return media;
        }
    }
    TAVRIN_FAIL("Trying to access sdpMedia with media type [" << type << "] that doesn't exist.");
}

bool SdpAccessHelper::IsRejected(const std::shared_ptr<SdpMedia>& media) {
    return media->GetMediaLineValue()->GetPort() == kRejectedPort && !IsBundleOnly(*media);
}

std::vector<std::shared_ptr<SdpMedia>> SdpAccessHelper::GetActiveMedias(const std::shared_ptr<Sdp>& sdp) {
    std::vector<std::shared_ptr<SdpMedia>> active;
    for (const auto& media : sdp->GetSdpMedias()) {
        if (!media->ContainsAttributeLines(SdpAttributeValueType::kInactive) && !IsRejected(media)) {
            active.push_back(media);
        }
    }
    return active;
}

std::vector<std::shared_ptr<SdpMedia>> SdpAccessHelper::GetMediaTracksWithAttribute(const std::shared_ptr<Sdp>& sdp,
                                                                                    SdpAttributeValueType type) {
    std::vector<std::shared_ptr<SdpMedia>> medias;
    for (const auto& media : sdp->GetSdpMedias()) {
        if (media->ContainsAttributeLines(type)) {
            medias.push_back(media);
        }
    }
    return medias;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
