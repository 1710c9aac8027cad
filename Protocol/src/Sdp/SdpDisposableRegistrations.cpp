#include "Protocol/Sdp/SdpDisposableRegistrations.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpDisposableRegistrations::Add(std::unique_ptr<disposable::IDisposable> registration) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!list_) {
        list_ = std::make_unique<disposable::DisposableList>();
    }
    list_->AddDisposable(std::move(registration));
}

std::unique_ptr<disposable::IDisposable> SdpDisposableRegistrations::Take() {
    std::unique_ptr<disposable::DisposableList> taken;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        taken = std::move(list_);
    }
    if (!taken) {
        taken = std::make_unique<disposable::DisposableList>();
    }
    return taken;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
