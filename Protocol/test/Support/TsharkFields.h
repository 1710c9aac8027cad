#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// What tshark printed for each packet: one line per packet, "|" between the fields asked for and ","
// between occurrences of one field.
struct TsharkFieldsResult {
    int exitCode = 0;
    std::string errors;
    std::vector<std::string> lines;
};

// Writes the datagrams into a scratch capture, each from and to `port`, and has tshark print the
// fields. `decodeAs` holds "-d" rules such as "udp.port==5004,rtp".
TsharkFieldsResult DissectFields(const std::vector<std::vector<uint8_t>>& datagrams, uint16_t port,
                                 const std::vector<std::string>& decodeAs, const std::vector<std::string>& fields);

// One line's fields.
std::vector<std::string> SplitFields(const std::string& line);

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
