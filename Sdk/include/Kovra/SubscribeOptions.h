#pragma once

#include <ostream>
#include <string>

namespace tavrin {
namespace kovra {

// How a stream is subscribed to.
struct SubscribeOptions {
    std::string OriginStreamId;
};

inline std::ostream& operator<<(std::ostream& stream, const SubscribeOptions& options) {
    return stream << "SubscribeOptions[OriginStreamId=" << options.OriginStreamId << "]";
}

}  // namespace kovra
}  // namespace tavrin
