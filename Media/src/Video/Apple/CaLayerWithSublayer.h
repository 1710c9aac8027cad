#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace media {
namespace platform {
namespace display {
class Layer;
}  // namespace display
}  // namespace platform

namespace video {
class NativeRenderLayerReference;

namespace apple {

// Puts a device's own layer into the application's layer as its sublayer, on the main queue, and
// keeps the sublayer's frame equal to the application layer's bounds; after each bounds change with a
// sublayer attached the callback runs, on the thread that changed the bounds. The application's layer
// is the one the reference retains; the host holds it too, so it stays alive while the host lives,
// whichever of the two goes first.
class CaLayerWithSublayer : public std::enable_shared_from_this<CaLayerWithSublayer> {
public:
    // Throws TavrinException for an empty reference or callback.
    static std::shared_ptr<CaLayerWithSublayer> Create(const std::shared_ptr<NativeRenderLayerReference>& reference);
    static std::shared_ptr<CaLayerWithSublayer> Create(const std::shared_ptr<NativeRenderLayerReference>& reference,
                                                       const std::function<void()>& onBoundsChanged);
    // Ends the observation; the sublayer stays in the application's layer.
    ~CaLayerWithSublayer();
    CaLayerWithSublayer(const CaLayerWithSublayer&) = delete;
    CaLayerWithSublayer& operator=(const CaLayerWithSublayer&) = delete;

    // Queues the attachment on the main queue, also from the main thread, and returns at once: the
    // new sublayer replaces the current one in place, or goes on top when the current one has left.
    void AttachSublayer(const std::shared_ptr<platform::display::Layer>& sublayer);

    const std::shared_ptr<platform::display::Layer>& GetCaLayer() const { return caLayer_; }
    std::shared_ptr<platform::display::Layer> GetCurrentSublayer() const;

private:
    CaLayerWithSublayer(std::shared_ptr<platform::display::Layer> caLayer, std::function<void()> onBoundsChanged)
        : caLayer_(std::move(caLayer)), onBoundsChanged_(std::move(onBoundsChanged)) {}

    void OnBoundsChanged();

    const std::shared_ptr<platform::display::Layer> caLayer_;
    const std::function<void()> onBoundsChanged_;
    mutable std::mutex mutex_;
    std::shared_ptr<platform::display::Layer> currentSublayer_;
    size_t observation_ = 0;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
