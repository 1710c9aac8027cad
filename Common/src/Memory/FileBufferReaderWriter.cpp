/*
 * Reads blocks from and writes bytes to one file, through a C stream and, for sequential reads, a
 * window filled straight from the file descriptor. A block read asks the window first; if that
 * does not apply, the stream is moved, read and put back, so reads leave the write position alone.
 * Writes drop the window and mark the stream unflushed, and the next fill flushes before reading.
 * Const reads thus change shared state: the stream position, the window and the next expected
 * offset. Closing flushes, syncs if anything was written, and nulls the stream pointer, which
 * later reads and writes refuse.
 */
#include "Memory/FileBufferReaderWriter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/PooledBlockSize.h"
#include "Common/System/Checks.h"
#include "Memory/FileUtilities.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace tavrin {
namespace memory {

FileBufferReaderWriter::FileBufferReaderWriter(const std::shared_ptr<const BufferFactory>& bufferFactory,
                                               const std::string& fullFilePath, bool truncate)
    : bufferFactory_(bufferFactory), fullFilePath_(fullFilePath) {
    if (FileUtilities::DoesFileExist(fullFilePath_) && !truncate) {
        file_ = FileUtilities::SafelyOpenFile(fullFilePath_, FileModeType::kUpdate, FileType::kBinary);
        uint64_t size = 0;
        if (file_ != nullptr && FileUtilities::TryGetFileSize(file_, &size)) {
            // Writes overwrite the kept bytes from the start until the caller seeks elsewhere.
            TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Info)
                << "[" << Printed() << "] Opened existing file without truncating it: its [" << size
                << "] bytes are kept and writes start at position [0]";
        }
    } else {
        file_ = FileUtilities::SafelyOpenFile(fullFilePath_, FileModeType::kReadAndWrite, FileType::kBinary);
    }
}

FileBufferReaderWriter::~FileBufferReaderWriter() {
    try {
        Close();
    } catch (...) {
        // Nothing that goes wrong while closing leaves the destructor.
    }
}

void FileBufferReaderWriter::Print(std::ostream* stream) const {
    *stream << "FileBufferReaderWriter[fullFilePath_=" << fullFilePath_ << "]";
}

std::string FileBufferReaderWriter::Printed() const {
    std::ostringstream stream;
    Print(&stream);
    return stream.str();
}

// Failing here is not reported as a return code like other read failures: a stream left at the
// read's offset would send the next write there. afterByteRead only selects the message.
void FileBufferReaderWriter::RestorePosition(uint64_t remembered, bool afterByteRead) const {
    if (FileUtilities::TrySeek(file_, remembered, SeekOriginType::kBeginning)) {
        return;
    }
    if (!afterByteRead) {
        TAVRIN_FAIL("[" << Printed() << "] Not able to seek back to original position [" << remembered
                        << "] while retrieving to read from file");
    }
    TAVRIN_FAIL("[" << Printed() << "] Not able to seek back to original position while trying to read byte from file");
}

// Goes through the stream and not the window, and returns false both at the end of the file and on
// a read error.
bool FileBufferReaderWriter::TryReadByte(size_t offset, uint8_t* value) const {
    if (file_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Need to open the file before you can read from it.");
        return false;
    }
    uint64_t remembered = 0;
    if (!FileUtilities::TryGetCurrentPosition(file_, &remembered)) {
        remembered = 0;
    }
    if (!FileUtilities::TrySeek(file_, offset, SeekOriginType::kBeginning)) {
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Not able to seek to offset [" << offset
                                       << "] while trying to read from file");
        return false;
    }
    const size_t count = std::fread(value, 1, 1, file_);
    // The error flag is read before clearerr erases it; clearing then keeps an end-of-file or
    // error mark from affecting later stream calls.
    const bool failed = count != 1 && std::ferror(file_) != 0;
    std::clearerr(file_);
    RestorePosition(remembered, true);
    if (count != 1) {
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Unable to read byte from file at location [" << offset << "]."
                                       << (failed ? " Read error." : ""));
        return false;
    }
    return true;
}

int64_t FileBufferReaderWriter::TryReadDefaultLengthBlock(size_t offset, std::shared_ptr<const IBuffer>* buffer) const {
    return TryReadVariableLengthBlock(offset, kDefaultBlockLength, buffer);
}

int64_t FileBufferReaderWriter::TryReadDefaultLengthBlock(size_t offset, Buffer2* buffer) const {
    return TryReadVariableLengthBlock(offset, kDefaultBlockLength, buffer);
}

