#include "Sdp/SdpCandidateAttributeValueCodec.h"

#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// The next blank-separated field; false when it is empty (two blanks in a row, or nothing left) or
// holds a byte that no token holds, in which case *rest and *token are left unspecified. One walk
// over the field finds its end and checks its bytes; in a value known to hold only token bytes and
// blanks (`plain`), the first blank is the end, and the walk looks for nothing else.
[[gnu::always_inline]] inline bool TryNextToken(std::string_view* rest, std::string_view* token, bool plain) {
    const char* const bytes = rest->data();
    const std::size_t size = rest->size();
    const std::size_t end =
        plain ? std::min(SdpParseUtilities::Find(*rest, ' '), size) : SdpParseUtilities::TokenLength(*rest);
    if (end == 0 || (end < size && bytes[end] != ' ')) {
        return false;
    }
    *token = std::string_view(bytes, end);
    *rest = end < size ? std::string_view(bytes + end + 1, size - end - 1) : std::string_view();
    return true;
}

// The standard fields of a candidate, up to its type: foundation, component, transport, priority,
// address, port, "typ" and the type.
constexpr std::size_t kStandardFields = 8;

// The standard fields, cut in one loop so that the token walk is laid out once.
bool TryCutStandardFields(std::string_view* rest, bool plain, std::array<std::string_view, kStandardFields>* fields) {
    for (std::string_view& field : *fields) {
        if (!TryNextToken(rest, &field, plain)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool SdpCandidateAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                              std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view rest = value;
    // One look at the whole value spares each field its own look at its bytes.
    const bool plain = SdpParseUtilities::IsTokensAndBlanks(value);
    std::array<std::string_view, kStandardFields> fields;
    if (!TryCutStandardFields(&rest, plain, &fields) || fields[6] != "typ") {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to find the fields of candidate [" << value << "]";
        return false;
    }
    const std::string_view foundation = fields[0];
    const std::string_view componentText = fields[1];
    const std::string_view transportText = fields[2];
    const std::string_view priorityText = fields[3];
    const std::string_view address = fields[4];
    const std::string_view portText = fields[5];
    const std::string_view typeText = fields[7];
    uint16_t component = 0;
    if (!SdpParseUtilities::TryParseUnsigned(componentText, &component)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [component Id] field string [" << componentText
                                  << "] to [uint16_t]";
        return false;
    }
    network::ProtocolType transport = network::ProtocolType::kUdp;
    if (SdpParseUtilities::EqualsIgnoreCase(transportText, "tcp")) {
        transport = network::ProtocolType::kTcp;
    } else if (!SdpParseUtilities::EqualsIgnoreCase(transportText, "udp")) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to handle transport [" << transportText << "]";
        return false;
    }
    uint32_t priority = 0;
    if (!SdpParseUtilities::TryParseUnsigned(priorityText, &priority)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [priority] field string [" << priorityText << "] to [uint32_t]";
        return false;
    }
    uint16_t port = 0;
    if (!SdpParseUtilities::TryParseUnsigned(portText, &port)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [port] field string [" << portText << "] to [network::Port]";
        return false;
    }
    boost::optional<std::string> relatedAddress;
    // The related port as a number and a flag, so that the optional handed on is made whole.
    uint16_t relatedPort = 0;
    bool hasRelatedPort = false;
    SdpCandidateAttributeValueContent::ExtensionList extensions;
    if (value.back() == ' ') {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the extensions of candidate [" << value << "]";
        return false;
    }
    while (!rest.empty()) {
        std::string_view name;
        if (!TryNextToken(&rest, &name, plain)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to read the extensions of candidate [" << value << "]";
            return false;
        }
        std::string_view extensionValue;
        const bool hasValue = !rest.empty();
        if (hasValue && !TryNextToken(&rest, &extensionValue, plain)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to read the extensions of candidate [" << value << "]";
            return false;
        }
        if (name == "raddr" && hasValue && !relatedAddress) {
            relatedAddress = SdpParseUtilities::ToText(extensionValue);
        } else if (name == "rport" && hasValue && !hasRelatedPort) {
            if (!SdpParseUtilities::TryParseUnsigned(extensionValue, &relatedPort)) {
                TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [related port] field string [" << extensionValue
                                          << "] to [boost::optional<network::Port>]";
                return false;
            }
            hasRelatedPort = true;
        } else {
            extensions.push_back(MakeSdpValue<SdpCandidateAttributeExtension>(SdpCandidateAttributeExtension{
                SdpParseUtilities::ToText(name), SdpParseUtilities::ToText(extensionValue)}));
        }
    }
    const auto componentType = component == 1 || component == 2
                                   ? static_cast<SdpCandidateAttributeComponentIdType>(component)
                                   : SdpCandidateAttributeComponentIdType::kUnknown;
    *result = MakeSdpValue<SdpCandidateAttributeValue>(SdpCandidateAttributeValueContent(
        SdpParseUtilities::ToText(foundation), SdpCandidateComponentId(component, componentType), transport, priority,
        SdpParseUtilities::ToText(address), network::Port(port),
        SdpStringEnum<SdpCandidateAttributeCandidateType>::FromText(typeText), std::move(relatedAddress),
        boost::make_optional(hasRelatedPort, network::Port(relatedPort)), std::move(extensions)));
    return true;
}

bool SdpCandidateAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* candidate = dynamic_cast<const SdpCandidateAttributeValue*>(&value);
    if (candidate == nullptr) {
        return false;
    }
    const auto& content = candidate->GetContent();
    if (!SdpParseUtilities::IsToken(content.Foundation) || !SdpParseUtilities::IsToken(content.ConnectionAddress) ||
        !SdpParseUtilities::IsToken(content.CandidateType.GetText()) ||
        (content.RelatedAddress && !SdpParseUtilities::IsToken(*content.RelatedAddress))) {
        return false;
    }
    text->append(content.Foundation);
    text->push_back(' ');
    SdpParseUtilities::AppendUnsigned(content.ComponentId.GetNumber(), text);
    text->append(content.Transport == network::ProtocolType::kTcp ? " tcp " : " udp ");
    SdpParseUtilities::AppendUnsigned(content.Priority, text);
    text->push_back(' ');
    text->append(content.ConnectionAddress);
    text->push_back(' ');
    SdpParseUtilities::AppendUnsigned(content.Port.GetValue(), text);
    text->append(" typ ");
    text->append(content.CandidateType.GetText());
    if (content.RelatedAddress) {
        text->append(" raddr ");
        text->append(*content.RelatedAddress);
    }
    if (content.RelatedPort) {
        text->append(" rport ");
        SdpParseUtilities::AppendUnsigned(content.RelatedPort->GetValue(), text);
    }
    for (std::size_t i = 0; i < content.Extensions.size(); ++i) {
        const auto& extension = content.Extensions[i];
        const bool last = i + 1 == content.Extensions.size();
        // A name without a value reads back only as the last pair, and raddr or rport only once.
        if (extension == nullptr || !SdpParseUtilities::IsToken(extension->Name) ||
            (extension->Value.empty() ? !last : !SdpParseUtilities::IsToken(extension->Value)) ||
            (extension->Name == "raddr" && !content.RelatedAddress && !extension->Value.empty()) ||
            (extension->Name == "rport" && !content.RelatedPort && !extension->Value.empty())) {
            return false;
        }
        text->push_back(' ');
        text->append(extension->Name);
        if (!extension->Value.empty()) {
            text->push_back(' ');
            text->append(extension->Value);
        }
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
