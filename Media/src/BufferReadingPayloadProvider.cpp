/*
 * Reads queued files block by block and turns each block into a payload. GetNextFrame stays one
 * block ahead, because only a failed read-ahead shows that the block in hand is the last of its
 * file. A file remains at the head of the queue while it is read and is removed with its last
 * block. Other threads may add entries or interrupt, so the queue and the list of open readers
 * each have a mutex, while the readers' position and the pending block belong to the thread
 * calling GetNextFrame.
 */
#include "Media/BufferReadingPayloadProvider.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Memory/IBufferReaderWriter.h"
#include "Common/Memory/IBufferReaderWriterFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadBuilder.h"

#include <algorithm>
#include <chrono>

namespace tavrin {
namespace media {

BufferReadingPayloadProvider::BufferReadingPayloadProvider(
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const memory::IBufferReaderWriterFactory>& readerFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory, uint64_t readSize,
    bool shortReadsAccepted, const pipeline::MediaType& mediaType, const pipeline::MediaProtocol& mediaProtocol,
    const pipeline::PayloadIdentifier& payloadIdentifier, const LastPacketInSegmentFlaggingStrategy& flaggingStrategy)
    : payloadFactory_(payloadFactory),
      timeProvider_(timeProvider),
      readerFactory_(readerFactory),
      controlPacketFactory_(controlPacketFactory),
      readSize_(readSize),
      shortReadsAccepted_(shortReadsAccepted),
      mediaType_(mediaType),
      mediaProtocol_(mediaProtocol),
      payloadIdentifier_(payloadIdentifier),
      flaggingStrategy_(flaggingStrategy),
      queueSizeSubject_(observableFactory->CreateBehaviorSubject<unsigned long, std::exception>(0UL)) {
    // With a block size of zero the read offset could never move forward.
    TAVRIN_CHECK(readSize_ > 0, "readSize_ [" << readSize_ << "] should be greater than zero");
}

BufferReadingPayloadProvider::~BufferReadingPayloadProvider() = default;

void BufferReadingPayloadProvider::EnqueueFile(const std::string& fileName, bool isLastPacketInSegment) {
    unsigned long size = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(FileQueueEntry{fileName, isLastPacketInSegment});
        size = queue_.size();
    }
    // Published after the lock is released, so an observer that calls back into the queue methods
    // does not block on the mutex. The size was taken under the lock and matches this change.
    PublishQueueSize(size);
}

void BufferReadingPayloadProvider::EnqueueEndOfSegment() {
    unsigned long size = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // This entry marks the end of a segment and names no file. TryCreateNextFileReader stops
        // at it instead of trying to open it.
        queue_.push_back(FileQueueEntry{std::string(), true, true});
        size = queue_.size();
    }
    PublishQueueSize(size);
}

// Removes at most one end-of-segment entry, and only from the head. The result tells GetNextFrame
// whether the payload or packet it is about to return closes the segment.
bool BufferReadingPayloadProvider::TryPopEndOfSegmentAtHead() {
    unsigned long size = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.empty() || !queue_.front().isEndOfSegmentWithoutFile) {
            return false;
        }
        queue_.pop_front();
        size = queue_.size();
    }
    PublishQueueSize(size);
    return true;
}

void BufferReadingPayloadProvider::VisitQueue(const QueueVisitor& visitor) const {
    // Held while the visitor runs, which keeps the iterators valid. The visitor must not call a
    // method that locks the queue again, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(queueMutex_);
    visitor(queue_.cbegin(), queue_.cend());
}

std::shared_ptr<observable::IObservable<unsigned long, std::exception>>
BufferReadingPayloadProvider::GetQueueSizeObservable() const {
    // As a behavior subject it hands a new subscriber the latest size at once, starting from zero.
    return queueSizeSubject_;
}

unsigned long BufferReadingPayloadProvider::GetQueueSize() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void BufferReadingPayloadProvider::PublishQueueSize(unsigned long size) const {
    queueSizeSubject_->OnNext(size);
}

std::string BufferReadingPayloadProvider::PopCurrentQueueHead() {
    std::string fileName;
    unsigned long size = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Nothing is removed in this case, so no size is published.
        if (queue_.empty()) {
            return fileName;
        }
        fileName = queue_.front().fileName;
        queue_.pop_front();
        size = queue_.size();
    }
    PublishQueueSize(size);
    return fileName;
}

