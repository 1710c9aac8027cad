/*
 * Hosts a sublayer in the application's layer and resizes it along with that layer. Create
 * registers a bounds observer, and AttachSublayer swaps sublayers on the main queue. The mutex
 * guards just the currentSublayer_ pointer, which is copied out before use, so no layer call runs
 * under the lock.
 */
#include "Video/Apple/CaLayerWithSublayer.h"

#include "Platform/Display/Layer.h"

#include "Common/System/Checks.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "Media/Video/NativeRenderLayerReference.h"

namespace tavrin {
namespace media {
namespace video {
namespace apple {

using platform::display::Layer;

std::shared_ptr<CaLayerWithSublayer> CaLayerWithSublayer::Create(
    const std::shared_ptr<NativeRenderLayerReference>& reference) {
    // A do-nothing callback is passed because an empty one would fail the check in the other
    // overload.
    return Create(reference, [] {});
}

std::shared_ptr<CaLayerWithSublayer> CaLayerWithSublayer::Create(
    const std::shared_ptr<NativeRenderLayerReference>& reference, const std::function<void()>& onBoundsChanged) {
    // A reference whose pointer names no live layer holds none.
    TAVRIN_CHECK(reference != nullptr && reference->GetRetainedLayer() != nullptr,
                 "Native render layer reference cannot be null");
    TAVRIN_CHECK(static_cast<bool>(onBoundsChanged), "OnBoundChanged callback cannot be null");
    std::shared_ptr<CaLayerWithSublayer> host(new CaLayerWithSublayer(reference->GetRetainedLayer(), onBoundsChanged));
    // The observation does not keep the host alive.
    const std::weak_ptr<CaLayerWithSublayer> weakHost = host;
    // Registered after construction, since the weak pointer needs a host that a shared pointer
    // already owns.
    host->observation_ = host->caLayer_->AddBoundsObserver([weakHost] {
        if (const auto alive = weakHost.lock()) {
            alive->OnBoundsChanged();
        }
    });
    return host;
}

CaLayerWithSublayer::~CaLayerWithSublayer() {
    caLayer_->RemoveBoundsObserver(observation_);
}

void CaLayerWithSublayer::AttachSublayer(const std::shared_ptr<Layer>& sublayer) {
    // Keeps the host alive until the queued work has run.
    auto self = shared_from_this();
    threading::apple::MainQueue::Instance().Submit([self, sublayer] {
        const auto current = self->GetCurrentSublayer();
        // The current sublayer may have been removed or moved to another layer; replacing it works
        // only while it is still a child here.
        if (current && current->GetSuperlayer() == self->caLayer_) {
            self->caLayer_->ReplaceSublayer(current, sublayer);
        } else {
            self->caLayer_->AddSublayer(sublayer);
        }
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->currentSublayer_ = sublayer;
        }
        // Bounds changes before the attachment found no sublayer to resize, so the frame is
        // brought up to date here.
        sublayer->SetFrame(self->caLayer_->GetBounds());
    });
}

std::shared_ptr<Layer> CaLayerWithSublayer::GetCurrentSublayer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentSublayer_;
}

void CaLayerWithSublayer::OnBoundsChanged() {
    const auto sublayer = GetCurrentSublayer();
    if (!sublayer) {
        return;
    }
    // The frame is set first, so the callback already sees the sublayer at its new size.
    sublayer->SetFrame(caLayer_->GetBounds());
    onBoundsChanged_();
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
