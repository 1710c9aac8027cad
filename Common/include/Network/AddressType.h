#pragma once

namespace tavrin {
namespace network {

// What a walk over the interface addresses collects.
enum class AddressType {
    kIp = 0,
    kMac = 1,
};

}  // namespace network
}  // namespace tavrin
