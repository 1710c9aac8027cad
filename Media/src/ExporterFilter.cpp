/*
 * Copies audio and video data to a named pipe, a single file or a series of chunk files, and
 * passes payloads on to the sink even when writing fails. The constructor used fixes the mode.
 * Chunks roll over by payload timestamps; the pipe is fed from a bounded queue whose front payload
 * may be partly written. End of stream flushes the file or drains that queue before the sink sees
 * it. The state has no lock, so ApplyFilter must stay on one thread.
 */
#include "ExporterFilter.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Memory/IBufferReaderWriter.h"
#include "Common/Memory/IBufferReaderWriterFactory.h"
#include "Common/Memory/Posix/NamedPipe.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"

#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>

namespace tavrin {
namespace media {
namespace {

constexpr std::chrono::seconds kExporterLogInterval{2};

// The type is tested first so that control info is read only from a control payload.
bool IsEndOfStream(const pipeline::Payload& payload) {
    return payload.GetMediaType() == pipeline::MediaType::kControl &&
           payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
               pipeline::control::ControlPayloadType::kEndOfStream;
}

}  // namespace

ExporterFilter::ExporterFilter(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<memory::IBufferReaderWriterFactory>& bufferReaderWriterFactory,
                               const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                               const std::shared_ptr<logging::Logger>& logger, const std::string& pipeName)
    : bufferFactory_(bufferFactory),
      bufferReaderWriterFactory_(bufferReaderWriterFactory),
      timeProvider_(timeProvider),
      logger_(logger),
      mode_(ExportMode::kPipe),
      currentChunkName_(pipeName),
      pipe_(std::make_shared<memory::posix::NamedPipe>(pipeName, bufferFactory, timeProvider, logger)) {
    // Failing to open is not fatal, since HandlePipeWriting tries again with each payload.
    if (!pipe_->IsOpen() && !pipe_->TryOpen(memory::NamedPipeType::kWrite)) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Failed to open pipe: [" << *pipe_ << "]";
    }
}

ExporterFilter::ExporterFilter(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<memory::IBufferReaderWriterFactory>& bufferReaderWriterFactory,
                               const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                               const std::shared_ptr<logging::Logger>& logger, const std::string& outputPath,
                               const std::string& chunkFilename,
                               const std::optional<std::chrono::milliseconds>& chunkDuration)
    : bufferFactory_(bufferFactory),
      bufferReaderWriterFactory_(bufferReaderWriterFactory),
      timeProvider_(timeProvider),
      logger_(logger),
      mode_(chunkDuration ? ExportMode::kMultiChunk : ExportMode::kSingleFile),
      outputPath_(outputPath),
      chunkFilenameTemplate_(chunkFilename) {
    if (chunkDuration) {
        // Milliseconds become microseconds, the unit of the payload timestamps it is compared
        // with: 2000 ms is stored as 2000000.
        chunkDuration_ = chunkDuration->count() * 1000;
        // Chunk 0 is opened right here, so the first rollover takes number 1.
        nextChunkIndex_ = 1;
        currentChunkName_ = GenerateCurrentChunkName(0);
    } else {
        currentChunkName_ = GenerateCurrentChunkName(std::nullopt);
    }
    // Without a writer, single-file mode skips its payloads for good, while multi-chunk mode tries
    // again at the next rollover.
    if (auto writer = bufferReaderWriterFactory_->TryCreateReaderWriter(currentChunkName_, true)) {
        fileWriter_ = std::move(*writer);
    }
}

// Payloads still queued for the pipe are discarded; only HandleEndOfStream waits for them.
ExporterFilter::~ExporterFilter() {
    if (pipe_ && pipe_->IsOpen()) {
        pipe_->Close();
    }
    if (fileWriter_) {
        fileWriter_->Close();
    }
}

void ExporterFilter::Print(std::ostream* stream) const {
    *stream << "ExporterFilter[";
    if (mode_ == ExportMode::kPipe) {
        *stream << "currentChunkName_(pipeName)=[" << currentChunkName_ << "]";
    } else {
        *stream << "outputPath_=[" << outputPath_ << "], chunkFilenameTemplate_=[" << chunkFilenameTemplate_
                << "], currentChunkName_=[" << currentChunkName_ << "]";
    }
    *stream << "]";
}

// With an index the template is a format string that must take exactly one argument, as
// boost::format throws on a mismatch: "part%03d.ts" with index 4 gives "part004.ts". Without an
// index it is used as a plain file name, percent signs included.
std::string ExporterFilter::GenerateCurrentChunkName(const std::optional<int32_t>& chunkIndex) const {
    boost::filesystem::path path(outputPath_);
    if (chunkIndex) {
        path /= (boost::format(chunkFilenameTemplate_) % *chunkIndex).str();
    } else {
        path /= chunkFilenameTemplate_;
    }
    return path.string();
}

void ExporterFilter::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto type = payload->GetMediaType();
    // Tested before the media type, because end of stream is a control payload and would otherwise
    // be reported as unsupported.
    if (IsEndOfStream(*payload)) {
        HandleEndOfStream();
    } else if (type != pipeline::MediaType::kAudio && type != pipeline::MediaType::kVideo) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
            << "[" << *this << "]: An unsupported payload: [" << *payload << "]";
    } else {
        // The first audio or video payload starts the clock of chunk 0, so a stream need not begin
        // at zero.
        if (!currentChunkStartTimeStamp_) {
            currentChunkStartTimeStamp_ = payload->GetTimeStamp().count();
        }
        switch (mode_) {
            case ExportMode::kMultiChunk:
                HandleMultiChunkWriting(payload);
                break;
            case ExportMode::kSingleFile:
                HandleSingleFileWriting(payload);
                break;
            case ExportMode::kPipe:
                HandlePipeWriting(payload);
                break;
        }
    }
    sink(payload);
}

