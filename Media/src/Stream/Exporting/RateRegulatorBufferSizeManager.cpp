/*
 * Tracks the time stamps of queued payloads and publishes the span they cover. Each admitted
 * message adds one entry and each removed message takes one off the front, so the two calls must
 * match in number and order.
 */
#include "Stream/Exporting/RateRegulatorBufferSizeManager.h"

#include "Pipeline/Payload.h"
#include "Pipeline/PayloadWithSinkFactory.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

bool RateRegulatorBufferSizeManager::CanBufferMessage(
    const pipeline::threading::ProducerConsumerThreadFilterMessage& message, std::ostream* /*reason*/) {
    const pipeline::Payload& payload = *message.payloadWithSink->first;
    // A control payload (an end of stream, a time base) carries no media time: it takes no part.
    if (payload.GetMediaType() == pipeline::MediaType::kControl) {
        // The placeholder keeps one entry per message, so that removal by count stays aligned.
        entries_.push_back(timeStamps_.end());
        return true;
    }
    entries_.push_back(timeStamps_.insert(payload.GetTimeStamp().count()));
    subject_->OnNext(GetTimeDifference());
    return true;
}

void RateRegulatorBufferSizeManager::OnMessagesRemovedFromBuffer(
    const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>& removed) {
    // Goes by count alone and relies on the queue removing its oldest messages first.
    for (size_t index = 0; index < removed.size() && !entries_.empty(); ++index) {
        if (entries_.front() != timeStamps_.end()) {
            // Erasing by iterator drops just this one occurrence, leaves equal time stamps in
            // place and keeps the other stored iterators valid.
            timeStamps_.erase(entries_.front());
        }
        entries_.pop_front();
    }
    subject_->OnNext(GetTimeDifference());
}

std::chrono::microseconds RateRegulatorBufferSizeManager::GetTimeDifference() const {
    if (timeStamps_.empty()) {
        return std::chrono::microseconds(0);
    }
    // Stamps 1000, 5000 and 3000 give 4000; once 1000 is taken, 2000 remains. Arrival order does
    // not matter.
    return std::chrono::microseconds(*timeStamps_.rbegin() - *timeStamps_.begin());
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
