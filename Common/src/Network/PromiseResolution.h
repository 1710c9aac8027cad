#pragma once

#include "Common/Threading/IPromise.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace network {

// Resolves a promise when run, and also when the dispatcher drops the work unrun (a stopped or
// destroyed loop), so that nobody waits for a destruction that has already happened.
class PromiseResolution {
public:
    explicit PromiseResolution(std::shared_ptr<threading::IPromise<void>> promise) : promise_(std::move(promise)) {}
    PromiseResolution(const PromiseResolution&) = delete;
    PromiseResolution& operator=(const PromiseResolution&) = delete;
    ~PromiseResolution() { Resolve(); }

    void Resolve() {
        if (auto promise = std::move(promise_)) {
            promise->Resolve();
        }
    }

private:
    std::shared_ptr<threading::IPromise<void>> promise_;
};

}  // namespace network
}  // namespace tavrin
