#pragma once

#include <cstdint>

namespace tavrin {
namespace environment {
namespace apple {

// The device family of a hardware model identifier such as iPhone12,1.
enum class DeviceType : uint32_t {
    Unknown = 0,
    IPhone = 1,
    IPad = 2,
    IPod = 3,
    Watch = 4,
    I386 = 5,
    X86_64 = 6,
};

}  // namespace apple
}  // namespace environment
}  // namespace tavrin
