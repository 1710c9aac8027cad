#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace network {

enum class NetworkConnectionType : uint32_t {
    Unknown = 0,
    NotConnected = 1,
    Cellular_Unknown = 2,
    Cellular_2G = 3,
    Cellular_3G = 4,
    Cellular_4G = 5,
    WiFi = 6,
    Wired = 7,
    Cellular_5G = 8,
};

std::ostream& operator<<(std::ostream& stream, const NetworkConnectionType& type);

}  // namespace network
}  // namespace tavrin
