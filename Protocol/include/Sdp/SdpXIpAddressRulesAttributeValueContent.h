#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an x-ip-address-rules line: a command ("allow") and the addresses it covers.
struct SdpXIpAddressRulesAttributeValueContent {
    static constexpr uint8_t kAllow = 0;
    static constexpr uint8_t kUnknownCommand = 255;

    std::string Command;
    // kAllow for "allow" in any case, kUnknownCommand otherwise.
    uint8_t CommandType = kUnknownCommand;
    // The distinct addresses, sorted.
    std::set<std::string> AddressSet;
    // The addresses as written, repeats kept.
    std::vector<std::string> Addresses;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
