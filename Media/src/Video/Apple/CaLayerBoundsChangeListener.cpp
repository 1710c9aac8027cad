/*
 * Registers a callback as a bounds observer of one layer on construction, and removes it again
 * through the number the layer returned.
 */
#include "Video/Apple/CaLayerBoundsChangeListener.h"

#include "Platform/Display/Layer.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {
namespace apple {

CaLayerBoundsChangeListener::CaLayerBoundsChangeListener(std::shared_ptr<platform::display::Layer> caLayerToObserve,
                                                         const std::function<void()>& onBoundsChanged)
    : caLayerToObserve_(std::move(caLayerToObserve)), onBoundsChanged_(onBoundsChanged) {
    // Both checks look at the members, as the layer parameter has been moved from, and both come
    // before the registration, so a throwing constructor leaves no observer behind.
    TAVRIN_CHECK(caLayerToObserve_ != nullptr, "caLayerToObserve cannot be null");
    TAVRIN_CHECK(static_cast<bool>(onBoundsChanged_), "onBoundsChanged callback cannot be null");
    observation_ = caLayerToObserve_->AddBoundsObserver(onBoundsChanged_);
}

void CaLayerBoundsChangeListener::StopListeningForBoundsChanges() {
    caLayerToObserve_->RemoveBoundsObserver(observation_);
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
