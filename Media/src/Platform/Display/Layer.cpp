/*
 * Keeps a tree of layers whose geometry can be watched, plus a process-wide table of the layers
 * now alive. Each layer guards its own state with its own mutex, and tree changes lock parent and
 * child one after the other, never together, so no lock order between layers is needed. A change
 * of bounds is stored first and announced after the mutex is released. Construction and
 * destruction keep the table current, and Retain relies on it to turn a bare address into an
 * owning pointer.
 */
#include "Platform/Display/Layer.h"

#include <algorithm>
#include <unordered_map>

namespace tavrin {
namespace media {
namespace platform {
namespace display {

namespace {

// Every live layer by its address, so that an untyped pointer is only followed when it names one.
struct LayerLiveRegistry {
    // Guards the map and, while held, keeps a layer found in it from finishing its destruction.
    std::mutex mutex;
    std::unordered_map<const void*, Layer*> layers;
};

// Never destroyed: layers may be released by the process's exit handlers.
LayerLiveRegistry& LayerLiveLayers() {
    static auto* const registry = new LayerLiveRegistry();
    return *registry;
}

}  // namespace

Layer::Layer() {
    auto& registry = LayerLiveLayers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The key is the address of the Layer part itself, so a pointer given to Retain must have been
    // converted from a Layer pointer.
    registry.layers[static_cast<const void*>(this)] = this;
}

// Waits here while Retain holds the registry, so an entry being looked at stays valid.
Layer::~Layer() {
    auto& registry = LayerLiveLayers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.layers.erase(static_cast<const void*>(this));
}

std::shared_ptr<Layer> Layer::Retain(const void* layer) {
    if (layer == nullptr) {
        return nullptr;
    }
    auto& registry = LayerLiveLayers();
    // Held until the strong reference has been taken. Released after the lookup, it would let the
    // layer be freed before weak_from_this is called on it.
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.layers.find(layer);
    if (found == registry.layers.end()) {
        return nullptr;
    }
    // Empty for a layer no shared pointer owns, or one whose last owner is destroying it.
    return found->second->weak_from_this().lock();
}

Rect Layer::GetBounds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bounds_;
}

void Layer::SetBounds(const Rect& bounds) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bounds_ = bounds;
    }
    // Called without the mutex, as observers may read the bounds and the mutex is not recursive.
    // They are told even when the new value equals the old.
    NotifyBoundsObservers();
}

Rect Layer::GetFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frame_;
}

void Layer::SetFrame(const Rect& frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frame_ = frame;
        // Just the size is carried over; the bounds keep their own origin. A frame at (10, 20) of
        // 300 by 200 leaves the bounds' x and y alone and makes them 300 by 200. SetBounds does
        // not change the frame in return.
        bounds_.width = frame.width;
        bounds_.height = frame.height;
    }
    NotifyBoundsObservers();
}

double Layer::GetContentsScale() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return contentsScale_;
}

void Layer::SetContentsScale(double scale) {
    std::lock_guard<std::mutex> lock(mutex_);
    contentsScale_ = scale;
}

void Layer::RemoveAllAnimations() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++removeAllAnimationsCount_;
}

size_t Layer::GetRemoveAllAnimationsCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return removeAllAnimationsCount_;
}

std::vector<std::shared_ptr<Layer>> Layer::GetSublayers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sublayers_;
}

std::shared_ptr<Layer> Layer::GetSuperlayer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null for a layer without a parent and for one whose parent has already been destroyed.
    return superlayer_.lock();
}

void Layer::AddSublayer(const std::shared_ptr<Layer>& sublayer) {
    // Detaching first keeps a layer from being listed under two parents. Adding a layer that is
    // already a child here moves it to the end of the list.
    sublayer->RemoveFromSuperlayer();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sublayers_.push_back(sublayer);
    }
    std::lock_guard<std::mutex> lock(sublayer->mutex_);
    // The link upwards is weak, so parent and child do not keep each other alive. It is empty if
    // no shared pointer owns this layer.
    sublayer->superlayer_ = weak_from_this();
}

void Layer::ReplaceSublayer(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto place = std::find(sublayers_.begin(), sublayers_.end(), old);
        if (place == sublayers_.end()) {
            // Leaves before either layer's parent link is touched.
            return;
        }
        *place = replacement;
    }
    {
        // The old layer is cleared before the new one is set, so replacing a layer by itself still
        // leaves it with its parent.
        std::lock_guard<std::mutex> lock(old->mutex_);
        old->superlayer_.reset();
    }
    std::lock_guard<std::mutex> lock(replacement->mutex_);
    replacement->superlayer_ = weak_from_this();
}

void Layer::RemoveFromSuperlayer() {
    std::shared_ptr<Layer> superlayer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The strong reference keeps the parent, and the mutex locked below, alive until this
        // method ends.
        superlayer = superlayer_.lock();
        superlayer_.reset();
    }
    if (!superlayer) {
        return;
    }
    std::lock_guard<std::mutex> lock(superlayer->mutex_);
    auto& siblings = superlayer->sublayers_;
    // shared_from_this throws unless a shared pointer owns this layer. A layer without a parent
    // has returned by now and does not need one.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), shared_from_this()), siblings.end());
}

size_t Layer::AddBoundsObserver(BoundsObserver observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tokens count up from 1 and are not reused after a removal, so a stale token does not remove
    // a later observer.
    const size_t token = nextToken_++;
    observers_.emplace_back(token, std::make_shared<BoundsObserver>(std::move(observer)));
    return token;
}

void Layer::RemoveBoundsObserver(size_t token) {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [token](const auto& entry) { return entry.first == token; }),
                     observers_.end());
}

size_t Layer::GetBoundsObserverCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_.size();
}

void Layer::NotifyBoundsObservers() {
    // Shared copies let an observer remove itself or others during the calls: its function stays
    // alive until this list is gone. One removed meanwhile is still called this time.
    std::vector<std::shared_ptr<BoundsObserver>> observers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : observers_) {
            observers.push_back(entry.second);
        }
    }
    for (const auto& observer : observers) {
        (*observer)();
    }
}

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
