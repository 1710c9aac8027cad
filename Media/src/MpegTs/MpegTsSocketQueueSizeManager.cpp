/*
 * Keeps a running total of the media bytes in the socket queue, adding on acceptance and
 * subtracting on removal, and refuses a message that would exceed the limit.
 */
#include "MpegTs/MpegTsSocketQueueSizeManager.h"

#include "Common/Memory/IBuffer.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadWithSinkFactory.h"

namespace tavrin {
namespace media {
namespace mpegts {

MpegTsSocketQueueSizeManager::MpegTsSocketQueueSizeManager(size_t maximalQueuedBytes)
    : maximalQueuedBytes_(maximalQueuedBytes) {}

size_t MpegTsSocketQueueSizeManager::SizeOf(const pipeline::threading::ProducerConsumerThreadFilterMessage& message) {
    // A message without payload or data counts as zero bytes, so it is accepted even when the
    // queue is full.
    if (!message.payloadWithSink || !message.payloadWithSink->first) {
        return 0;
    }
    const auto& data = message.payloadWithSink->first->GetMediaData();
    return data ? data->GetSize() : 0;
}

bool MpegTsSocketQueueSizeManager::CanBufferMessage(
    const pipeline::threading::ProducerConsumerThreadFilterMessage& message, std::ostream* reason) {
    const size_t size = SizeOf(message);
    const size_t queued = queuedBytes_.load(std::memory_order_relaxed);
    // Comparing with the remaining room avoids overflow in queued + size, and the subtraction
    // cannot wrap because the total never exceeds the limit. With a limit of 16777216 and 16777000
    // queued, 216 bytes remain: 188 fit, 1500 are refused.
    if (size <= maximalQueuedBytes_ - queued) {
        // A separate load and store is enough, as the queue's mutex keeps writers apart.
        queuedBytes_.store(queued + size, std::memory_order_relaxed);
        return true;
    }
    // The queue drops its earliest payload for each refusal, or this one when it is empty.
    const uint64_t dropped = droppedPayloads_.fetch_add(1, std::memory_order_relaxed) + 1;
    *reason << "MPEG-TS socket queue of [" << queued << "] bytes has no room for [" << size << "] more within ["
            << maximalQueuedBytes_ << "]; [" << dropped << "] payloads dropped in all";
    return false;
}

void MpegTsSocketQueueSizeManager::OnMessagesRemovedFromBuffer(
    const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>& removed) {
    size_t queued = queuedBytes_.load(std::memory_order_relaxed);
    for (const auto& message : removed) {
        const size_t size = SizeOf(message);
        // Stopping at zero keeps the unsigned total from wrapping to a huge value, which would
        // break the room calculation above.
        queued = size <= queued ? queued - size : 0;
    }
    queuedBytes_.store(queued, std::memory_order_relaxed);
}

void MpegTsSocketQueueSizeManager::Print(std::ostream* stream) const {
    *stream << "MpegTsSocketQueueSizeManager[queuedBytes=" << queuedBytes_.load(std::memory_order_relaxed)
            << ", maximalQueuedBytes=" << maximalQueuedBytes_ << ", droppedPayloads=" << GetDroppedPayloadsCount()
            << "]";
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
