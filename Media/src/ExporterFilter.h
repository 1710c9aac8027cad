#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
class DirectPointer;
class IBufferReaderWriterFactory;
class IBufferWriter;
class INamedPipe;
}  // namespace memory
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {

// Writes the media data of audio and video payloads, byte for byte, to an existing named pipe, to one
// file, or to chunk files of a fixed media-time length named from a Boost.Format template with a
// running index; every payload then goes on unchanged. Pipe writes are bounded in time: what a write
// leaves undone stays queued (at most 200 payloads) and goes on at the byte where it stopped.
// A chunk file that cannot be opened is logged and its payloads are skipped. The end of the stream
// flushes the file and writes on to the pipe what it has not taken. One thread.
class ExporterFilter final : public pipeline::ISharedPayloadFilter {
public:
    enum class ExportMode : int32_t {
        kMultiChunk = 0,
        kSingleFile = 1,
        kPipe = 2,
    };

    static constexpr size_t kMaximalUnexportedPayloads = 200;
    // The longest one pipe write may block the pipeline.
    static constexpr std::chrono::milliseconds kPipeWriteTimeout{100};
    // At the end of the stream, how long a pipe reader may take no byte before the rest is given up.
    static constexpr std::chrono::seconds kPipeEndOfStreamPatience{2};

    ExporterFilter(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                   const std::shared_ptr<memory::IBufferReaderWriterFactory>& bufferReaderWriterFactory,
                   const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                   const std::shared_ptr<logging::Logger>& logger, const std::string& pipeName);
    // Throws on a template that does not format index 0, and when the first file cannot be opened.
    ExporterFilter(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                   const std::shared_ptr<memory::IBufferReaderWriterFactory>& bufferReaderWriterFactory,
                   const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                   const std::shared_ptr<logging::Logger>& logger, const std::string& outputPath,
                   const std::string& chunkFilename, const std::optional<std::chrono::milliseconds>& chunkDuration);
    ~ExporterFilter() override;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

    std::string GenerateCurrentChunkName(const std::optional<int32_t>& chunkIndex) const;
    const std::string& GetCurrentChunkName() const { return currentChunkName_; }

private:
    void HandleSingleFileWriting(const std::shared_ptr<const pipeline::Payload>& payload);
    void HandleMultiChunkWriting(const std::shared_ptr<const pipeline::Payload>& payload);
    void HandlePipeWriting(const std::shared_ptr<const pipeline::Payload>& payload);
    void WriteToFile(const std::shared_ptr<const pipeline::Payload>& payload);
    void OpenNextChunk(const std::shared_ptr<const pipeline::Payload>& payload);
    void EnqueueUnexported(const std::shared_ptr<const pipeline::Payload>& payload);
    // Writes queued payloads until the queue is empty or a write stops short; true when the pipe took
    // any byte or the queue is empty.
    bool TryWriteUnexported();
    // Flushes the file; writes on to the pipe what it has not taken yet.
    void HandleEndOfStream();

    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<memory::IBufferReaderWriterFactory> bufferReaderWriterFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    ExportMode mode_;
    std::string outputPath_;
    std::string chunkFilenameTemplate_;
    std::optional<int64_t> chunkDuration_;
    uint64_t nextChunkIndex_ = 0;
    std::optional<int64_t> currentChunkStartTimeStamp_;
    std::string currentChunkName_;
    std::shared_ptr<memory::IBufferWriter> fileWriter_;
    std::shared_ptr<memory::INamedPipe> pipe_;
    std::deque<std::shared_ptr<const pipeline::Payload>> unexportedPayloads_;
    // The front payload's bytes and how many of them the pipe has taken.
    std::shared_ptr<const memory::DirectPointer> frontBytes_;
    size_t frontWritten_ = 0;
};

}  // namespace media
}  // namespace tavrin
