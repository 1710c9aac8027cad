#include "Api/Express/Job.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

Job::~Job() {
    DisposeAll(&disposables_);
}

void Job::SetDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    std::vector<std::unique_ptr<disposable::IDisposable>> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previous.swap(disposables_);
        if (disposable) {
            disposables_.push_back(std::move(disposable));
        }
    }
    DisposeAll(&previous);
}

uint64_t Job::BeginAttempt() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++attempt_;
}

void Job::SetAttemptDisposable(uint64_t attempt, std::unique_ptr<disposable::IDisposable> disposable) {
    std::vector<std::unique_ptr<disposable::IDisposable>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (attempt == attempt_) {
            dropped.swap(disposables_);
        }
        if (disposable) {
            (attempt == attempt_ ? disposables_ : dropped).push_back(std::move(disposable));
        }
    }
    DisposeAll(&dropped);
}

void Job::Clear() {
    SetDisposable(nullptr);
}

void Job::DisposeAll(std::vector<std::unique_ptr<disposable::IDisposable>>* disposables) {
    for (auto& disposable : *disposables) {
        disposable->Dispose();
    }
    disposables->clear();
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