// The caller must have checked that fileWriter_ exists. A payload without data counts as zero
// bytes of zero and passes silently; after a short write the rest is not retried.
void ExporterFilter::WriteToFile(const std::shared_ptr<const pipeline::Payload>& payload) {
    const auto& data = payload->GetMediaData();
    const size_t size = data ? data->GetSize() : 0;
    const size_t written = data ? fileWriter_->Write(data) : 0;
    if (written != size) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
            << "[" << *this << "]: Written bytes [" << written << "] are not equal to media data size [" << size
            << "] for a payload [" << *payload << "]";
    }
}

void ExporterFilter::HandleSingleFileWriting(const std::shared_ptr<const pipeline::Payload>& payload) {
    if (!fileWriter_) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
            << "[" << *this << "]: Skipping a payload [" << *payload << "] writing -- fileWriter_ is not created";
        return;
    }
    WriteToFile(payload);
}

// The number is used up even if the file cannot be opened, so chunk names may have gaps. The start
// time moves as well, so the next attempt comes a full chunk duration later.
void ExporterFilter::OpenNextChunk(const std::shared_ptr<const pipeline::Payload>& payload) {
    const auto index = static_cast<int32_t>(nextChunkIndex_++);
    currentChunkName_ = GenerateCurrentChunkName(index);
    currentChunkStartTimeStamp_ = payload->GetTimeStamp().count();
    // Dropped before the attempt, so that a failure leaves no writer and later payloads cannot
    // land in the previous chunk.
    fileWriter_.reset();
    try {
        if (auto writer = bufferReaderWriterFactory_->TryCreateReaderWriter(currentChunkName_, true)) {
            fileWriter_ = std::move(*writer);
        }
    } catch (const std::exception& exception) {
        // The chunk's payloads are skipped; the next rollover tries the next file.
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Could not open chunk file [" << currentChunkName_
                                  << "]: " << exception.what();
    }
}

void ExporterFilter::HandleMultiChunkWriting(const std::shared_ptr<const pipeline::Payload>& payload) {
    // Such a payload is only reported. It is still written whole, as payloads are never split
    // between chunks.
    if (payload->GetDuration().count() > *chunkDuration_) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
            << "[" << *this << "]: Duration [" << payload->GetDuration().count() << "us"
            << "] of payload [" << *payload << "] microseconds greater than set up duration of chunk ["
            << *chunkDuration_ << "us"
            << "] microseconds";
    }
    // The chunk starts at its first payload's timestamp, not at a multiple of the duration. With
    // 2000000 us chunks starting at 0, a payload at 2010000 opens the next one, which then lasts
    // until 4010000. A timestamp before the start gives a negative value and stays in the current
    // chunk.
    const int64_t elapsed = payload->GetTimeStamp().count() - *currentChunkStartTimeStamp_;
    if (elapsed >= *chunkDuration_) {
        if (fileWriter_) {
            const auto size = fileWriter_->TryGetTotalSize();
            if (!size) {
                TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
                    << "[" << *this << "]: Skipping a payload [" << *payload
                    << "] writing -- failed to get file size from [" << *fileWriter_ << "]";
                // The writer and start time are left as they were, so the next payload that is
                // late enough tries the rollover again.
                return;
            }
            fileWriter_->Close();
            TAVRIN_LOG(logger_, Debug) << "[" << *this << "]: Written chunk [" << currentChunkName_ << "], size ["
                                       << *size << "], timeStamp [@" << *currentChunkStartTimeStamp_ << "us"
                                       << "]";
        }
        OpenNextChunk(payload);
        if (!fileWriter_) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Skipping a payload [" << *payload
                                      << "] writing -- fileWriter_ for a new chunk is not created";
            return;
        }
    } else if (!fileWriter_) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
            << "[" << *this << "]: Skipping a payload [" << *payload << "] writing -- fileWriter_ is not created";
        return;
    }
    WriteToFile(payload);
}

