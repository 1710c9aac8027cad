#include "Api/Express/JobQueue.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

constexpr uint32_t JobQueue::kBucketCount;

std::shared_ptr<Job> JobQueue::CreateJob() {
    auto job = std::make_shared<Job>(nextId_.fetch_add(1));
    if (jobs_.Insert(job->GetId(), job)) {
        count_.fetch_add(1);
    }
    return job;
}

void JobQueue::Remove(uint64_t id) {
    std::shared_ptr<Job> removed;
    const bool found = jobs_.RemoveMappingIf(id, [&removed](std::shared_ptr<Job>* job) {
        removed = *job;
        return true;
    });
    if (!found) {
        return;
    }
    count_.fetch_sub(1);
    removed->Clear();
}

std::shared_ptr<Job> JobQueue::Find(uint64_t id) const {
    std::shared_ptr<Job> job;
    return jobs_.TryValueFor(id, &job) ? job : nullptr;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
