#include "Common/Network/NetworkConnectionType.h"

namespace tavrin {
namespace network {

std::ostream& operator<<(std::ostream& stream, const NetworkConnectionType& type) {
    switch (type) {
        case NetworkConnectionType::Unknown:
            return stream << "Unknown";
        case NetworkConnectionType::NotConnected:
            return stream << "NotConnected";
        case NetworkConnectionType::Cellular_Unknown:
            return stream << "Cellular_Unknown";
        case NetworkConnectionType::Cellular_2G:
            return stream << "Cellular_2G";
        case NetworkConnectionType::Cellular_3G:
            return stream << "Cellular_3G";
        case NetworkConnectionType::Cellular_4G:
            return stream << "Cellular_4G";
        case NetworkConnectionType::WiFi:
            return stream << "WiFi";
        case NetworkConnectionType::Wired:
            return stream << "Wired";
        case NetworkConnectionType::Cellular_5G:
            return stream << "Cellular_5G";
    }
    return stream << "[Unknown tavrin::network::NetworkConnectionType=" << static_cast<uint32_t>(type) << "]";
}

}  // namespace network
}  // namespace tavrin
