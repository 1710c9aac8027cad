/*
 * Checks a parsed description for contradictions between its media sections and inside each of
 * them. VerifySdp runs the checks one after another over the same list of sections; a check
 * reports a contradiction by throwing a VerificationFailure, which VerifySdp turns into false and
 * an error text. The first check to fail therefore decides the message, and the later ones do not
 * run. Encodings that name no known media protocol are gathered on the way and logged, but do not
 * fail the description. The payload type checks skip sections that carry no RTP.
 */
#include "Protocol/Sdp/SdpVerifier.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpCryptoAttributeValue.h"
#include "Protocol/Sdp/SdpFormatParameterAttributeValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"

#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

using Medias = Sdp::SdpMedias;
using CandidateAddress = std::tuple<network::ProtocolType, std::string, uint16_t>;

// What the payload type checks need to know of a section: whether it may send. An inactive section
// counts as kReceivingOnly, and kNone means that no direction line was found, which the checks
// treat as a failure.
enum class Direction { kNone, kSending, kReceivingOnly };

// Carries the error text from a check up to VerifySdp. It does not derive from std::exception, so
// a handler for that type would not catch it.
class VerificationFailure {
public:
    explicit VerificationFailure(std::string message) : message_(std::move(message)) {}
    const std::string& GetMessage() const { return message_; }

private:
    std::string message_;
};

// Collects the values of one attribute type as T. The pointers are borrowed from the section and
// must not outlive it. A section without such lines gives an empty list; a line whose value is
// null or of another class throws with the text in failure.
template <typename T>
std::vector<const T*> Values(const SdpMedia& media, SdpAttributeValueType type, const char* failure) {
    std::vector<const T*> values;
    if (const auto* lines = media.FindAttributeLines(type)) {
        for (const auto& line : *lines) {
            const auto* value = dynamic_cast<const T*>(line->GetAttributeValue().get());
            if (value == nullptr) {
                throw VerificationFailure(failure);
            }
            values.push_back(value);
        }
    }
    return values;
}

// The first entry found wins, so the order of the table matters when a section holds several
// direction lines: sendonly with recvonly counts as sending, while recvonly with sendrecv counts
// as receiving only.
Direction GetDirection(const SdpMedia& media) {
    const std::pair<SdpAttributeValueType, Direction> order[] = {
        {SdpAttributeValueType::kSendOnly, Direction::kSending},
        {SdpAttributeValueType::kRecvOnly, Direction::kReceivingOnly},
        {SdpAttributeValueType::kSendRecv, Direction::kSending},
        {SdpAttributeValueType::kInactive, Direction::kReceivingOnly},
    };
    for (const auto& entry : order) {
        if (media.ContainsAttributeLines(entry.first)) {
            return entry.second;
        }
    }
    return Direction::kNone;
}

// A data channel section (UDP/DTLS/SCTP, DTLS/SCTP) has no payload types, rtpmap lines or sources.
bool CarriesRtp(const SdpMedia& media) {
    const auto& protocol = media.GetMediaLineValue()->GetProtocol();
    // Of the protocols known to the enum, only kUdp counts as not carrying RTP. For an unknown one
    // the text decides, with upper case "RTP" anywhere in it; "DTLS/SCTP" does not contain it.
    if (!protocol.IsUnknown()) {
        return protocol.GetValue() != SdpMediaLineProtocolType::kUdp;
    }
    return protocol.GetText().find("RTP") != std::string::npos;
}

// Two crypto offers match when they name the same suite and share a key parameter.
bool CryptosOverlap(const SdpCryptoAttributeValue& a, const SdpCryptoAttributeValue& b) {
    if (a.GetContent().CryptoSuite != b.GetContent().CryptoSuite) {
        return false;
    }
    for (const auto& mine : a.GetContent().KeyParams) {
        for (const auto& theirs : b.GetContent().KeyParams) {
            // Key parameters are equal when neither orders before the other, so only operator< is
            // needed. Null entries match nothing, not even each other.
            if (mine != nullptr && theirs != nullptr && !(*mine < *theirs) && !(*theirs < *mine)) {
                return true;
            }
        }
    }
    return false;
}

