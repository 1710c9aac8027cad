#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace display {
class Layer;
}  // namespace display
}  // namespace platform

namespace video {
namespace apple {

// Calls back on every change of one layer's bounds, on the thread that changed them, until stopped.
// The owner stops it once before releasing it.
class CaLayerBoundsChangeListener {
public:
    // Throws TavrinException for a null layer or an empty callback.
    CaLayerBoundsChangeListener(std::shared_ptr<platform::display::Layer> caLayerToObserve,
                                const std::function<void()>& onBoundsChanged);
    CaLayerBoundsChangeListener(const CaLayerBoundsChangeListener&) = delete;
    CaLayerBoundsChangeListener& operator=(const CaLayerBoundsChangeListener&) = delete;

    void StopListeningForBoundsChanges();

private:
    const std::shared_ptr<platform::display::Layer> caLayerToObserve_;
    const std::function<void()> onBoundsChanged_;
    size_t observation_ = 0;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