// Opens the file at the head without removing it. Files that cannot be opened are dropped until
// one opens, the queue runs out or an end-of-segment entry comes up; in the last two cases
// nextReader_ is left as it was.
void BufferReadingPayloadProvider::TryCreateNextFileReader() {
    bool removed = false;
    unsigned long size = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        while (!queue_.empty() && !queue_.front().isEndOfSegmentWithoutFile) {
            const std::string& fileName = queue_.front().fileName;
            auto reader = readerFactory_->TryCreateReaderWriter(fileName, false);
            if (reader && *reader) {
                (*reader)->TrySeek(0);
                // Takes the readers' mutex while the queue's is held. Code that holds the readers'
                // mutex must therefore never ask for the queue's, or the two could deadlock.
                RegisterReader(*reader);
                nextReader_ = *reader;
                nextReaderFlagged_ = queue_.front().isLastPacketInSegment;
                break;
            }
            TAVRIN_DEBUG_ASSERT(false, "Unable to open file [" << fileName << "] for reading. Will skip.");
            queue_.pop_front();
            removed = true;
            size = queue_.size();
        }
    }
    // Several dropped files lead to one notification with the final size: with two unreadable
    // files ahead of a good one, only 1 is published.
    if (removed) {
        PublishQueueSize(size);
    }
}

// Leaves its result in pendingBuffer_: a block that is ready to emit, or nothing when this file
// has no more to give.
void BufferReadingPayloadProvider::TryReadNextBuffer(bool isFirstReadOfFile) {
    TAVRIN_CHECK(!pendingBuffer_, "Programming error: Buffer should have been consumed before reading next one");
    const int64_t count = (*currentReader_)->TryReadVariableLengthBlock(readOffset_, readSize_, &pendingBuffer_);
    if (count <= 0) {
        // The end of the data, or a failed read: nothing more comes from this file.
        pendingBuffer_.reset();
        return;
    }
    readOffset_ += static_cast<uint64_t>(count);
    // With blocks of 640 bytes, a file of 1500 gives two full blocks and then 220 bytes. If short
    // reads are accepted, those become a third payload; otherwise they are dropped and the second
    // block is the file's last.
    if (pendingBuffer_ && !shortReadsAccepted_ && static_cast<uint64_t>(count) < readSize_) {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // A short first read raises no assertion here, because GetNextFrame reports a file without
        // a usable first block itself.
        if (!isFirstReadOfFile) {
            TAVRIN_DEBUG_ASSERT(false, "Attempted to read ["
                                           << readSize_ << "] bytes from file ["
                                           << (queue_.empty() ? std::string() : queue_.front().fileName)
                                           << "], but only read [" << count << "]");
        }
        // The partial bytes are never emitted.
        pendingBuffer_.reset();
    }
}

void BufferReadingPayloadProvider::RegisterReader(const std::shared_ptr<memory::IBufferReaderWriter>& reader) {
    std::lock_guard<std::mutex> lock(readersMutex_);
    // The list holds weak pointers, so it does not keep finished readers alive. Clearing out
    // expired ones at each registration stops it growing with every file read.
    openedReaders_.erase(
        std::remove_if(openedReaders_.begin(), openedReaders_.end(),
                       [](const std::weak_ptr<memory::IBufferReaderWriter>& opened) { return opened.expired(); }),
        openedReaders_.end());
    openedReaders_.push_back(reader);
    // Interrupt sets the flag and walks the list under this same mutex. A reader opened at that
    // moment is therefore either found in the list or interrupted here.
    if (interrupted_.load()) {
        reader->Interrupt();
    }
}

void BufferReadingPayloadProvider::Interrupt() {
    // Strong pointers are gathered under the lock and used after it is released. They keep the
    // readers alive for the calls below, and a slow interrupt does not hold up RegisterReader.
    std::vector<std::shared_ptr<memory::IBufferReaderWriter>> readers;
    {
        std::lock_guard<std::mutex> lock(readersMutex_);
        interrupted_.store(true);
        for (const auto& opened : openedReaders_) {
            if (auto reader = opened.lock()) {
                readers.push_back(std::move(reader));
            }
        }
    }
    for (const auto& reader : readers) {
        reader->Interrupt();
    }
}

