#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace tavrin {
namespace sdk {
namespace cli {

// When a publisher of the SDK's own program publishes.
enum class PublisherMode : uint64_t {
    Normal = 0,
    OnlyWhenViewersOnline = 1,
    OnlyWhenViewersOnlineWithoutStoppingDevice = 2,
};

// Every value, in numeric order.
const std::vector<PublisherMode>& AllPublisherModes();

std::ostream& operator<<(std::ostream& stream, const PublisherMode& mode);
// One word, one of the names in any letter case; the fail bit otherwise.
std::istream& operator>>(std::istream& stream, PublisherMode& mode);

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
