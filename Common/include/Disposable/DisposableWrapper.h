#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IWrappableInDisposable.h"

#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace disposable {

// Keeps an object alive for as long as the registration lasts; disposing only lets go of it, and
// whatever the object does at its end happens when its last owner lets go.
template <template <typename> class PointerType = std::shared_ptr>
class DisposableWrapper : public IDisposable {
public:
    explicit DisposableWrapper(PointerType<IWrappableInDisposable> kept) : kept_(std::move(kept)) {}

    std::unique_ptr<IDisposable> Clone() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::make_unique<DisposableWrapper>(kept_);
    }

    void Dispose() override {
        PointerType<IWrappableInDisposable> released;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released = std::move(kept_);
        }
    }

private:
    mutable std::mutex mutex_;
    PointerType<IWrappableInDisposable> kept_;
};

}  // namespace disposable
}  // namespace tavrin
