#pragma once

#include "Api/Express/Job.h"

#include "Common/Container/ThreadsafeLookupTable.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The pending operations of an Express object, by id. Safe to use from any thread; a job's subscription is
// disposed outside the table's locks, so a disposal that waits for an event in flight never blocks another
// thread's removal.
class JobQueue {
public:
    static constexpr uint32_t kBucketCount = 19;

    JobQueue() : jobs_(kBucketCount) {}
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // A new job under the next id (from 0).
    std::shared_ptr<Job> CreateJob();
    // Disposes what the job holds and forgets it; an unknown id changes nothing.
    void Remove(uint64_t id);
    std::shared_ptr<Job> Find(uint64_t id) const;
    size_t GetCount() const { return count_.load(); }

private:
    std::atomic<uint64_t> nextId_{0};
    container::ThreadsafeLookupTable<uint64_t, std::shared_ptr<Job>> jobs_;
    std::atomic<size_t> count_{0};
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
