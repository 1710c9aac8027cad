#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposable.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace sdp {

// The registrations a description or a section holds, ended when it goes. The list is made with the
// first registration: most descriptions never hold one.
class SdpDisposableRegistrations {
public:
    SdpDisposableRegistrations() = default;
    SdpDisposableRegistrations(const SdpDisposableRegistrations&) = delete;
    SdpDisposableRegistrations& operator=(const SdpDisposableRegistrations&) = delete;

    void Add(std::unique_ptr<disposable::IDisposable> registration);
    // The registrations held so far, as one list (empty when there were none); later ones start a
    // new list.
    std::unique_ptr<disposable::IDisposable> Take();

private:
    std::mutex mutex_;
    std::unique_ptr<disposable::DisposableList> list_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
