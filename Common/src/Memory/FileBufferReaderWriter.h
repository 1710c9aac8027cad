#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBufferReaderWriter.h"

#include <cstdio>
#include <memory>
#include <string>

namespace tavrin {
namespace memory {

// A file written in order and read back in blocks of at most 4096 bytes at any offset. Reads are
// const and restore the stream's position, so a writer can go on appending while it serves reads.
// One thread at a time: reads move the position and move it back. Blocks read one after the other
// come from a window read ahead of them, so a file read in small blocks costs one read of the file
// per window rather than a size query, seeks and a read per block; writes drop the window. A window
// is read at its offset without moving the stream (bytes written through the stream are flushed
// first). A block read into a buffer of its own shares the window's memory (which is never written
// again while a block holds it) instead of a copy, and its buffer object comes from the process's
// pool of blocks rather than the heap.
class FileBufferReaderWriter : public IBufferReaderWriter {
public:
    static constexpr size_t kDefaultBlockLength = 4096;
    static constexpr size_t kReadAheadLength = 65536;

    // Opens the file, keeping an existing file's bytes unless truncate is set. A file that cannot be
    // opened leaves the object closed (IsOpen false); nothing is thrown.
    FileBufferReaderWriter(const std::shared_ptr<const BufferFactory>& bufferFactory, const std::string& fullFilePath,
                           bool truncate);
    ~FileBufferReaderWriter() override;

    FileBufferReaderWriter(const FileBufferReaderWriter&) = delete;
    FileBufferReaderWriter& operator=(const FileBufferReaderWriter&) = delete;

    void Print(std::ostream* stream) const override;

    bool IsOpen() const { return file_ != nullptr; }

    bool TryReadByte(size_t offset, uint8_t* value) const override;
    int64_t TryReadDefaultLengthBlock(size_t offset, std::shared_ptr<const IBuffer>* buffer) const override;
    int64_t TryReadDefaultLengthBlock(size_t offset, Buffer2* buffer) const override;
    int64_t TryReadVariableLengthBlock(size_t offset, size_t length,
                                       std::shared_ptr<const IBuffer>* buffer) const override;
    int64_t TryReadVariableLengthBlock(size_t offset, size_t length, Buffer2* buffer) const override;

    size_t WriteByte(uint8_t value) override;
    size_t Write(const std::shared_ptr<const IBuffer>& buffer) override;
    size_t Write(const Buffer2View<const uint8_t*>& view) override;
    void Flush() override;
    bool TrySeek(uint64_t position) override;
    uint64_t GetCurrentPosition() const override;
    boost::optional<uint64_t> TryGetTotalSize() const override;
    void Close() override;

private:
    // Checks before a block read; -1 on failure, 0 when offset lies at or beyond the end, otherwise
    // 1 with the stream at offset and the position to restore in *remembered.
    int64_t PrepareBlockRead(size_t offset, size_t length, uint64_t* remembered) const;

    // Reads up to length bytes into data; the count, or -1 on a read error (which is not an end of file).
    int64_t ReadInto(uint8_t* data, size_t length, size_t offset) const;

    void RestorePosition(uint64_t remembered, bool afterByteRead) const;

    // The block's bytes from the read-ahead window, read again at offset when the block follows the
    // last one read and the window does not hold it: *data points at them and the count is returned,
    // 0 at or beyond the end, -1 on failure. kNotReadAhead when the block is read from the file itself.
    static constexpr int64_t kNotReadAhead = -2;
    int64_t TryReadAhead(size_t offset, size_t length, uint8_t** data) const;
    int64_t FillReadAhead(size_t offset) const;
    void DropReadAhead() const { readAheadSize_ = 0; }

    size_t WriteBytes(const uint8_t* data, size_t size);

    std::string Printed() const;

    const std::shared_ptr<const BufferFactory> bufferFactory_;
    const std::string fullFilePath_;
    FILE* file_ = nullptr;
    // Bytes of the file from readAheadOffset_ on, as last read; their count is readAheadSize_.
    mutable std::shared_ptr<uint8_t[]> readAhead_;
    mutable uint64_t readAheadOffset_ = 0;
    mutable size_t readAheadSize_ = 0;
    // Where a block following the last one read starts.
    mutable uint64_t nextSequentialOffset_ = 0;
    // Bytes written through the stream that may still sit in its buffer; any written since opening.
    mutable bool unflushedWrites_ = false;
    bool written_ = false;
};

}  // namespace memory
}  // namespace tavrin
