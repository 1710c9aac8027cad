#pragma once

#include "Common/Observable/ISubject.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <set>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Admits every payload of the pacing queue and publishes the media time queued: the largest minus
// the smallest time stamp of the payloads not yet taken, 0 without any. Called by the queue under its
// own lock only, so it needs none.
class RateRegulatorBufferSizeManager final
    : public pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager {
public:
    using Subject = observable::ISubject<std::chrono::microseconds, std::exception>;

    explicit RateRegulatorBufferSizeManager(const std::shared_ptr<Subject>& subject) : subject_(subject) {}

    bool CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage& message,
                          std::ostream* reason) override;
    void OnMessagesRemovedFromBuffer(
        const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>& removed) override;
    void Print(std::ostream* stream) const override { *stream << "RateRegulatorBufferSizeManager[]"; }

    const std::shared_ptr<Subject>& GetSubject() const { return subject_; }

private:
    std::chrono::microseconds GetTimeDifference() const;

    const std::shared_ptr<Subject> subject_;
    // Sorted, so that minimum and maximum are at the ends; duplicates count.
    std::multiset<int64_t> timeStamps_;
    // Oldest first, pointing into timeStamps_; end() for a control payload.
    std::deque<std::multiset<int64_t>::iterator> entries_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
