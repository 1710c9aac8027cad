/*
 * Converts a connection line between its text and SdpConnectionLineValue. TryRead cuts the text
 * into views, checks them, and copies them into the content only once the whole line has proved
 * valid. TryWrite refuses content whose text would read back differently, so the two must change
 * together. What a number after the address means depends on the address type, and both directions
 * follow that rule.
 */
#include "Sdp/SdpConnectionLineValueCodec.h"

#include "Protocol/Sdp/SdpConnectionLineValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr std::string_view kIp4 = "IP4";

// A '/' starts the counts after the address, so an address that held one would be cut short when
// read back.
bool IsAddress(std::string_view text) {
    return SdpParseUtilities::IsToken(text) && text.find('/') == std::string_view::npos;
}

}  // namespace

bool SdpConnectionLineValueCodec::TryRead(SdpLineValueType /*type*/, std::string_view value,
                                          std::shared_ptr<ISdpLineValue>* result) const {
    std::string_view rest = value;
    const std::string_view networkType = SdpParseUtilities::NextField(&rest, ' ');
    const std::string_view addressType = SdpParseUtilities::NextField(&rest, ' ');
    const std::string_view addressAndCounts = rest;
    std::string_view counts = addressAndCounts;
    const std::string_view address = SdpParseUtilities::NextField(&counts, '/');
    SdpConnectionLineValueContent content;
    bool valid =
        SdpParseUtilities::IsToken(networkType) && SdpParseUtilities::IsToken(addressType) && IsAddress(address);
    if (valid && address.size() < addressAndCounts.size()) {
        const std::string_view first = SdpParseUtilities::NextField(&counts, '/');
        const bool hasSecond = address.size() + 1 + first.size() < addressAndCounts.size();
        uint32_t firstNumber = 0;
        uint32_t secondNumber = 0;
        valid = SdpParseUtilities::TryParseUnsigned(first, &firstNumber);
        // After an IP4 address the first number is the time to live and the second the number of
        // addresses. Any other type has no time to live, so its single number is the number of
        // addresses and a second one is an error.
        if (addressType == kIp4) {
            content.TimeToLive = firstNumber;
            if (hasSecond) {
                valid = valid && SdpParseUtilities::TryParseUnsigned(counts, &secondNumber) && secondNumber > 0;
                content.NumberOfAddresses = secondNumber;
            }
        } else {
            valid = valid && !hasSecond && firstNumber > 0;
            content.NumberOfAddresses = firstNumber;
        }
    }
    if (!valid) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read connection [" << value << "]";
        return false;
    }
    // One address is the default, so "/1" is stored as no number and compares and prints like a
    // line without it.
    if (content.NumberOfAddresses == 1u) {
        content.NumberOfAddresses = boost::none;
    }
    content.NetworkType.assign(networkType.data(), networkType.size());
    content.AddressType.assign(addressType.data(), addressType.size());
    content.ConnectionAddress.assign(address.data(), address.size());
    *result = MakeSdpValue<SdpConnectionLineValue>(std::move(content));
    return true;
}

bool SdpConnectionLineValueCodec::TryWrite(const ISdpLineValue& value, std::string* text) const {
    const auto* connection = dynamic_cast<const SdpConnectionLineValue*>(&value);
    if (connection == nullptr) {
        return false;
    }
    const auto& content = connection->GetContent();
    const bool ip4 = content.AddressType == kIp4;
    const uint32_t count = content.NumberOfAddresses.value_or(1);
    // A lone number after an IP4 address reads back as a time to live, so several addresses need
    // one in front of them. Other address types have no place for a time to live.
    if (!SdpParseUtilities::IsToken(content.NetworkType) || !SdpParseUtilities::IsToken(content.AddressType) ||
        !IsAddress(content.ConnectionAddress) || count == 0 || (content.TimeToLive && !ip4) ||
        (ip4 && count > 1 && !content.TimeToLive)) {
        return false;
    }
    text->append(content.NetworkType);
    text->push_back(' ');
    text->append(content.AddressType);
    text->push_back(' ');
    text->append(content.ConnectionAddress);
    if (content.TimeToLive) {
        text->push_back('/');
        SdpParseUtilities::AppendUnsigned(*content.TimeToLive, text);
    }
    if (count > 1) {
        text->push_back('/');
        SdpParseUtilities::AppendUnsigned(count, text);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
