#pragma once

#include "Common/Disposable/IDisposable.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// One pending Express operation: holds the subscription of its running attempt. Destroying the job, or
// clearing it, disposes what it holds. Any thread may use it.
class Job {
public:
    explicit Job(uint64_t id) : id_(id) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job();

    uint64_t GetId() const { return id_; }

    // Holds only this disposable from now on; what it held before is disposed, outside the job's lock.
    void SetDisposable(std::unique_ptr<disposable::IDisposable> disposable);
    // Numbers a new attempt of the operation; the earlier ones are superseded.
    uint64_t BeginAttempt();
    // Holds the attempt's subscription unless a later attempt began meanwhile (a retry made during the
    // attempt's own subscribe call), in which case the subscription is disposed at once.
    void SetAttemptDisposable(uint64_t attempt, std::unique_ptr<disposable::IDisposable> disposable);
    // Disposes everything it holds.
    void Clear();

private:
    static void DisposeAll(std::vector<std::unique_ptr<disposable::IDisposable>>* disposables);

    const uint64_t id_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables_;
    uint64_t attempt_ = 0;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
