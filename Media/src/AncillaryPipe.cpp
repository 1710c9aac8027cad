/*
 * Queues ancillary messages and writes them to a named pipe from a separate writer thread.
 * TryCreateFifo makes the pipe available, TryOpen opens it and starts the queue, and from then on
 * Write hands messages to that queue. WriteMessages formats each batch into Base64 text and does
 * the blocking writes, so callers of Write do not wait for a reader. Two atomic flags tell Write
 * how far the setup has come.
 */
#include "Media/AncillaryPipe.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Memory/NamedPipeResultStatus.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"

#include <utility>

namespace tavrin {
namespace media {

// The existence test reads the member because the parameter has been moved from by then. A FIFO
// left in place earlier counts as created from the start.
AncillaryPipe::AncillaryPipe(std::shared_ptr<memory::INamedPipe> namedPipe,
                             const std::shared_ptr<const threading::ProducerConsumerThreadFactory>& factory,
                             size_t maxQueueSize, const std::shared_ptr<logging::Logger>& logger)
    : namedPipe_(std::move(namedPipe)),
      logger_(logger),
      writerQueue_(factory->CreateProducerConsumerThread<Message>(
          kQueueName, std::make_shared<WriterQueueContainer>(maxQueueSize), kMessagesPerBatch)),
      base64Buffer_(std::make_shared<memory::Base64FormatBuffer>()),
      isCreated_(namedPipe_->Exists()) {}

AncillaryPipe::~AncillaryPipe() {
    // The queue stops before the pipe is destroyed, so that batches normally end while the pipe
    // still exists.
    writerQueue_->Stop();
    // Also ends a write that still waits for a reader on a writer thread that did not stop in time.
    namedPipe_->Destroy();
}

bool AncillaryPipe::TryCreateFifo() {
    if (namedPipe_->Exists()) {
        isCreated_.store(true);
    } else {
        isCreated_.store(namedPipe_->Create());
    }
    return isCreated_.load();
}

bool AncillaryPipe::TryOpen() {
    const bool opened = namedPipe_->TryOpen(memory::NamedPipeType::kWrite);
    if (opened) {
        // The task captures shared pointers instead of this, because a writer thread that is slow
        // to stop may outlive the object.
        writerQueue_->Start(
            [namedPipe = namedPipe_, formatBuffer = base64Buffer_, logger = logger_](std::vector<Message>* messages) {
                WriteMessages(namedPipe, formatBuffer, logger, messages);
            });
    }
    // Set after the queue has started, so a Write that sees the flag finds a started queue.
    isOpen_.store(opened);
    return opened;
}

// True means the message was handed to the queue, not that it has reached the pipe.
bool AncillaryPipe::Write(const std::shared_ptr<IAncillaryMessage>& message) {
    const bool created = isCreated_.load();
    if (created && isOpen_.load()) {
        // Before the writer thread runs, the message is dropped.
        writerQueue_->Produce(message);
        return true;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
        << "Pipe [" << *namedPipe_ << "] is not " << (created ? "open for writing" : "created");
    return false;
}

void AncillaryPipe::WriteMessages(const std::shared_ptr<memory::INamedPipe>& namedPipe,
                                  const std::shared_ptr<memory::Base64FormatBuffer>& formatBuffer,
                                  const std::shared_ptr<logging::Logger>& logger, std::vector<Message>* messages) {
    for (const Message& message : *messages) {
        const std::string record = message->GetFormattedAncillaryPipeMessage(&formatBuffer);
        const memory::NamedPipeResultStatus status =
            namedPipe->Write(record.data(), record.size(), kWriteTimeout).status;
        // A failed write loses that message only; the loop goes on with the next one.
        if (status != memory::NamedPipeResultStatus::kOk) {
            TAVRIN_LOG_THROTTLED_SITE(logger, Warn, kWarningInterval)
                << "Failed to write a message [" << logging::LoggingVerbosityHelper::Verbose
                << LogPrintHelper{message, formatBuffer} << "] to ancillary pipe with status ["
                << memory::ToStdString(status) << "]";
        }
    }
}

std::ostream& operator<<(std::ostream& stream, const AncillaryPipe::LogPrintHelper& helper) {
    // An iword slot is 0 until something sets it, so a stream without the verbose option gets the
    // short Print form.
    if (stream.iword(logging::LoggingVerbosityHelper::kVerbosityOptionIndex) == 1) {
        return stream << helper.message->GetFormattedAncillaryPipeMessage(&helper.formatBuffer);
    }
    helper.message->Print(&stream);
    return stream;
}

}  // namespace media
}  // namespace tavrin
