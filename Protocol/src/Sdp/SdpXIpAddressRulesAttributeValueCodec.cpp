/*
 * Converts the x-ip-address-rules attribute between its text, a command optionally followed by a
 * blank and addresses separated by ";", and its value object. TryRead refuses the whole value if
 * one address is malformed, and TryWrite applies the same address test before it writes one.
 */
#include "Sdp/SdpXIpAddressRulesAttributeValueCodec.h"

#include "Protocol/Sdp/SdpXIpAddressRulesAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// An address with ";" inside would read back as two. The form of the address itself is not
// examined.
bool IsAddress(std::string_view text) {
    return SdpParseUtilities::IsToken(text) && text.find(';') == std::string_view::npos;
}

}  // namespace

bool SdpXIpAddressRulesAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                    std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view command = value;
    std::string_view addresses;
    const bool hasAddresses = SdpParseUtilities::TrySplit(value, ' ', &command, &addresses);
    SdpXIpAddressRulesAttributeValueContent content;
    if (!SdpParseUtilities::IsToken(command)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the command of x-ip-address-rules [" << value << "]";
        return false;
    }
    // Runs at least once when a blank follows the command, so an empty address there is put to the
    // test as well.
    while (hasAddresses) {
        const std::string_view address = SdpParseUtilities::NextField(&addresses, ';');
        if (!IsAddress(address)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to read the addresses of x-ip-address-rules [" << value << "]";
            return false;
        }
        content.Addresses.emplace_back(address);
        // Kept in step with Addresses, the list that TryWrite and Print go by.
        content.AddressSet.emplace(address);
        if (addresses.empty()) {
            break;
        }
    }
    // The loop ends as soon as nothing is left, so "allow a;" leaves it just as "allow a" does;
    // the last character tells them apart. The value cannot be empty here, since it holds the
    // blank.
    if (hasAddresses && value.back() == ';') {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the addresses of x-ip-address-rules [" << value << "]";
        return false;
    }
    // The command keeps its own spelling: "ALLOW" is recognized as kAllow and still written as
    // "ALLOW".
    content.Command = std::string(command);
    content.CommandType = SdpParseUtilities::EqualsIgnoreCase(command, "allow")
                              ? SdpXIpAddressRulesAttributeValueContent::kAllow
                              : SdpXIpAddressRulesAttributeValueContent::kUnknownCommand;
    *result = MakeSdpValue<SdpXIpAddressRulesAttributeValue>(std::move(content));
    return true;
}

bool SdpXIpAddressRulesAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* rules = dynamic_cast<const SdpXIpAddressRulesAttributeValue*>(&value);
    if (rules == nullptr || !SdpParseUtilities::IsToken(rules->GetContent().Command)) {
        return false;
    }
    text->append(rules->GetContent().Command);
    char separator = ' ';
    for (const auto& address : rules->GetContent().Addresses) {
        if (!IsAddress(address)) {
            // The command and earlier addresses stay in text on this path, so the caller has to
            // cut them off.
            return false;
        }
        text->push_back(separator);
        separator = ';';
        text->append(address);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