// Two sections that share a candidate address must also share a crypto offer. The lists are
// collected for all sections first, so that cryptos[i] and candidates[i] belong to medias[i] and
// each pair is compared once.
void VerifyCryptos(const Medias& medias) {
    std::vector<std::vector<const SdpCryptoAttributeValue*>> cryptos;
    std::vector<std::set<CandidateAddress>> candidates;
    for (const auto& media : medias) {
        cryptos.push_back(Values<SdpCryptoAttributeValue>(*media, SdpAttributeValueType::kCrypto,
                                                          "Attribute has to be a Crypto Attribute Value"));
    }
    for (const auto& media : medias) {
        std::set<CandidateAddress> addresses;
        for (const auto* candidate : Values<SdpCandidateAttributeValue>(
                 *media, SdpAttributeValueType::kCandidate, "Attribute has to be a Candidate Attribute Value")) {
            const auto& content = candidate->GetContent();
            // Transport, address and port together make the key: the same address and port over
            // two transports are two different candidates.
            addresses.emplace(content.Transport, content.ConnectionAddress, content.Port.GetValue());
        }
        candidates.push_back(std::move(addresses));
    }
    for (std::size_t i = 0; i < medias.size(); ++i) {
        for (std::size_t j = i + 1; j < medias.size(); ++j) {
            // Only a pair without any crypto lines is exempt. If one section has cryptos and the
            // other has none, a shared candidate fails below, because no crypto can overlap with
            // an empty list.
            if (cryptos[i].empty() && cryptos[j].empty()) {
                continue;
            }
            bool sharedCandidate = false;
            for (const auto& address : candidates[i]) {
                sharedCandidate = sharedCandidate || candidates[j].count(address) != 0;
            }
            if (!sharedCandidate) {
                continue;
            }
            bool sharedCrypto = false;
            for (const auto* a : cryptos[i]) {
                for (const auto* b : cryptos[j]) {
                    sharedCrypto = sharedCrypto || CryptosOverlap(*a, *b);
                }
            }
            if (!sharedCrypto) {
                throw VerificationFailure("There are overlapping candidates but no overlapping cryptos");
            }
        }
    }
}

