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
