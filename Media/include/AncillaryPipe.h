#pragma once

#include "Media/IAncillaryMessage.h"

#include "Common/Memory/Base64FormatBuffer.h"
#include "Common/Memory/INamedPipe.h"
#include "Common/Threading/ProducerConsumerThread.h"
#include "Common/Threading/ProducerConsumerThreadPolicies.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace threading {
class ProducerConsumerThreadFactory;
}  // namespace threading
namespace media {

// Writes ancillary messages, one text block each, into a named pipe read by another process. Write
// only queues (bounded, the earliest message gives way when full); the one writer thread formats each
// message and writes it, waiting at most kWriteTimeout for a slow reader.
class AncillaryPipe final {
public:
    using Message = std::shared_ptr<IAncillaryMessage>;
    using WriterQueueContainer = threading::ProducerConsumerThreadPolicies::UseLockingStdContainer<
        Message, threading::ProducerConsumerThreadPolicies::OnOverflowDropEarliest>;
    using WriterQueue = threading::ProducerConsumerThread<Message, WriterQueueContainer>;

    static constexpr const char* kQueueName = "AncillaryPipePCT";
    static constexpr size_t kMessagesPerBatch = 1;
    static constexpr std::chrono::milliseconds kWriteTimeout{10000};
    static constexpr std::chrono::seconds kWarningInterval{2};

    // Prints a message for the log: its short name, or, on a stream made verbose, its whole record.
    struct LogPrintHelper {
        const std::shared_ptr<IAncillaryMessage>& message;
        const std::shared_ptr<memory::Base64FormatBuffer>& formatBuffer;
    };

    AncillaryPipe(std::shared_ptr<memory::INamedPipe> namedPipe,
                  const std::shared_ptr<const threading::ProducerConsumerThreadFactory>& factory, size_t maxQueueSize,
                  const std::shared_ptr<logging::Logger>& logger);
    // Stops the writer thread (waiting for it at most the queue's stop time), drops what is queued,
    // then closes the named pipe, which removes the FIFO when it made it.
    ~AncillaryPipe();

    AncillaryPipe(const AncillaryPipe&) = delete;
    AncillaryPipe& operator=(const AncillaryPipe&) = delete;

    // Makes the FIFO unless it exists; whether it exists afterwards.
    bool TryCreateFifo();
    // Opens the FIFO for writing, without waiting for a reader, and starts the writer thread.
    bool TryOpen();
    // Queues the message; never waits for the named pipe. False, with a throttled warning, when the
    // FIFO is not created or not open.
    bool Write(const std::shared_ptr<IAncillaryMessage>& message);

    const std::shared_ptr<WriterQueue>& GetWriterQueue() const { return writerQueue_; }

private:
    // The writer thread's consumer. Holds what it uses, so a thread that outlives a stop that timed
    // out never reaches into a destroyed pipe.
    static void WriteMessages(const std::shared_ptr<memory::INamedPipe>& namedPipe,
                              const std::shared_ptr<memory::Base64FormatBuffer>& formatBuffer,
                              const std::shared_ptr<logging::Logger>& logger, std::vector<Message>* messages);

    const std::shared_ptr<memory::INamedPipe> namedPipe_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<WriterQueue> writerQueue_;
    // Used by the writer thread only.
    const std::shared_ptr<memory::Base64FormatBuffer> base64Buffer_;
    std::atomic<bool> isCreated_;
    std::atomic<bool> isOpen_{false};
};

std::ostream& operator<<(std::ostream& stream, const AncillaryPipe::LogPrintHelper& helper);

}  // namespace media
}  // namespace tavrin