// Returns -1 on failure, 0 when offset is at or past the end, and 1 once the stream stands at
// offset. Only after 1 must the caller restore *remembered. In a 10-byte file offset 10 gives 0,
// while offset 9 gives 1 even if 4 bytes are wanted.
int64_t FileBufferReaderWriter::PrepareBlockRead(size_t offset, size_t length, uint64_t* remembered) const {
    if (file_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Need to open the file before you can read from it.");
        return -1;
    }
    if (length > kDefaultBlockLength) {
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Trying to read [" << length
                                       << "] bytes at a time, which is greater than max");
        return -1;
    }
    uint64_t size = 0;
    if (!FileUtilities::TryGetFileSize(file_, &size)) {
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Unable to read total file size");
        return -1;
    }
    if (offset >= size) {
        return 0;
    }
    if (!FileUtilities::TryGetCurrentPosition(file_, remembered)) {
        *remembered = 0;
    }
    if (!FileUtilities::TrySeek(file_, offset, SeekOriginType::kBeginning)) {
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Not able to seek to start while trying to read from file");
        return -1;
    }
    return 1;
}

// Reads from the stream's current position, so PrepareBlockRead must have run; offset serves only
// the message. Fewer bytes than length without an error means the end of the file, and length 0
// skips the read.
int64_t FileBufferReaderWriter::ReadInto(uint8_t* data, size_t length, size_t offset) const {
    const size_t count = length == 0 ? 0 : std::fread(data, 1, length, file_);
    if (count < length && std::ferror(file_) != 0) {
        // A read error is a failure, not a short block at the end of the file.
        const int error = errno;
        std::clearerr(file_);
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Failed to read [" << length << "] bytes at offset [" << offset
                                       << "] with errno [" << error << "]");
        return -1;
    }
    std::clearerr(file_);
    if (count > length) {
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Read [" << count
                                       << "] bytes, which is greater than the requested read length [" << length
                                       << "]");
        return -1;
    }
    return static_cast<int64_t>(count);
}

int64_t FileBufferReaderWriter::FillReadAhead(size_t offset) const {
    // The old window goes first because its memory may be overwritten below; the new offset and
    // size are set only after a complete fill.
    DropReadAhead();
    // pread goes to the descriptor and cannot see bytes still in the stream's buffer, so pending
    // writes are flushed first. A failed flush keeps the flag set, and the next fill tries again.
    if (unflushedWrites_) {
        if (std::fflush(file_) != 0) {
            const int error = errno;
            TAVRIN_DEBUG_ASSERT(
                false, "[" << Printed() << "] fflush() failed before reading ahead with errno [" << error << "]");
            return -1;
        }
        unflushedWrites_ = false;
    }
    // Blocks handed out still read the last window: a new one is read into fresh memory.
    if (!readAhead_ || readAhead_.use_count() != 1) {
        // A block handed out from the window shares ownership of all of it, so it counts in
        // use_count until it is destroyed. The new array is uninitialized; only its first
        // readAheadSize_ bytes may be read.
        readAhead_ = std::shared_ptr<uint8_t[]>(new uint8_t[kReadAheadLength]);
    }
    // Read at the offset itself, so the stream's position stays where it is; short only at the end.
    const int descriptor = fileno(file_);
    size_t filled = 0;
    // pread may return fewer bytes than asked before the end of the file, so the loop goes on
    // until the window is full or a read returns 0.
    while (filled < kReadAheadLength) {
        const ssize_t count = pread(descriptor, readAhead_.get() + filled, kReadAheadLength - filled,
                                    static_cast<off_t>(offset + filled));
        if (count < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] Failed to read [" << kReadAheadLength - filled
                                           << "] bytes at offset [" << offset + filled << "] with errno [" << error
                                           << "]");
            return -1;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<size_t>(count);
    }
    readAheadOffset_ = offset;
    readAheadSize_ = filled;
    return static_cast<int64_t>(filled);
}

