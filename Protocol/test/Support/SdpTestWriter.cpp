/*
 * Turns SDP model objects back into text, so that tests can compare them with what a peer wrote.
 * Write joins the lines, WriteLines collects them from the session part and then from each media
 * section, and WriteLine finds a line's class with dynamic_cast and prints it. Attribute lines go
 * on through WriteAttributeLine, for the name and colon, to WriteAttributeValue, for what follows
 * the colon. A class that no branch matches throws std::invalid_argument instead of being left
 * out, so a gap here cannot pass for a missing line.
 */
#include "ProtocolTest/SdpTestWriter.h"

#include "Protocol/Sdp/ISdpGenericEmptyAttributeValue.h"
#include "Protocol/Sdp/ISdpGenericIntervalAttributeValue.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpBandwidthLineValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpConnectionLineValue.h"
#include "Protocol/Sdp/SdpCryptoAttributeValue.h"
#include "Protocol/Sdp/SdpExtMapAttributeValue.h"
#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"
#include "Protocol/Sdp/SdpFormatParameterAttributeValue.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Protocol/Sdp/SdpIcePasswordAttributeValue.h"
#include "Protocol/Sdp/SdpIceUsernameFragmentAttributeValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpMsidAttributeValue.h"
#include "Protocol/Sdp/SdpMsidSemanticAttributeValue.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpSetupAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcGroupAttributeValue.h"
#include "Protocol/Sdp/SdpToolAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownLineValue.h"
#include "Protocol/Sdp/SdpXEnableInitialPliAttributeValue.h"
#include "Protocol/Sdp/SdpXOriginToolAttributeValue.h"
#include "Protocol/Sdp/SdpXReliableTransportAttributeValue.h"
#include "Protocol/Sdp/SdpXSdpOriginationAttributeValue.h"

#include <sstream>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