// Adds the encoding names that name no known media protocol to *unsupported.
void VerifyRtpMaps(const Medias& medias, std::set<std::string>* unsupported) {
    // Payload types of the sending sections seen so far, split by whether the section has SSRC
    // lines. A type may repeat among sections with SSRCs, where VerifySharedPayloadTypes compares
    // the sources, but it must not repeat without SSRCs or appear on both sides. For example, 96
    // in a sending section without SSRCs and again in one with them fails, whichever comes first.
    std::set<SdpRtpPayloadType> withoutSsrcs;
    std::set<SdpRtpPayloadType> withSsrcs;
    for (const auto& media : medias) {
        if (!CarriesRtp(*media)) {
            continue;
        }
        std::set<SdpRtpPayloadType> mapped;
        const bool hasSsrcs = media->ContainsAttributeLines(SdpAttributeValueType::kSsrc);
        for (const auto* rtpMap : Values<SdpRtpMapAttributeValue>(*media, SdpAttributeValueType::kRtpMap,
                                                                  "Attribute has to be a RtpMap Attribute Value")) {
            const SdpRtpPayloadType payloadType = rtpMap->GetPayloadType();
            mapped.insert(payloadType);
            // Asked per rtpmap line, so a section without rtpmap lines does not fail here for want
            // of a direction.
            const Direction direction = GetDirection(*media);
            if (direction == Direction::kNone) {
                throw VerificationFailure("Unable to get send/recv type");
            }
            // Sections that only receive take no part in the clash test, but their encodings and
            // formats are still checked below.
            if (direction == Direction::kSending) {
                std::ostringstream message;
                if (!hasSsrcs) {
                    if (!withoutSsrcs.insert(payloadType).second) {
                        message << "Payload type [" << payloadType
                                << "] exists across multiple media sections that don't contain SSRCs";
                        throw VerificationFailure(message.str());
                    }
                    if (withSsrcs.count(payloadType) != 0) {
                        message << "Payload type [" << payloadType
                                << "] exists across multiple media sections where at least one section doesn't "
                                   "contain SSRCs and at least one section does";
                        throw VerificationFailure(message.str());
                    }
                } else {
                    if (withoutSsrcs.count(payloadType) != 0) {
                        message << "Payload type [" << payloadType
                                << "] exists across multiple media sections where at least one section doesn't "
                                   "contain SSRCs and at least one section does";
                        throw VerificationFailure(message.str());
                    }
                    withSsrcs.insert(payloadType);
                }
            }
            // Not a failure: the name goes to the caller's set at once, so that it is there for
            // the log even if a later line throws.
            if (rtpMap->GetMediaProtocol() == pipeline::MediaProtocol::kUndefined) {
                unsupported->insert(rtpMap->GetEncodingName());
            }
        }
        // Each format of the media line needs an rtpmap line in the same section: formats 96 and
        // 97 with an rtpmap for 96 alone fail with "97" in the message. The stream's position
        // tells whether anything was written, both for the comma and for the final test.
        std::ostringstream missing;
        for (const SdpRtpPayloadType format : media->GetMediaLineValue()->GetFormats().GetSet()) {
            if (mapped.count(format) == 0) {
                missing << (missing.tellp() > 0 ? ", " : "") << format;
            }
        }
        if (missing.tellp() > 0) {
            throw VerificationFailure("The following media formats in the media line did not have an rtp map entry [" +
                                      missing.str() + "]");
        }
    }
}

// The opposite of the format test in VerifyRtpMaps: a payload type named by an attribute line must
// be listed in the media line of its section. payloadTypeOf extracts the type from a value; a
// value that gives none is accepted. The bad entries of one section are joined into one message,
// and the first section with such entries ends the check.
template <typename T>
void VerifyFormatsNamed(const Medias& medias, SdpAttributeValueType type, const char* what,
                        boost::optional<SdpRtpPayloadType> (*payloadTypeOf)(const T&)) {
    for (const auto& media : medias) {
        if (!CarriesRtp(*media)) {
            continue;
        }
        const auto& formats = media->GetMediaLineValue()->GetFormats().GetSet();
        std::ostringstream message;
        for (const auto* value : Values<T>(*media, type, "Attribute has an unexpected value")) {
            const auto payloadType = payloadTypeOf(*value);
            if (payloadType && formats.count(*payloadType) == 0) {
                message << (message.tellp() > 0 ? ", " : "") << "An " << what << " entry is trying to map a value ["
                        << *payloadType << "] that doesn't exist in the (m=) media line";
            }
        }
        if (message.tellp() > 0) {
            throw VerificationFailure(message.str());
        }
    }
}