// Returns kNotReadAhead when the caller must use the stream, otherwise the byte count, 0 at the
// end or -1 on failure. A window is filled only for a read that starts where the last one ended:
// an unexpected read of 100 bytes at 1000 uses the stream and sets the next offset to 1100, and a
// read at 1100 then fills the window.
int64_t FileBufferReaderWriter::TryReadAhead(size_t offset, size_t length, uint8_t** data) const {
    if (file_ == nullptr || length == 0 || length > kDefaultBlockLength) {
        return kNotReadAhead;
    }
    // Subtracting from the window size avoids an overflowing sum. With a window of 50 bytes at
    // 100, 20 bytes at 130 are held (30 <= 30) and 21 are not.
    const auto holds = [this, offset, length] {
        return length <= readAheadSize_ && offset >= readAheadOffset_ &&
               offset - readAheadOffset_ <= readAheadSize_ - length;
    };
    if (!holds()) {
        if (offset != nextSequentialOffset_) {
            nextSequentialOffset_ = offset + length;
            return kNotReadAhead;
        }
        const int64_t filled = FillReadAhead(offset);
        // The expected offset is left as it was, so a repeated read at the same offset tries a
        // fill again and can pick up bytes appended since.
        if (filled <= 0) {
            return filled;
        }
    }
    // A window filled at offset holds the file's bytes up to its end: a shorter block is the file's last.
    const size_t skipped = static_cast<size_t>(offset - readAheadOffset_);
    const size_t count = std::min(length, readAheadSize_ - skipped);
    *data = readAhead_.get() + skipped;
    nextSequentialOffset_ = offset + count;
    return static_cast<int64_t>(count);
}

// A windowed block points into the window without copying and shares its ownership; the stream
// path reads into a new buffer instead. *buffer is left untouched on failure and when offset is at
// or past the end.
int64_t FileBufferReaderWriter::TryReadVariableLengthBlock(size_t offset, size_t length,
                                                           std::shared_ptr<const IBuffer>* buffer) const {
    uint8_t* window = nullptr;
    const int64_t windowed = TryReadAhead(offset, length, &window);
    if (windowed != kNotReadAhead) {
        if (windowed <= 0) {
            return windowed;
        }
        // The block's capacity is its size, so that no write through it reaches the next block's bytes.
        const auto count = static_cast<size_t>(windowed);
        *buffer = std::allocate_shared<Buffer>(PooledSharedAllocator<Buffer>(), count, count,
                                               std::shared_ptr<uint8_t>(readAhead_, window));
        return windowed;
    }
    uint64_t remembered = 0;
    const int64_t prepared = PrepareBlockRead(offset, length, &remembered);
    if (prepared <= 0) {
        return prepared;
    }
    int64_t count = -1;
    std::shared_ptr<Buffer> block;
    try {
        block = bufferFactory_->CreateBuffer(length, bufferFactory_->CalculateBufferCapacity(length));
        count = ReadInto(block->GetDirectPointer(0, length)->GetPointer(), length, offset);
    } catch (...) {
        // Creating the buffer or reading can throw after the stream was moved; the position is put
        // back before the exception goes on.
        RestorePosition(remembered, false);
        throw;
    }
    RestorePosition(remembered, false);
    if (count < 0) {
        return -1;
    }
    // The buffer was made with size length so that the whole range could be filled; here it
    // shrinks to the bytes read, such as 1 when 4 were asked for at offset 9 of a 10-byte file.
    block->SetSize(static_cast<size_t>(count));
    *buffer = block;
    return count;
}

// Takes the same two paths as the other overload, but the windowed bytes are copied into a block
// of their own, so these blocks do not keep the window from being reused.
int64_t FileBufferReaderWriter::TryReadVariableLengthBlock(size_t offset, size_t length, Buffer2* buffer) const {
    uint8_t* window = nullptr;
    const int64_t windowed = TryReadAhead(offset, length, &window);
    if (windowed != kNotReadAhead) {
        if (windowed <= 0) {
            return windowed;
        }
        Buffer2 block = bufferFactory_->CreateBuffer2(length, bufferFactory_->CalculateBufferCapacity(length));
        std::memcpy(Buffer2ViewAccessor::GetPointer(Buffer2View<uint8_t*>(block), nullptr), window,
                    static_cast<size_t>(windowed));
        block.SetSize(static_cast<size_t>(windowed));
        *buffer = std::move(block);
        return windowed;
    }
    uint64_t remembered = 0;
    const int64_t prepared = PrepareBlockRead(offset, length, &remembered);
    if (prepared <= 0) {
        return prepared;
    }
    int64_t count = -1;
    Buffer2 block;
    try {
        block = bufferFactory_->CreateBuffer2(length, bufferFactory_->CalculateBufferCapacity(length));
        count = ReadInto(Buffer2ViewAccessor::GetPointer(Buffer2View<uint8_t*>(block), nullptr), length, offset);
    } catch (...) {
        RestorePosition(remembered, false);
        throw;
    }
    RestorePosition(remembered, false);
    if (count < 0) {
        return -1;
    }
    block.SetSize(static_cast<size_t>(count));
    *buffer = std::move(block);
    return count;
}

