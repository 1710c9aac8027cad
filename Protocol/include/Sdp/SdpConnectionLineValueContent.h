#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// What a c= line is made of.
struct SdpConnectionLineValueContent {
    std::string NetworkType;
    std::string AddressType;
    std::string ConnectionAddress;
    boost::optional<uint32_t> TimeToLive;
    boost::optional<uint32_t> NumberOfAddresses;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