namespace {

// Gives null when the value is not a T, so each branch below can test and bind in one condition.
// The cast is on a pointer for this reason; a cast to a reference would throw std::bad_cast.
template <typename T>
const T* As(const ISdpAttributeValue& value) {
    return dynamic_cast<const T*>(&value);
}

// Covers the values that hold one item and print it with its own output operator. The template
// argument must be exactly the type the value holds: a value of a string enum is not found by
// asking for std::string. Writes nothing when it returns false, so the caller can try the next
// type.
template <typename T>
bool TryWriteSingle(const ISdpAttributeValue& value, std::ostream& text) {
    if (const auto* single = As<ISdpGenericSingleAttributeValue<T>>(value)) {
        text << single->GetContent();
        return true;
    }
    return false;
}

// Writes only what comes after the colon. The first matching branch wins, and the single-item
// types are tried last.
void WriteAttributeValue(const ISdpAttributeValue& value, std::ostream& text) {
    if (const auto* unknown = As<SdpUnknownAttributeValue>(value)) {
        // The text is optional but read without a test here, so this counts on WriteAttributeLine
        // having asked HasValue first.
        text << *unknown->GetValue();
    } else if (const auto* rtpMap = As<SdpRtpMapAttributeValue>(value)) {
        text << rtpMap->GetPayloadType() << " " << rtpMap->GetEncodingName() << "/" << rtpMap->GetClockRate();
        if (rtpMap->GetEncodingParameters()) {
            text << "/" << *rtpMap->GetEncodingParameters();
        }
    } else if (const auto* feedback = As<SdpRtcpFeedbackAttributeValue>(value)) {
        // Uses the payload type as text, not the number kept beside it, because "*" has no number.
        text << feedback->GetContent().PayloadType << " " << feedback->GetContent().Value.GetText();
    } else if (const auto* fmtp = As<SdpFormatParameterAttributeValue>(value)) {
        text << fmtp->GetPayloadType() << " " << fmtp->GetFormatSpecificParameters();
    } else if (const auto* extMap = As<SdpExtMapAttributeValue>(value)) {
        const auto& content = extMap->GetContent();
        text << content.Value;
        // The direction is joined to the id by a slash, ahead of the URI, and the slash is left
        // out with it.
        if (content.Direction) {
            text << "/" << *content.Direction;
        }
        text << " " << content.URI;
        if (content.ExtensionAttributes) {
            text << " " << *content.ExtensionAttributes;
        }
    } else if (const auto* fingerprint = As<SdpFingerprintAttributeValue>(value)) {
        text << fingerprint->GetContent().HashFunction.GetText() << " " << fingerprint->GetContent().Fingerprint;
    } else if (const auto* group = As<SdpGroupAttributeValue>(value)) {
        text << group->GetContent().Semantic;
        // The space goes before each tag, so an empty list leaves no space at the end of the line.
        for (const auto& tag : group->GetContent().Tags) {
            text << " " << tag;
        }
    } else if (const auto* semantic = As<SdpMsidSemanticAttributeValue>(value)) {
        text << semantic->GetContent().MsidSemantic;
        for (const auto& id : semantic->GetContent().MsidList) {
            text << " " << id;
        }
    } else if (const auto* msid = As<SdpMsidAttributeValue>(value)) {
        text << msid->GetContent().Msid;
        if (msid->GetContent().MsidAppData) {
            text << " " << *msid->GetContent().MsidAppData;
        }
    } else if (const auto* ssrc = As<SdpSsrcAttributeValue>(value)) {
        text << ssrc->GetSsrc() << " " << ssrc->GetAttribute();
        // An empty value counts as no value, so no colon is left hanging after the attribute name.
        if (ssrc->GetValue() && !ssrc->GetValue()->empty()) {
            text << ":" << *ssrc->GetValue();
        }
    } else if (const auto* ssrcGroup = As<SdpSsrcGroupAttributeValue>(value)) {
        text << ssrcGroup->GetContent().Semantics;
        for (const SdpMediaSsrc id : ssrcGroup->GetContent().SsrcIds.GetList()) {
            text << " " << id;
        }
    } else if (const auto* candidate = As<SdpCandidateAttributeValue>(value)) {
        const auto& content = candidate->GetContent();
        // The order of the fields is the one SdpTestLines::Candidate reads, with the keyword typ
        // between port and type. The transport is printed from its enum, so its letter case is the
        // enum's and not that of the text it was made from.
        text << content.Foundation << " " << content.ComponentId.GetNumber() << " " << content.Transport << " "
             << content.Priority << " " << content.ConnectionAddress << " " << content.Port << " typ "
             << content.CandidateType.GetText();
        if (content.RelatedAddress) {
            text << " raddr " << *content.RelatedAddress;
        }
        if (content.RelatedPort) {
            text << " rport " << *content.RelatedPort;
        }
        // Extensions come after raddr and rport in the output, even if they stood before them in
        // the text the candidate was read from.
        for (const auto& extension : content.Extensions) {
            text << " " << extension->Name << " " << extension->Value;
        }
    } else if (const auto* crypto = As<SdpCryptoAttributeValue>(value)) {
        const auto& content = crypto->GetContent();
        // Needs at least one key parameter, as front() on an empty list is undefined.
        // SdpTestLines::Crypto supplies exactly one.
        text << content.Tag << " " << content.CryptoSuite << " " << content.KeyParams.front()->KeyMethod << ":"
             << content.KeyParams.front()->KeyAndSalt;
    } else if (const auto* tool = As<SdpToolAttributeValue>(value)) {
        text << tool->GetContent().Name;
        if (tool->GetContent().Version && !tool->GetContent().Version->empty()) {
            text << " " << *tool->GetContent().Version;
        }
    } else if (const auto* originTool = As<SdpXOriginToolAttributeValue>(value)) {
        text << originTool->GetContent().Name;
        if (!originTool->GetContent().Version.empty()) {
            text << " " << originTool->GetContent().Version;
        }
    } else if (const auto* interval = As<ISdpGenericIntervalAttributeValue>(value)) {
        // Matched by interface, not by concrete class, so one branch can serve several interval
        // attributes. The counts are printed as bare numbers in the unit of the stored duration.
        const Interval& content = *interval->GetContent().GetInterval();
        text << content.interval.count();
        if (content.stdDevMultiple) {
            text << " " << *content.stdDevMultiple;
            // The values are told apart by position alone: a maximum written without a multiple
            // would stand in the multiple's place, hence the nested test.
            if (content.maxInterval) {
                text << " " << content.maxInterval->count();
            }
        }
    } else if (!TryWriteSingle<std::string>(value, text) && !TryWriteSingle<SdpSetupAttributeRoleType>(value, text) &&
               !TryWriteSingle<SdpStringEnum<XSdpOriginationValueType>>(value, text) &&
               !TryWriteSingle<SdpStringEnum<XReliableTransportValueType>>(value, text) &&
               !TryWriteSingle<SdpBool>(value, text) && !TryWriteSingle<unsigned long>(value, text) &&
               !TryWriteSingle<double>(value, text)) {
        // The value's own printed form goes into the message, to show which attribute needs a
        // branch.
        std::ostringstream printed;
        value.Print(&printed);
        throw std::invalid_argument("no text form for " + printed.str());
    }
}

void WriteAttributeLine(const SdpAttributeLineValue& line, std::ostream& text) {
    // The free name set by SdpTestLines::Unknown takes the place of the type's text.
    if (line.GetUnknownAttributeDescription()) {
        text << *line.GetUnknownAttributeDescription();
    } else {
        text << line.GetAttributeType();
    }
    const auto& value = line.GetAttributeValue();
    // A null value and one that reports no content both end the line after the name, with no
    // colon, as in a=rtcp-mux.
    if (value && value->HasValue()) {
        text << ":";
        WriteAttributeValue(*value, text);
    }
}

}  // namespace

