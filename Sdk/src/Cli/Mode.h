#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace tavrin {
namespace sdk {
namespace cli {

// What one run of the SDK's own program does.
enum class Mode : uint64_t {
    PublishAndSubscribe = 0,
    Publish = 1,
    Subscribe = 2,
    GetUserMedia = 3,
    ListDevices = 4,
    Ping = 5,
};

// Every value, in numeric order.
const std::vector<Mode>& AllModes();

std::ostream& operator<<(std::ostream& stream, const Mode& mode);
// One word, one of the names in any letter case; the fail bit otherwise.
std::istream& operator>>(std::istream& stream, Mode& mode);

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
