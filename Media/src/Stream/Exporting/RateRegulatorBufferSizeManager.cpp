#include "Stream/Exporting/RateRegulatorBufferSizeManager.h"

#include "Pipeline/Payload.h"
#include "Pipeline/PayloadWithSinkFactory.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

bool RateRegulatorBufferSizeManager::CanBufferMessage(
    const pipeline::threading::ProducerConsumerThreadFilterMessage& message, std::ostream* /*reason*/) {
    entries_.push_back(timeStamps_.insert(message.payloadWithSink->first->GetTimeStamp().count()));
    subject_->OnNext(GetTimeDifference());
    return true;
}

void RateRegulatorBufferSizeManager::OnMessagesRemovedFromBuffer(
    const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>& removed) {
    for (size_t index = 0; index < removed.size() && !entries_.empty(); ++index) {
        timeStamps_.erase(entries_.front());
        entries_.pop_front();
    }
    subject_->OnNext(GetTimeDifference());
}

std::chrono::microseconds RateRegulatorBufferSizeManager::GetTimeDifference() const {
    if (timeStamps_.empty()) {
        return std::chrono::microseconds(0);
    }
    return std::chrono::microseconds(*timeStamps_.rbegin() - *timeStamps_.begin());
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
