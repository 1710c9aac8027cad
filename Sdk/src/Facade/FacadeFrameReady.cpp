/*
 * Adapts a function that takes a shared wrapper into a callback that takes a frame by reference.
 * The returned closure owns a copy of the function and a share of the wrapper; each call sets the
 * frame, arms the reset guard and then runs the function.
 */
#include "Facade/FacadeFrameReady.h"

namespace tavrin {
namespace facade {

namespace {

// Points the wrapper at no frame when the function returns or throws.
class FacadeFrameReadyReset {
public:
    explicit FacadeFrameReadyReset(TavrinFrameNotificationWrapper& wrapper) : wrapper_(wrapper) {}
    FacadeFrameReadyReset(const FacadeFrameReadyReset&) = delete;
    FacadeFrameReadyReset& operator=(const FacadeFrameReadyReset&) = delete;
    ~FacadeFrameReadyReset() { wrapper_.setFrameNotification(nullptr); }

private:
    TavrinFrameNotificationWrapper& wrapper_;
};

}  // namespace

std::function<void(const tavrin::kovra::FrameNotification&)> FacadeFrameReady::Over(const Callback& callback) {
    if (!callback) {
        return nullptr;
    }
    auto wrapper = std::make_shared<TavrinFrameNotificationWrapper>();
    return [callback, wrapper](const tavrin::kovra::FrameNotification& notification) {
        wrapper->setFrameNotification(&notification);
        // A wrapper the application keeps after its function returns therefore holds no pointer to
        // a frame that may be gone.
        const FacadeFrameReadyReset reset(*wrapper);
        callback(wrapper);
    };
}

}  // namespace facade
}  // namespace tavrin