std::string SdpTestWriter::WriteLine(const ISdpLineValue& line) {
    std::ostringstream text;
    // The line type's numeric value is its letter, so the cast gives the first character of the
    // line.
    text << static_cast<char>(line.GetType()) << "=";
    if (const auto* attribute = dynamic_cast<const SdpAttributeLineValue*>(&line)) {
        WriteAttributeLine(*attribute, text);
    } else if (const auto* media = dynamic_cast<const SdpMediaLineValue*>(&line)) {
        text << media->GetMedia().GetText() << " " << media->GetPort();
        if (media->GetNumberOfPorts()) {
            text << "/" << *media->GetNumberOfPorts();
        }
        text << " " << media->GetProtocol().GetText();
        for (const SdpRtpPayloadType payloadType : media->GetFormats().GetList()) {
            text << " " << payloadType;
        }
    } else if (const auto* connection = dynamic_cast<const SdpConnectionLineValue*>(&line)) {
        const auto& content = connection->GetContent();
        text << content.NetworkType << " " << content.AddressType << " " << content.ConnectionAddress;
        if (content.TimeToLive) {
            text << "/" << *content.TimeToLive;
        }
        // An absent count and a count of 1 mean the same and are not written; a count of 3 adds
        // /3.
        if (content.NumberOfAddresses.value_or(1) >= 2) {
            text << "/" << *content.NumberOfAddresses;
        }
    } else if (const auto* bandwidth = dynamic_cast<const SdpBandwidthLineValue*>(&line)) {
        text << bandwidth->GetBandwidthType().GetText() << ":" << bandwidth->GetBandwidth();
    } else if (const auto* unknown = dynamic_cast<const SdpUnknownLineValue*>(&line)) {
        text << unknown->GetValue();
    } else {
        throw std::invalid_argument("no text form for this line");
    }
    return text.str();
}

// Keeps the order in which the holder lists its lines, and adds no line ends; Write does that.
std::vector<std::string> SdpTestWriter::WriteLines(const ISdpHasLineValue& holder) {
    std::vector<std::string> lines;
    for (const auto& line : holder.GetLineValues()) {
        lines.push_back(WriteLine(*line));
    }
    return lines;
}

std::vector<std::string> SdpTestWriter::WriteLines(const Sdp& sdp) {
    // The cast picks the overload for a line holder. Without it the call would match this function
    // again and never end.
    auto lines = WriteLines(static_cast<const ISdpHasLineValue&>(sdp));
    for (const auto& media : sdp.GetSdpMedias()) {
        // The strings belong to the temporary list that this loop keeps alive, so they can be
        // moved out.
        for (auto& line : WriteLines(*media)) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::string SdpTestWriter::Write(const Sdp& sdp) {
    std::string text;
    for (const auto& line : WriteLines(sdp)) {
        // Every line gets a line feed, the last one too, which is the form of the fixture texts. A
        // description with no lines gives an empty string.
        text += line + "\n";
    }
    return text;
}

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