std::shared_ptr<pipeline::Payload> BufferReadingPayloadProvider::CreateEndOfStream(bool endsSegment) const {
    auto end = controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream),
        pipeline::PayloadIdentifier(0));
    // The segment marker goes on the control packet when no media payload is left to carry it.
    if (!endsSegment) {
        return end;
    }
    return pipeline::PayloadBuilder(end)
        .WithExtendedMarker(pipeline::ExtendedMediaMarker::kLastPacketInSegment)
        .BuildPayloadWithMoving();
}

std::shared_ptr<pipeline::Payload> BufferReadingPayloadProvider::GetNextFrame() {
    if (interrupted_.load()) {
        return CreateEndOfStream();
    }
    // No pending block means that the previous call emitted the last block of its file, or that
    // nothing has been read yet, so a new file has to be started.
    if (!pendingBuffer_) {
        // The finished file has already left the queue. If its reader stayed set, the loop would
        // take it for a file whose first read failed and remove one entry too many.
        currentReader_.reset();
        while (!pendingBuffer_) {
            // Checked again in each round, since the loop may pass over several files that yield
            // nothing.
            if (interrupted_.load()) {
                return CreateEndOfStream();
            }
            if (currentReader_) {
                // The first read of this file gave nothing.
                const std::string fileName = PopCurrentQueueHead();
                TAVRIN_DEBUG_ASSERT(false, "Unable to read a first buffer from the current file reader ["
                                               << fileName << "]. File might be empty.");
                currentReader_.reset();
            }
            if (!nextReader_) {
                TryCreateNextFileReader();
                if (!nextReader_) {
                    // There is no file to open: the queue is empty or an end-of-segment entry is
                    // at its head. That entry is used up here and flags the packet. The end of
                    // stream is not final, as a later call looks at the queue again.
                    return CreateEndOfStream(TryPopEndOfSegmentAtHead());
                }
            }
            currentReader_ = std::move(nextReader_);
            currentReaderFlagged_ = nextReaderFlagged_;
            nextReader_.reset();
            readOffset_ = 0;
            TryReadNextBuffer(true);
        }
    }
    std::shared_ptr<const memory::IBuffer> data = std::move(pendingBuffer_);
    // TryReadNextBuffer requires an empty pending buffer, so the block in hand is taken out before
    // reading ahead.
    pendingBuffer_.reset();
    TryReadNextBuffer(false);

    // The file being read stays the queue's head until this thread removes it.
    bool isFlagged = currentReaderFlagged_;
    const bool isLastOfFile = !pendingBuffer_;
    if (isLastOfFile) {
        // The order of these steps matters. The file must go first so that an end-of-segment entry
        // behind it reaches the head, and that entry must go before the next file can be opened.
        // With file a, an end entry and file b queued, the last block of a gets the flag and b is
        // opened.
        PopCurrentQueueHead();
        // An end of the segment queued behind this file makes it the segment's last.
        isFlagged = TryPopEndOfSegmentAtHead() || isFlagged;
        TryCreateNextFileReader();
    }
    auto marker = pipeline::ExtendedMediaMarker::kNone;
    if (isLastOfFile) {
        // Manual flagging follows what was queued. Automatic flagging marks the block when no
        // further file could be opened at this moment, so a file queued later comes after the
        // marked end.
        if ((flaggingStrategy_ == LastPacketInSegmentFlaggingStrategy::kManual && isFlagged) ||
            (flaggingStrategy_ == LastPacketInSegmentFlaggingStrategy::kAutomatic && !nextReader_)) {
            marker = pipeline::ExtendedMediaMarker::kLastPacketInSegment;
        }
    }

    // One clock reading serves all three time stamps, so media time here follows the moment of the
    // call and not the amount of data read.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        timeProvider_->GetSteadyClockTimePoint().time_since_epoch());
    return pipeline::PayloadBuilder()
        .WithMediaData(std::move(data))
        .WithMediaType(mediaType_)
        .WithMediaProtocol(mediaProtocol_)
        .WithSequenceNumber(nextSequenceNumber_++)
        .WithLocalTimeStamp(now)
        .WithSegmentStartTimeStamp(now)
        .WithTimeStamp(now)
        .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kCapture)
        .WithExtendedMarker(marker)
        .WithPayloadIdentifier(payloadIdentifier_)
        .BuildPayloadWithMoving();
}

}  // namespace media
}  // namespace tavrin
