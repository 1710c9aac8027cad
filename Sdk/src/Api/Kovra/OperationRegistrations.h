#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposable.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The registrations of one operation, ended once its caller is answered. The answer may come before the call
// that registered returns: a registration added after the end is ended at once, so none outlives the
// operation holding what it captured (the SDK context among them).
class OperationRegistrations {
public:
    void Add(std::unique_ptr<disposable::IDisposable> registration) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!ended_) {
                list_.AddDisposable(std::move(registration));
                return;
            }
        }
        if (registration) {
            registration->Dispose();
        }
    }

    void End() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        list_.Dispose();
    }

private:
    std::mutex mutex_;
    bool ended_ = false;
    disposable::DisposableList list_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