// Makes room before adding, so the queue never grows past kMaximalUnexportedPayloads.
void ExporterFilter::EnqueueUnexported(const std::shared_ptr<const pipeline::Payload>& payload) {
    while (unexportedPayloads_.size() >= kMaximalUnexportedPayloads) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
            << "[" << *this << "]: unexported payloads limit reached [" << kMaximalUnexportedPayloads
            << "] -- dropping an old payload [" << *unexportedPayloads_.front() << "]";
        // A payload the pipe has taken in part is kept, so the stream stays whole.
        if (frontWritten_ > 0 && unexportedPayloads_.size() > 1) {
            unexportedPayloads_.erase(unexportedPayloads_.begin() + 1);
        } else {
            // The bytes and offset belong to the payload being removed. Left in place, they would
            // be taken for those of the new front.
            unexportedPayloads_.pop_front();
            frontBytes_.reset();
            frontWritten_ = 0;
        }
    }
    unexportedPayloads_.push_back(payload);
}

void ExporterFilter::HandlePipeWriting(const std::shared_ptr<const pipeline::Payload>& payload) {
    if (!pipe_->IsOpen() && !pipe_->TryOpen(memory::NamedPipeType::kWrite)) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
            << "[" << *this << "]: Can not write a payload [" << *payload << "], pipe is not open: [" << *pipe_ << "]";
        EnqueueUnexported(payload);
        return;
    }
    // Even with the pipe open the payload goes through the queue, so it cannot overtake older ones
    // still waiting.
    EnqueueUnexported(payload);
    TryWriteUnexported();
}

// Writes from the front of the queue until it is empty or a write falls short. Returns true when
// the queue was emptied or the short write took at least one byte.
bool ExporterFilter::TryWriteUnexported() {
    while (!unexportedPayloads_.empty()) {
        const auto& front = unexportedPayloads_.front();
        // Bytes already present mean an earlier call stopped partway through this payload, and
        // frontWritten_ tells where to go on.
        if (!frontBytes_) {
            const auto& data = front->GetMediaData();
            if (!data || data->GetSize() == 0) {
                // Nothing to write, so it is removed at once; frontBytes_ is still null here and
                // needs no reset.
                unexportedPayloads_.pop_front();
                continue;
            }
            frontBytes_ = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
            frontWritten_ = 0;
        }
        const size_t remaining = frontBytes_->GetLength() - frontWritten_;
        const auto result = pipe_->Write(frontBytes_->GetPointer() + frontWritten_, remaining, kPipeWriteTimeout);
        // Capped so the offset cannot pass the length, which would make the unsigned remaining
        // wrap. For 1000 bytes of which 600 are taken, the next call starts at byte 600 and asks
        // for 400.
        frontWritten_ += std::min(result.processed, remaining);
        if (frontWritten_ == frontBytes_->GetLength()) {
            unexportedPayloads_.pop_front();
            frontBytes_.reset();
            frontWritten_ = 0;
            continue;
        }
        // Not all taken: the rest waits at the front and goes on from this byte at the next call.
        TAVRIN_LOG_THROTTLED(logger_, Warn, kExporterLogInterval)
            << "[" << *this << "]: Pipe writing error: [" << result.status << "], requested: [" << remaining
            << "], processed: [" << result.processed << "] for a payload [" << *front << "]";
        return result.processed > 0;
    }
    return true;
}

void ExporterFilter::HandleEndOfStream() {
    // The file is flushed but stays open; the destructor closes it.
    if (fileWriter_) {
        fileWriter_->Flush();
    }
    // In the file modes there is no pipe, and the work ends here. A closed pipe gets one more
    // attempt to open before its queue is left as it is.
    if (!pipe_ || (!pipe_->IsOpen() && !pipe_->TryOpen(memory::NamedPipeType::kWrite))) {
        return;
    }
    // No payload follows to carry what the pipe has not taken yet: keep writing while the reader
    // takes bytes, and give up on one that takes none for a while.
    auto lastProgress = std::chrono::steady_clock::now();
    // Blocks the caller, so the sink receives the end of stream only after this loop has emptied
    // the queue or given up.
    while (!unexportedPayloads_.empty()) {
        if (TryWriteUnexported()) {
            lastProgress = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastProgress > kPipeEndOfStreamPatience) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: End of stream with [" << unexportedPayloads_.size()
                                      << "] payloads the pipe did not take";
            return;
        }
    }
}

}  // namespace media
}  // namespace tavrin
