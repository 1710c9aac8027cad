#pragma once

#include "Common/Observable/IObservable.h"
#include "Media/IPayloadProvider.h"
#include "Media/LastPacketInSegmentFlaggingStrategy.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadIdentifier.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class IBuffer;
class IBufferReaderWriter;
class IBufferReaderWriterFactory;
}  // namespace memory
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {

// Reads a queue of files (or sockets named like files) in order, each from its start to its end, as
// payloads of at most a fixed size; one buffer is read ahead, so the last payload of a file is known
// when it leaves and can be marked. With no file left to open, each call gives an end-of-stream
// control payload; files queued later are read by the next call. An end-of-segment entry in the queue
// stands for a last file that never came.
//
// GetNextFrame runs on one thread at a time; EnqueueFile, VisitQueue and the queue length may be
// used from any thread. The queue length is published after every change, outside the lock.
class BufferReadingPayloadProvider final : public IPayloadProvider {
public:
    struct FileQueueEntry {
        std::string fileName;
        // With the Manual strategy: the file's last payload carries LastPacketInSegment.
        bool isLastPacketInSegment = false;
        // No file: the segment ends where this entry stands, as when the file before it had been flagged.
        bool isEndOfSegmentWithoutFile = false;
    };
    using Queue = std::deque<FileQueueEntry>;
    using QueueVisitor = std::function<void(Queue::const_iterator begin, Queue::const_iterator end)>;

    // Throws when the read size is 0.
    BufferReadingPayloadProvider(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                 const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                 const std::shared_ptr<const memory::IBufferReaderWriterFactory>& readerFactory,
                                 const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                                 const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                                 uint64_t readSize, bool shortReadsAccepted, const pipeline::MediaType& mediaType,
                                 const pipeline::MediaProtocol& mediaProtocol,
                                 const pipeline::PayloadIdentifier& payloadIdentifier,
                                 const LastPacketInSegmentFlaggingStrategy& flaggingStrategy);
    ~BufferReadingPayloadProvider() override;

    BufferReadingPayloadProvider(const BufferReadingPayloadProvider&) = delete;
    BufferReadingPayloadProvider& operator=(const BufferReadingPayloadProvider&) = delete;

    std::shared_ptr<pipeline::Payload> GetNextFrame() override;
    // From any thread: a read waiting in GetNextFrame returns, and from then on every call gives an
    // end-of-stream control payload without reading.
    void Interrupt() override;

    void EnqueueFile(const std::string& fileName, bool isLastPacketInSegment);
    // Ends the segment after the files queued so far, for a segment whose last file never came: the last
    // payload of the file before it carries LastPacketInSegment, or, when that file has already left, the
    // end of stream that the entry gives does.
    void EnqueueEndOfSegment();
    // The visitor sees the queue under the lock and must not call back into the provider.
    void VisitQueue(const QueueVisitor& visitor) const;
    // The number of queued entries, the one being read included; new subscribers get the current one.
    std::shared_ptr<observable::IObservable<unsigned long, std::exception>> GetQueueSizeObservable() const;
    unsigned long GetQueueSize() const;

private:
    std::string PopCurrentQueueHead();
    // Takes an end-of-segment entry from the head of the queue; false when the head is a file or none.
    bool TryPopEndOfSegmentAtHead();
    void TryCreateNextFileReader();
    void TryReadNextBuffer(bool isFirstReadOfFile);
    void PublishQueueSize(unsigned long size) const;
    // One that ends a segment carries LastPacketInSegment.
    std::shared_ptr<pipeline::Payload> CreateEndOfStream(bool endsSegment = false) const;
    // Keeps the reader where Interrupt reaches it; one opened after Interrupt is interrupted at once.
    void RegisterReader(const std::shared_ptr<memory::IBufferReaderWriter>& reader);

    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const memory::IBufferReaderWriterFactory> readerFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const uint64_t readSize_;
    const bool shortReadsAccepted_;
    const pipeline::MediaType mediaType_;
    const pipeline::MediaProtocol mediaProtocol_;
    const pipeline::PayloadIdentifier payloadIdentifier_;
    const LastPacketInSegmentFlaggingStrategy flaggingStrategy_;

    mutable std::mutex queueMutex_;
    Queue queue_;
    const std::shared_ptr<observable::ISubject<unsigned long, std::exception>> queueSizeSubject_;

    // Touched only by the thread of GetNextFrame.
    std::optional<std::shared_ptr<memory::IBufferReaderWriter>> currentReader_;
    std::optional<std::shared_ptr<memory::IBufferReaderWriter>> nextReader_;
    // The segment-end flags of the queue entries the two readers read.
    bool currentReaderFlagged_ = false;
    bool nextReaderFlagged_ = false;
    uint64_t readOffset_ = 0;
    std::shared_ptr<const memory::IBuffer> pendingBuffer_;
    uint64_t nextSequenceNumber_ = 0;
    std::atomic<bool> interrupted_{false};
    std::mutex readersMutex_;
    std::vector<std::weak_ptr<memory::IBufferReaderWriter>> openedReaders_;
};

}  // namespace media
}  // namespace tavrin
