#pragma once

namespace tavrin {
namespace facade {

// What a renderer reports of itself; the lag in seconds.
struct TavrinRendererStatistics {
    double lag = 0;
};

}  // namespace facade
}  // namespace tavrin
