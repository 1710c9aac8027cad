#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/ISdpMediaFormatParameters.h"
#include "Protocol/Sdp/Interval.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaAndIceCredentials.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Protocol/Sdp/SdpSrtpProfileType.h"
#include "Protocol/Sdp/SdpSsrcAttributeValueType.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The questions the media stack asks of a description or a media section. Static operations only;
// they read the description, which never changes, so any thread may call them without locks.
//
// The media-or-session rule: an attribute asked for on a media section comes from the section when
// it has a line of that type, else from the session that holds it. The failures of a description
// that a peer can cause are reported, not thrown, except where an operation says it fails the
// check; TryVerifyRemoteSdp finds, before a remote description is used, every such failure.
class SdpAccessHelper {
public:
    using ToolVersions = std::unordered_map<std::string, std::string>;
    template <typename T>
    using Visitor = std::function<void(const std::shared_ptr<T>&)>;

    // --- one attribute value, media section or its session -------------------------------------

    // The value of the single line of the type in the section, else in its session. Two or more
    // lines where found, a value that is not a T, or no session: reported, false.
    template <typename T>
    static bool TryGetAttributeValueFromMediaOrParent(const std::shared_ptr<SdpMedia>& media,
                                                      const SdpAttributeValueType& type, std::shared_ptr<T>* value);
    // The same on one holder only.
    template <typename T>
    static bool TryGetAttributeValueFromSdp(const std::shared_ptr<ISdpHasLineValue>& holder,
                                            const SdpAttributeValueType& type, std::shared_ptr<T>* value);
    static bool ContainsAttributeLinesInMediaOrParent(const std::shared_ptr<SdpMedia>& media,
                                                      const SdpAttributeValueType& type);

    // --- ICE credentials ------------------------------------------------------------------------

    // Empty, with a report, when there is none.
    static std::string GetUsername(const std::shared_ptr<SdpMedia>& media);
    static std::string GetPassword(const std::shared_ptr<SdpMedia>& media);
    static bool TryGetUsername(const std::shared_ptr<SdpMedia>& media, std::string* username);
    static bool TryGetPassword(const std::shared_ptr<SdpMedia>& media, std::string* password);
    // One entry per section, in order; sections are read independently.
    static std::vector<SdpMediaAndIceCredentials> TryGetIceCredentialsCollection(
        const std::vector<std::shared_ptr<SdpMedia>>& medias);

    // --- payload types, media protocols and clock rates -----------------------------------------

    // From the first rtpmap line of the payload type; fails the check when there is none.
    static pipeline::MediaProtocol GetProtocol(const std::shared_ptr<SdpMedia>& media,
                                               const SdpRtpPayloadType& payloadType);
    static uint32_t GetClockRate(const std::shared_ptr<SdpMedia>& media, const SdpRtpPayloadType& payloadType);
    // The first payload type of a protocol decides its clock rate.
    static std::unordered_map<pipeline::MediaProtocol, uint32_t> GetClockRates(const std::shared_ptr<SdpMedia>& media);
    // The clock rate of the m= line's first payload type; fails the check when the line lists none.
    static uint32_t GetFirstClockRate(const std::shared_ptr<SdpMedia>& media);
    static boost::optional<SdpRtpPayloadType> TryGetPayloadType(const std::shared_ptr<SdpMedia>& media,
                                                                const pipeline::MediaProtocol& protocol);
    static std::unordered_map<SdpRtpPayloadType, pipeline::MediaProtocol> GetPayloadTypeToMediaProtocol(
        const std::shared_ptr<SdpMedia>& media);
    static std::unordered_map<pipeline::MediaProtocol, SdpRtpPayloadType> GetMediaProtocolToPayloadType(
        const std::shared_ptr<SdpMedia>& media);
    // In m= line order; payload types without a named protocol left out.
    static std::vector<pipeline::MediaProtocol> GetMediaProtocols(const std::shared_ptr<SdpMedia>& media);
    static std::unordered_map<SdpRtpPayloadType, std::pair<SdpMediaValueType, std::shared_ptr<SdpRtpMapAttributeValue>>>
    GetPayloadTypeToMediaType(const std::shared_ptr<SdpMedia>& media);
    // The recognised parameters of the first fmtp line of the payload type: none or one object.
    static std::vector<std::shared_ptr<ISdpMediaFormatParameters>> GetMediaFormatParameters(
        const std::shared_ptr<SdpMedia>& media, const SdpRtpPayloadType& payloadType);
    template <typename T>
    static boost::optional<std::shared_ptr<T>> TryGetMediaFormatParameters(const std::shared_ptr<SdpMedia>& media,
                                                                           const SdpRtpPayloadType& payloadType);

    // --- SSRCs, CNAME, MID, crypto and media sections -------------------------------------------

