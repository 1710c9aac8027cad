#pragma once

#include <chrono>
#include <ostream>

namespace tavrin {
namespace kovra {

// What a renderer reports of itself.
struct RendererStatistics {
    std::chrono::milliseconds lag{0};
};

inline std::ostream& operator<<(std::ostream& stream, const RendererStatistics& statistics) {
    return stream << "RendererStatistics[lag=" << statistics.lag.count() << "ms]";
}

}  // namespace kovra
}  // namespace tavrin