// A payload type may be sent by several sections only if their SSRCs differ, since the pair of the
// two has to identify one section. Type 96 with SSRC 1000 in one section and 2000 in another
// passes; 1000 in both fails. boost::none stands for a section without SSRCs, so a second such
// section with the same type fails too.
void VerifySharedPayloadTypes(const Medias& medias) {
    std::map<SdpRtpPayloadType, std::set<boost::optional<SdpMediaSsrc>>> sources;
    for (const auto& media : medias) {
        if (!CarriesRtp(*media)) {
            continue;
        }
        const Direction direction = GetDirection(*media);
        // Unlike in VerifyRtpMaps, the direction is required of each section that carries RTP,
        // even one without rtpmap lines.
        if (direction == Direction::kNone) {
            throw VerificationFailure("Unable to get send/recv type");
        }
        if (direction == Direction::kReceivingOnly) {
            continue;
        }
        const auto ssrcs = SdpAccessHelper::GetSsrcs(media);
        for (const SdpRtpPayloadType format : media->GetMediaLineValue()->GetFormats().GetSet()) {
            std::ostringstream message;
            if (ssrcs.empty()) {
                if (!sources[format].insert(boost::none).second) {
                    message << "A payload type [" << format << "] is shared across medias that don't have SSRCs";
                    throw VerificationFailure(message.str());
                }
                continue;
            }
            for (const SdpMediaSsrc ssrc : ssrcs) {
                if (!sources[format].insert(ssrc).second) {
                    message << "A payload type [" << format << "] is shared across medias that share SSRC [" << ssrc
                            << "]";
                    throw VerificationFailure(message.str());
                }
            }
        }
    }
}

// RFC 8843, section 7.2.2 (and RFC 5888): a mid names one section of the description.
void VerifyUniqueMids(const Medias& medias) {
    // Sections without a mid line add nothing here and are accepted.
    std::set<std::string> mids;
    for (const auto& media : medias) {
        for (const auto* mid : Values<SdpMidAttributeValue>(*media, SdpAttributeValueType::kMid,
                                                            "Attribute has to be a Mid Attribute Value")) {
            if (!mids.insert(mid->GetContent()).second) {
                throw VerificationFailure("The mid [" + mid->GetContent() + "] names more than one media section");
            }
        }
    }
}

// This and FmtpPayloadType give two differently shaped values the one signature that
// VerifyFormatsNamed takes as a function pointer.
boost::optional<SdpRtpPayloadType> FeedbackPayloadType(const SdpRtcpFeedbackAttributeValue& value) {
    return value.GetContent().PayloadTypeNumber;
}

boost::optional<SdpRtpPayloadType> FmtpPayloadType(const SdpFormatParameterAttributeValue& value) {
    return value.GetPayloadType();
}

}  // namespace

// error must point to a string; it is written only when the result is false.
bool SdpVerifier::VerifySdp(const std::shared_ptr<Sdp>& sdp, std::string* error) const {
    if (sdp == nullptr) {
        *error = "There is no description to verify";
        return false;
    }
    // Only VerificationFailure becomes a false result; other exceptions pass through to the
    // caller.
    try {
        const auto& medias = sdp->GetSdpMedias();
        VerifyUniqueMids(medias);
        VerifyCryptos(medias);
        std::set<std::string> unsupported;
        // Holds unsupported by reference, so it logs what VerifyRtpMaps has gathered by the time
        // it is called.
        const auto logUnsupported = [this, &unsupported]() {
            if (unsupported.empty()) {
                return;
            }
            std::string names;
            for (const auto& name : unsupported) {
                names += (names.empty() ? "" : ", ") + name;
            }
            TAVRIN_LOG(logger_, Info) << "Unsupported media encodings in SDP [" << names << "]";
        };
        // The inner handler exists for the log alone: the encodings found before the failure are
        // still reported, then the same exception goes on to the outer handler.
        try {
            VerifyRtpMaps(medias, &unsupported);
        } catch (const VerificationFailure&) {
            logUnsupported();
            throw;
        }
        logUnsupported();
        VerifyFormatsNamed<SdpRtcpFeedbackAttributeValue>(medias, SdpAttributeValueType::kRtcpFeedback, "RtcpFb",
                                                          &FeedbackPayloadType);
        VerifyFormatsNamed<SdpFormatParameterAttributeValue>(medias, SdpAttributeValueType::kFmtp, "Fmtp",
                                                             &FmtpPayloadType);
        VerifySharedPayloadTypes(medias);
    } catch (const VerificationFailure& failure) {
        *error = failure.GetMessage();
        return false;
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