    // The value of the first ssrc line with the attribute and a value.
    static bool TryGetSsrcAttribute(const std::shared_ptr<SdpMedia>& media, const SdpSsrcAttributeValueType& attribute,
                                    std::string* value);
    static bool TryGetSsrc(const std::shared_ptr<SdpMedia>& media, SdpMediaSsrc* ssrc);
    // Each SSRC once, in order of first appearance.
    static std::vector<SdpMediaSsrc> GetSsrcs(const std::shared_ptr<SdpMedia>& media);
    // Fails the check when no ssrc line carries a cname.
    static std::string GetCname(const std::shared_ptr<SdpMedia>& media);
    static bool TryGetMid(const std::shared_ptr<SdpMedia>& media, std::string* mid);
    static std::vector<SdpMediaValueType> GetMediaTypes(const std::shared_ptr<Sdp>& sdp);
    static std::unordered_map<SdpMediaValueType, SdpMediaSsrc> GetMediaTypeToFirstSsrc(const std::shared_ptr<Sdp>& sdp);
    // A secure profile without a crypto line.
    static bool IsDtlsHandshakeExpected(const std::shared_ptr<SdpMedia>& media);
    // The key and salt (a secret, never logged) and suite of the one crypto line; fails the check
    // when there are several.
    static bool TryGetCryptoInfo(const std::shared_ptr<SdpMedia>& media, std::string* keyAndSalt,
                                 SdpSrtpProfileType* suite);
    static bool HasCryptoString(const std::shared_ptr<SdpMedia>& media);
    static boost::optional<HeaderExtensionElementId> TryGetRtpHeaderExtensionType(
        const std::shared_ptr<SdpMedia>& media, const HeaderExtensionElementDataType& type);
    // The first section of the kind; fails the check when there is none.
    static std::shared_ptr<SdpMedia> GetSdpMedia(const std::shared_ptr<Sdp>& sdp, const SdpMediaValueType& type);
    // A port of 0 rejects the section (RFC 3264), except in a section offered bundle-only (RFC 8843).
    static bool IsRejected(const std::shared_ptr<SdpMedia>& media);
    // The sections that take part in the session: neither rejected nor inactive.
    static std::vector<std::shared_ptr<SdpMedia>> GetActiveMedias(const std::shared_ptr<Sdp>& sdp);
    static std::vector<std::shared_ptr<SdpMedia>> GetMediaTracksWithAttribute(const std::shared_ptr<Sdp>& sdp,
                                                                              SdpAttributeValueType type);

    // --- generic single values, visitors and tools ----------------------------------------------

    // The content of the first line of the type; false, silently, when it is absent or not a T.
    template <typename T>
    static bool TryGetGenericSingle(const std::shared_ptr<ISdpHasLineValue>& holder, const SdpAttributeValueType& type,
                                    T* value);
    template <typename T>
    static bool TryGetGenericSingleFromMediaOrParent(const std::shared_ptr<SdpMedia>& media,
                                                     const SdpAttributeValueType& type, T* value);
    // Every value of the type in line order; a value that is not a T fails the check.
    template <typename T>
    static void VisitAttributeValues(const std::shared_ptr<ISdpHasLineValue>& holder, SdpAttributeValueType type,
                                     const Visitor<T>& visitor);
    template <typename T>
    static void VisitValues(const std::shared_ptr<ISdpHasLineValue>& holder, SdpLineValueType type,
                            const Visitor<T>& visitor);
    // Tool name to version; a later line of a name replaces an earlier one, with a report.
    static ToolVersions GetTools(const std::shared_ptr<ISdpHasLineValue>& holder);
    // The section's x-origin-tool entries over its session's.
    static ToolVersions GetXOriginTools(const std::shared_ptr<SdpMedia>& media);
    // From the section's own x-sdp-origination line.
    static bool TryGetSdpOrigination(const std::shared_ptr<SdpMedia>& media, XSdpOriginationValueType* origination);

    // --- intervals, bit rate and feedback capabilities ------------------------------------------

    // The interval of the first line of an interval attribute, shared with the value.
    static bool TryGetInterval(const std::shared_ptr<ISdpHasLineValue>& holder, const SdpAttributeValueType& type,
                               std::shared_ptr<const Interval>* interval);
    static bool TryGetIntervalFromMediaOrParent(const std::shared_ptr<SdpMedia>& media,
                                                const SdpAttributeValueType& type,
                                                std::shared_ptr<const Interval>* interval);
    // From the b= lines of the section, else its session: TIAS over AS.
    static boost::optional<system::BitsPerSecond> TryGetBitRate(const std::shared_ptr<SdpMedia>& media);
    static bool CanSsrcReceivePli(const SdpMediaSsrc& ssrc, const std::shared_ptr<SdpMedia>& media);
    static bool ShouldSendInitialPli(const std::shared_ptr<SdpMedia>& media);
    static bool CanReceiveNack(const std::shared_ptr<SdpMedia>& media);
    static bool CanReceiveTavrinTmmbn(const std::shared_ptr<SdpMedia>& media);
    // Whether the section's packets end in a socket of their own.
    static bool EndsInSocket(const std::shared_ptr<SdpMedia>& media);

    // --- remote descriptions --------------------------------------------------------------------

    // Whether every operation above that fails its check on a peer's description (a payload type
    // of an RTP section without rtpmap line, several crypto lines, ssrc lines without a cname)
    // can be asked of this one. On false *error names the section and the fault.
    static bool TryVerifyRemoteSdp(const std::shared_ptr<Sdp>& sdp, std::string* error);

    // Operations on any holder of lines.
    class SdpHasLineValueAccessHelper {
    public:
        static ToolVersions GetXOriginTools(const std::shared_ptr<ISdpHasLineValue>& holder);
        static boost::optional<system::BitsPerSecond> TryGetBitRate(const std::shared_ptr<ISdpHasLineValue>& holder);
    };

private:
    template <typename T, typename TReportSite>
    static bool TryConvertSingleLine(const ISdpHasLineValue::AttributeLineValues& lines,
                                     const SdpAttributeValueType& type, std::shared_ptr<T>* value);
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin

#include "Protocol/Sdp/SdpAccessHelper-inl.h"
