/*
 * Turns the value of a media line into an SdpMediaLineValue and back. TryRead cuts off media, port
 * with an optional count, and protocol, one blank apart, and takes what is left as formats, held
 * either as payload numbers or as one text. It sets the result only on success. TryWrite makes its
 * checks before it appends, so a refused value leaves the text unchanged.
 */
#include "Sdp/SdpMediaLineValueCodec.h"

#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <algorithm>
#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpMediaLineValueCodec::TryRead(SdpLineValueType /*type*/, std::string_view value,
                                     std::shared_ptr<ISdpLineValue>* result) const {
    std::string_view rest = value;
    const std::string_view media = SdpParseUtilities::NextField(&rest, ' ');
    const std::string_view portAndCount = SdpParseUtilities::NextField(&rest, ' ');
    const std::string_view protocol = SdpParseUtilities::NextField(&rest, ' ');
    // A missing field comes out of NextField as an empty view, which is no token, so short lines
    // stop here or at the protocol check.
    if (!SdpParseUtilities::IsToken(media) || !SdpParseUtilities::IsToken(portAndCount)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expected to find delimiter [ ] in media line [" << value << "]";
        return false;
    }
    if (!SdpParseUtilities::IsToken(protocol)) {
        TAVRIN_SDP_PARSE_REPORT() << "Can't find a protocol in media line value";
        return false;
    }
    // TrySplit leaves its outputs alone when there is no slash, so the port text starts as the
    // whole field: "9" gives port 9 and no count, "9/2" port 9 and count 2.
    std::string_view portText = portAndCount;
    std::string_view countText;
    const bool hasCount = SdpParseUtilities::TrySplit(portAndCount, '/', &portText, &countText);
    uint16_t port = 0;
    if (!SdpParseUtilities::TryParseUnsigned(portText, &port)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [port] field string [" << portText << "] to [network::Port]";
        return false;
    }
    boost::optional<uint32_t> numberOfPorts;
    if (hasCount) {
        uint32_t count = 0;
        // "9/" has an empty count and "9/0" a zero one; both are refused, so a count that is read
        // is at least 1.
        if (!SdpParseUtilities::TryParseUnsigned(countText, &count) || count == 0) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [number of ports] field string [" << countText
                                      << "] to [boost::optional<uint32_t>]";
            return false;
        }
        numberOfPorts = count;
    }
    const std::string_view formatText = rest;
    std::vector<SdpRtpPayloadType> payloadTypes;
    // One format per blank-separated field: the list is sized once.
    payloadTypes.reserve(static_cast<std::size_t>(std::count(formatText.begin(), formatText.end(), ' ')) + 1);
    bool numeric = true;
    std::string_view formats = formatText;
    while (!formats.empty()) {
        const std::string_view format = SdpParseUtilities::NextField(&formats, ' ');
        if (!SdpParseUtilities::IsToken(format)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [format] field string [" << format
                                      << "] to [SdpRtpPayloadType]";
            return false;
        }
        SdpRtpPayloadType payloadType = 0;
        // Once one format is not a payload number in range, the later ones are only checked as
        // tokens: "96 abc 97" stores 96, then stops storing.
        if (numeric && SdpParseUtilities::TryParseUnsigned(format, &payloadType)) {
            payloadTypes.push_back(payloadType);
        } else {
            numeric = false;
        }
    }
    // NextField drops a closing blank without yielding a further field, so "96 " passes the loop
    // and has to be caught here; the double blank in "96  97" fails in the loop as an empty
    // format.
    if (!formatText.empty() && formatText.back() == ' ') {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [format] field string [] to [SdpRtpPayloadType]";
        return false;
    }
    boost::optional<std::string> keptText;
    if (!numeric) {
        // Numbers gathered before the first other format are dropped, so the value does not hold
        // both forms.
        payloadTypes.clear();
        keptText = SdpParseUtilities::ToText(formatText);
    }
    *result = MakeSdpValue<SdpMediaLineValue>(
        SdpMediaLineValueContent{SdpStringEnum<SdpMediaValueType>::FromText(media), network::Port(port), numberOfPorts,
                                 SdpStringEnum<SdpMediaLineProtocolType>::FromText(protocol),
                                 SdpMediaPayloadFormats(std::move(payloadTypes)), std::move(keptText)});
    return true;
}

bool SdpMediaLineValueCodec::TryWrite(const ISdpLineValue& value, std::string* text) const {
    const auto* mediaLine = dynamic_cast<const SdpMediaLineValue*>(&value);
    // An absent count differs from 0, so only a stored zero is refused, as in TryRead.
    if (mediaLine == nullptr || !SdpParseUtilities::IsToken(mediaLine->GetMedia().GetText()) ||
        !SdpParseUtilities::IsToken(mediaLine->GetProtocol().GetText()) || mediaLine->GetNumberOfPorts() == 0u) {
        return false;
    }
    const auto& formatText = mediaLine->GetFormatText();
    // Text and numbers exclude each other. With neither, the line ends after the protocol.
    if (formatText && (formatText->empty() || !mediaLine->GetFormats().GetList().empty())) {
        return false;
    }
    text->append(mediaLine->GetMedia().GetText());
    text->push_back(' ');
    SdpParseUtilities::AppendUnsigned(mediaLine->GetPort().GetValue(), text);
    if (mediaLine->GetNumberOfPorts()) {
        text->push_back('/');
        SdpParseUtilities::AppendUnsigned(*mediaLine->GetNumberOfPorts(), text);
    }
    text->push_back(' ');
    text->append(mediaLine->GetProtocol().GetText());
    if (formatText) {
        text->push_back(' ');
        text->append(*formatText);
    }
    for (const SdpRtpPayloadType payloadType : mediaLine->GetFormats().GetList()) {
        text->push_back(' ');
        SdpParseUtilities::AppendUnsigned(payloadType, text);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