// Callers must have checked file_. A size of 0 returns before any state changes.
size_t FileBufferReaderWriter::WriteBytes(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The window may hold bytes this write replaces. Blocks already handed out keep what they were
    // read with.
    DropReadAhead();
    // Set before fwrite because even a short write can leave bytes in the stream's buffer. A
    // successful flush clears unflushedWrites_, while written_ stays set and decides the fsync in
    // Close.
    unflushedWrites_ = true;
    written_ = true;
    const size_t written = std::fwrite(data, 1, size, file_);
    if (written != size) {
        const int error = errno;
        TAVRIN_DEBUG_ASSERT(false, "Tried to write [" << size << "] elements but only wrote [" << written
                                                      << "] elements. errno [" << error << "] [" << fullFilePath_
                                                      << "]");
    }
    return written;
}

size_t FileBufferReaderWriter::WriteByte(uint8_t value) {
    if (file_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(
            false, "Tried to write to file that was either never opened or already closed. [" << Printed() << "]");
        return 0;
    }
    return WriteBytes(&value, 1);
}

size_t FileBufferReaderWriter::Write(const std::shared_ptr<const IBuffer>& buffer) {
    if (file_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(
            false, "[" << Printed() << "] Trying to write to file that was either never opened or already closed.");
        return 0;
    }
    const auto range = BufferUtilities::GetDirectPointerOrAllocateCopy(buffer, 0, buffer->GetSize());
    return WriteBytes(range->GetPointer(), range->GetLength());
}

size_t FileBufferReaderWriter::Write(const Buffer2View<const uint8_t*>& view) {
    if (file_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(
            false, "[" << Printed() << "] Trying to write to file that was either never opened or already closed.");
        return 0;
    }
    Buffer2 contiguous = Buffer2ViewAccessor::EnsureContiguous(bufferFactory_, view);
    const uint8_t* data = Buffer2ViewAccessor::GetPointer(Buffer2View<uint8_t*>(contiguous), nullptr);
    return WriteBytes(data, contiguous.GetTotalSize());
}

void FileBufferReaderWriter::Flush() {
    if (file_ == nullptr) {
        return;
    }
    const int code = std::fflush(file_);
    // On failure the flag stays set, so the next window fill flushes again before it reads from
    // the descriptor.
    if (code == 0) {
        unflushedWrites_ = false;
    }
    if (code != 0) {
        const int error = errno;
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] fflush() failed in file writer with code [" << code
                                       << "] and errno [" << error << "]");
    }
}

bool FileBufferReaderWriter::TrySeek(uint64_t position) {
    return FileUtilities::TrySeek(file_, position, SeekOriginType::kBeginning);
}

// 0 can mean the start of the file or a failure; TryGetTotalSize below returns none instead, so
// there an empty file and a failure differ.
uint64_t FileBufferReaderWriter::GetCurrentPosition() const {
    uint64_t position = 0;
    return FileUtilities::TryGetCurrentPosition(file_, &position) ? position : 0;
}

boost::optional<uint64_t> FileBufferReaderWriter::TryGetTotalSize() const {
    uint64_t size = 0;
    if (!FileUtilities::TryGetFileSize(file_, &size)) {
        return boost::none;
    }
    return size;
}

void FileBufferReaderWriter::Close() {
    if (file_ == nullptr) {
        return;
    }
    // The flush must precede fsync, which covers only data already handed to the operating system.
    Flush();
    DropReadAhead();
    readAhead_.reset();
    // A file only read has nothing of this object's to make durable.
    const int syncCode = written_ ? fsync(fileno(file_)) : 0;
    if (syncCode != 0) {
        const int error = errno;
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] fsync() failed in file writer with code [" << syncCode
                                       << "] and errno [" << error << "]");
    }
    const int closeCode = std::fclose(file_);
    // fclose ends the stream's life even when it fails, so the pointer is cleared before the
    // result is checked and later calls cannot reuse it.
    file_ = nullptr;
    if (closeCode != 0) {
        const int error = errno;
        TAVRIN_DEBUG_ASSERT(false, "[" << Printed() << "] fclose() failed in file writer with code [" << closeCode
                                       << "] and errno [" << error << "]");
    }
}

}  // namespace memory
}  // namespace tavrin
