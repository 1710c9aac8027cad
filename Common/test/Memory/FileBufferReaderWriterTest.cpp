/*
 * Checks a file object that writes at a current position and reads blocks at explicit offsets,
 * together with the lower-level file functions. Each test works in a temporary folder and compares
 * results with bytes read through plain streams or with the dd and cmp commands. The recurring
 * rule is that reads leave the write position alone, so reads and writes can be mixed freely.
 * Failures come back as return values with a captured warning, while invalid enum values throw.
 * Further tests check that blocks survive later reads, writes, growth of the file and the reader's
 * destruction.
 */
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/FileBufferReaderWriterFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/MemoryTestSupport.h"
#include "Memory/FileBufferReaderWriter.h"
#include "Memory/FileUtilities.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <boost/optional/optional_io.hpp>
#include <iterator>

namespace tavrin {
namespace memory {
namespace test {
namespace {

using ConstView = Buffer2View<const uint8_t*>;
using Buffers = std::vector<std::shared_ptr<const IBuffer>>;

// The stream is closed when the function returns, so the bytes are in the file before a test opens
// it. An existing file is replaced.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators read raw characters, so whitespace bytes are kept. A file that cannot be
// opened yields no bytes.
Bytes ReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Joins the visited chunks, so the comparison does not depend on how a block is fragmented.
Bytes Contents(const IBuffer& buffer) {
    Bytes bytes;
    buffer.Visit([&](const uint8_t* data, size_t length) { bytes.insert(bytes.end(), data, data + length); });
    return bytes;
}

class FileBufferReaderWriterTest : public ::testing::Test {
protected:
    // Constructs the object directly, so a failed open still yields an object, whose IsOpen is
    // false. The factory reports the same failure as boost::none.
    std::shared_ptr<FileBufferReaderWriter> Open(const std::string& path, bool truncate) {
        return std::make_shared<FileBufferReaderWriter>(factory_, path, truncate);
    }

    std::shared_ptr<BufferFactory> factory_ = std::make_shared<BufferFactory>();
    TemporaryFolder folder_;
    CapturedWarnings warnings_;
};

TEST_F(FileBufferReaderWriterTest, KeepsOrTruncatesAnExistingFile) {
    const std::string path = folder_.File("ten");
    WriteFile(path, Iota(10));
    {
        auto file = Open(path, false);
        EXPECT_EQ(file->TryGetTotalSize(), boost::optional<uint64_t>(10));
        EXPECT_EQ(file->GetCurrentPosition(), 0u);
        // The writer says that it starts over the kept bytes.
        EXPECT_TRUE(warnings_.Contains("Opened existing file without truncating it: its [10] bytes are kept"));
        // The position starts at 0 even though ten bytes were kept, so this write replaces the
        // first byte and does not append. The other nine must remain.
        EXPECT_EQ(file->WriteByte(0xAA), 1u);
    }
    Bytes expected = Iota(10);
    expected[0] = 0xAA;
    EXPECT_EQ(ReadFile(path), expected);
    {
        auto file = Open(path, true);
        EXPECT_EQ(file->TryGetTotalSize(), boost::optional<uint64_t>(0));
    }
    const std::string missing = folder_.File("new");
    // Not truncating does not mean that the file must exist: a missing one is created, with size
    // 0.
    auto created = Open(missing, false);
    EXPECT_TRUE(created->IsOpen());
    EXPECT_EQ(created->TryGetTotalSize(), boost::optional<uint64_t>(0));
}

TEST_F(FileBufferReaderWriterTest, AFileThatCannotBeOpenedIsAFailure) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    FileBufferReaderWriterFactory factory(factory_);
    const std::string path = folder_.File("no/such/folder/file");
    // The parent folder is missing, so even a mode that creates files cannot open this path.
    EXPECT_EQ(factory.TryCreateReaderWriter(path, true), boost::none);
    EXPECT_TRUE(warnings_.Contains("Unable to open file with mode [kReadAndWrite] at destination [" + path));
    EXPECT_NE(factory.TryCreateReaderWriter(folder_.File("fine"), true), boost::none);

    auto closed = Open(path, false);
    EXPECT_FALSE(closed->IsOpen());
    // Writes report the number of bytes written, so 0 is the failure result here.
    EXPECT_EQ(closed->WriteByte(1), 0u);
    EXPECT_TRUE(
        warnings_.Contains("Tried to write to file that was either never opened or already closed. ["
                           "FileBufferReaderWriter[fullFilePath_=" +
                           path + "]]"));
    std::shared_ptr<const IBuffer> block;
    // A block read returns -1 for a failure, which keeps it apart from 0, the result at the end of
    // the file.
    EXPECT_EQ(closed->TryReadDefaultLengthBlock(0, &block), -1);
    EXPECT_TRUE(warnings_.Contains("Need to open the file before you can read from it."));
    // Closing an object that never opened must be accepted without an exception.
    closed->Close();
}

TEST_F(FileBufferReaderWriterTest, BlockReadsAtAnyOffsetLeaveThePosition) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const std::string path = folder_.File("data");
    WriteFile(path, Iota(10));
    auto file = Open(path, false);
    // Sets a position that none of the reads below uses as its offset, so the checks for 7 would
    // notice a read that moves it.
    ASSERT_TRUE(file->TrySeek(7));
    std::shared_ptr<const IBuffer> block;
    // Only 6 of the 10 bytes follow offset 4, so the count is less than the requested 4096 and the
    // block has the shorter size.
    EXPECT_EQ(file->TryReadVariableLengthBlock(4, 4096, &block), 6);
    EXPECT_EQ(Contents(*block), Iota(6, 4));
    EXPECT_EQ(file->GetCurrentPosition(), 7u);

    // Reads at or beyond the end return 0 and leave the caller's pointer as it was. A read of
    // length 0 inside the file also returns 0 but does replace it, with an empty block, so the
    // count alone does not tell whether the block changed.
    const auto kept = block;
    EXPECT_EQ(file->TryReadVariableLengthBlock(10, 1, &block), 0);
    EXPECT_EQ(file->TryReadVariableLengthBlock(11, 1, &block), 0);
    EXPECT_EQ(block, kept);
    EXPECT_EQ(file->TryReadVariableLengthBlock(3, 0, &block), 0);
    EXPECT_EQ(block->GetSize(), 0u);

    // One byte over the 4096 accepted above. The request is refused with -1 and is not shortened
    // to what is allowed.
    EXPECT_EQ(file->TryReadVariableLengthBlock(0, 4097, &block), -1);
    EXPECT_TRUE(warnings_.Contains("Trying to read [4097] bytes at a time, which is greater than max"));

    Buffer2 fragment;
    EXPECT_EQ(file->TryReadVariableLengthBlock(2, 3, &fragment), 3);
    EXPECT_EQ(BufferUtilities::Buffer2ViewToString(ConstView(fragment)), std::string("\x02\x03\x04", 3));

    uint8_t value = 0;
    // Offset 10 is one past the last byte; 9 is the last that can be read, and its value equals
    // its offset.
    EXPECT_FALSE(file->TryReadByte(10, &value));
    EXPECT_TRUE(warnings_.Contains("Unable to read byte from file at location [10]."));
    EXPECT_TRUE(file->TryReadByte(9, &value));
    EXPECT_EQ(value, 9);
    EXPECT_EQ(file->GetCurrentPosition(), 7u);
}

TEST_F(FileBufferReaderWriterTest, ReadsAndWritesInterleave) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto file = Open(folder_.File("log"), true);
    auto data = MakeBuffer(*factory_, Iota(100));
    EXPECT_EQ(file->Write(data), 100u);
    std::shared_ptr<const IBuffer> block;
    // A read between two writes. The position has to be 100 again afterwards, or the next byte
    // would land inside the data and not after it.
    EXPECT_EQ(file->TryReadVariableLengthBlock(0, 10, &block), 10);
    EXPECT_EQ(Contents(*block), Iota(10));
    EXPECT_EQ(file->GetCurrentPosition(), 100u);
    EXPECT_EQ(file->WriteByte(0xEE), 1u);
    uint8_t last = 0;
    EXPECT_TRUE(file->TryReadByte(100, &last));
    EXPECT_EQ(last, 0xEE);

    // Fragmented sources are written whole: a composite and a view across two fragments.
    auto joined = factory_->CreateBuffer(Buffers{MakeBuffer(*factory_, {1, 2}), MakeBuffer(*factory_, {3})});
    EXPECT_EQ(file->Write(joined), 3u);
    Buffer2 fragmented = MakeFragmented(factory_, {{4, 5}, {6, 7}});
    // The view skips the 4 and takes two bytes, 5 from the first fragment and 6 from the second.
    EXPECT_EQ(file->Write(ConstView(fragmented, 1, 2)), 2u);
    // The total is 100 + 1 + 3 + 2 = 106. The joined and fragmented writes begin at 101, after the
    // single byte at 100.
    EXPECT_EQ(file->TryGetTotalSize(), boost::optional<uint64_t>(106));
    EXPECT_EQ(file->TryReadVariableLengthBlock(101, 5, &block), 5);
    EXPECT_EQ(Contents(*block), (Bytes{1, 2, 3, 5, 6}));

    file->Close();
    // A second close must change nothing. Afterwards writes return 0 and the position reads as 0,
    // no longer 106.
    file->Close();
    EXPECT_EQ(file->Write(data), 0u);
    EXPECT_TRUE(warnings_.Contains("Trying to write to file that was either never opened or already closed."));
    EXPECT_EQ(file->GetCurrentPosition(), 0u);
}

TEST_F(FileBufferReaderWriterTest, DefaultBlocksCopyAFileThatCmpAndDdAgreeWith) {
    const std::string source = folder_.File("source");
    const std::string copy = folder_.File("copy");
    // Writes 5 × 1000 = 5000 random bytes, deliberately not a multiple of the default block
    // length.
    ASSERT_EQ(RunCommand("dd if=/dev/urandom of=" + source + " bs=1000 count=5 status=none"), 0);
    auto reader = Open(source, false);
    auto writer = Open(copy, true);
    std::vector<int64_t> counts;
    size_t offset = 0;
    for (;;) {
        Buffer2 block;
        const int64_t count = reader->TryReadDefaultLengthBlock(offset, &block);
        ASSERT_GE(count, 0);
        // A count of 0 marks the end and is the only way out of the loop besides a failed
        // assertion. Because reads do not move the position, the offset has to be advanced by the
        // count below.
        if (count == 0) {
            break;
        }
        counts.push_back(count);
        EXPECT_EQ(writer->Write(ConstView(block)), static_cast<size_t>(count));
        offset += static_cast<size_t>(count);
    }
    // One full default block and the rest: 4096 + 904 = 5000.
    EXPECT_EQ(counts, (std::vector<int64_t>{4096, 904}));
    // The copy has to be closed before cmp opens it from another process, so that no written bytes
    // are still held back in this one. The command exits with 0 when the files are equal.
    writer->Close();
    EXPECT_EQ(RunCommand("cmp -s " + source + " " + copy), 0);

    // A range cut out by dd equals the block read at the same offset.
    ASSERT_EQ(RunCommand("dd if=" + source + " of=" + folder_.File("range") + " bs=1 skip=1234 count=321 status=none"),
              0);
    std::shared_ptr<const IBuffer> block;
    EXPECT_EQ(reader->TryReadVariableLengthBlock(1234, 321, &block), 321);
    EXPECT_EQ(Contents(*block), ReadFile(folder_.File("range")));
}

// Blocks read one after the other come from a window read ahead; what the window holds must never
// hide a write through the object, bytes appended by another writer, or the position.
TEST_F(FileBufferReaderWriterTest, SmallSequentialReadsSeeWritesAndGrowth) {
    const std::string path = folder_.File("packets");
    ASSERT_EQ(RunCommand("dd if=/dev/urandom of=" + path + " bs=1000 count=70 status=none"), 0);
    const Bytes original = ReadFile(path);
    auto file = Open(path, false);
    // Gives the position a value that a read from the start would not leave behind; it is checked
    // again once the whole file has been read.
    ASSERT_TRUE(file->TrySeek(5));

    // Across several windows, and a last short block at the end; blocks kept keep their bytes while
    // later windows are read.
    Bytes read;
    size_t offset = 0;
    std::vector<int64_t> lastCounts;
    std::vector<std::pair<size_t, std::shared_ptr<const IBuffer>>> kept;
    for (;;) {
        std::shared_ptr<const IBuffer> block;
        const int64_t count = file->TryReadVariableLengthBlock(offset, 188, &block);
        ASSERT_GE(count, 0);
        if (count == 0) {
            break;
        }
        ASSERT_EQ(block->GetSize(), static_cast<size_t>(count));
        lastCounts.push_back(count);
        // Keeps the first block at or after each multiple of 30000. Offsets are multiples of 188,
        // so these are 0, 30080 and 60160, which is why three kept blocks are expected below.
        if (offset % 30000 < 188) {
            kept.emplace_back(offset, block);
        }
        const Bytes bytes = Contents(*block);
        read.insert(read.end(), bytes.begin(), bytes.end());
        offset += static_cast<size_t>(count);
    }
    EXPECT_EQ(read, original);
    ASSERT_EQ(kept.size(), 3u);
    for (const auto& [at, block] : kept) {
        // The kept blocks all have the full 188 bytes, since the short one at the end starts at
        // 69936 and is not kept.
        EXPECT_EQ(Contents(*block), Bytes(original.begin() + static_cast<std::ptrdiff_t>(at),
                                          original.begin() + static_cast<std::ptrdiff_t>(at + 188)));
    }
    // 372 full blocks cover 69936 bytes, which leaves 64 for the last one.
    EXPECT_EQ(lastCounts.back(), static_cast<int64_t>(70000 % 188));
    EXPECT_EQ(file->GetCurrentPosition(), 5u);

    // A write through the object over bytes already read ahead.
    Buffer2 block;
    // Two reads in sequence, so that the bytes after 376 may already be held in the window when
    // byte 400 is changed.
    EXPECT_EQ(file->TryReadVariableLengthBlock(0, 188, &block), 188);
    EXPECT_EQ(file->TryReadVariableLengthBlock(188, 188, &block), 188);
    ASSERT_TRUE(file->TrySeek(400));
    // Inverting all the bits guarantees a value different from the old one, so stale data cannot
    // pass by chance.
    EXPECT_EQ(file->WriteByte(static_cast<uint8_t>(original[400] ^ 0xFF)), 1u);
    std::shared_ptr<const IBuffer> after;
    EXPECT_EQ(file->TryReadVariableLengthBlock(376, 188, &after), 188);
    // The block starts at 376, so the changed byte 400 is at index 24. The position is 401, moved
    // by the write and not by the read.
    EXPECT_EQ(Contents(*after)[24], static_cast<uint8_t>(original[400] ^ 0xFF));
    EXPECT_EQ(file->GetCurrentPosition(), 401u);

    // Bytes appended by another writer once the reads reached the end.
    EXPECT_EQ(file->TryReadVariableLengthBlock(70000, 188, &after), 0);
    {
        // The stream appends and is closed at the brace, so its bytes are in the file before the
        // next read. The earlier result of 0 at offset 70000 must not be remembered.
        std::ofstream other(path, std::ios::binary | std::ios::app);
        other.write("\x01\x02\x03", 3);
    }
    EXPECT_EQ(file->TryReadVariableLengthBlock(70000, 188, &after), 3);
    EXPECT_EQ(Contents(*after), (Bytes{1, 2, 3}));
    // Spans the old end: the last original byte followed by the three appended ones.
    EXPECT_EQ(file->TryReadVariableLengthBlock(69999, 4, &block), 4);
    EXPECT_EQ(BufferUtilities::Buffer2ViewToString(ConstView(block)),
              std::string(1, static_cast<char>(original[69999])) + "\x01\x02\x03");
}

// Blocks of windows read again and again: a block dropped at once and one kept past the reader's
// close and destruction both keep their own bytes.
TEST_F(FileBufferReaderWriterTest, WindowBlocksKeepTheirBytesAndOutliveTheirReader) {
    const std::string path = folder_.File("chunk");
    ASSERT_EQ(RunCommand("dd if=/dev/urandom of=" + path + " bs=188 count=1000 status=none"), 0);
    const Bytes original = ReadFile(path);
    auto file = Open(path, false);
    std::vector<std::shared_ptr<const IBuffer>> kept;
    for (int pass = 0; pass < 2; ++pass) {
        // The file holds 1000 blocks of 188 bytes, so every read here is full and no short block
        // occurs.
        for (size_t offset = 0; offset < original.size(); offset += 188) {
            std::shared_ptr<const IBuffer> block;
            ASSERT_EQ(file->TryReadVariableLengthBlock(offset, 188, &block), 188);
            const Bytes expected(original.begin() + static_cast<std::ptrdiff_t>(offset),
                                 original.begin() + static_cast<std::ptrdiff_t>(offset + 188));
            ASSERT_EQ(Contents(*block), expected) << "pass " << pass << ", offset " << offset;
            // The first pass drops each block at once. The second keeps every tenth, since 1880 is
            // 10 × 188, which makes 100 blocks and puts the one with index i at offset i * 1880.
            if (pass == 1 && offset % 1880 == 0) {
                kept.push_back(block);
            }
        }
    }
    file->Close();
    // Releases the reader completely, so the kept blocks must own or share the memory behind their
    // bytes.
    file.reset();
    ASSERT_EQ(kept.size(), 100u);
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto offset = static_cast<std::ptrdiff_t>(i * 1880);
        EXPECT_EQ(Contents(*kept[i]), Bytes(original.begin() + offset, original.begin() + offset + 188)) << i;
    }
}

TEST(FileUtilitiesTest, ExistenceModesSeeksAndSizes) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    TemporaryFolder folder;
    CapturedWarnings warnings;
    EXPECT_FALSE(FileUtilities::DoesFileExist(folder.File("missing/file")));
    EXPECT_FALSE(FileUtilities::DoesFileExist(folder.File("missing")));
    // Existence is not limited to regular files: a folder counts, and so does the FIFO made below,
    // which is used again at the end.
    EXPECT_TRUE(FileUtilities::DoesFileExist(folder.Path()));
    ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
    EXPECT_TRUE(FileUtilities::DoesFileExist(folder.File("fifo")));

    std::ostringstream printed;
    // Values without an enumerator are printed with the type name and the number, and the
    // exception messages further down contain the same text.
    printed << FileModeType::kUpdate << " " << static_cast<FileModeType>(7) << " " << SeekOriginType::kEnd << " "
            << static_cast<SeekOriginType>(3);
    EXPECT_EQ(printed.str(),
              "kUpdate [Unknown tavrin::memory::FileModeType=7] kEnd [Unknown tavrin::memory::SeekOriginType=3]");
    EXPECT_NE(ThrownMessage([&] {
                  // An unknown mode is a caller's error and throws. A valid mode on a missing file
                  // only returns a null pointer with a warning, as the next check shows.
                  FileUtilities::SafelyOpenFile(folder.File("x"), static_cast<FileModeType>(7), FileType::kBinary);
              }).find("Unexpected FileModeType [[Unknown tavrin::memory::FileModeType=7]] passed to SafelyOpenFile()"),
              std::string::npos);
    EXPECT_EQ(FileUtilities::SafelyOpenFile(folder.File("missing"), FileModeType::kReadOnly, FileType::kBinary),
              nullptr);
    EXPECT_TRUE(warnings.Contains("Unable to open file with mode [kReadOnly] at destination ["));

    // The null file is reported even though the origin is invalid as well, so the call returns
    // false and does not throw for the origin.
    EXPECT_FALSE(FileUtilities::TrySeek(nullptr, 0, static_cast<SeekOriginType>(9)));
    EXPECT_TRUE(warnings.Contains("Need to open the file before you can seek into it."));

    FILE* file = FileUtilities::SafelyOpenFile(folder.File("hundred"), FileModeType::kReadAndWrite, FileType::kBinary);
    ASSERT_NE(file, nullptr);
    // Starts from a value that is not the expected one, so the 0 below shows that the function
    // really stored a result.
    uint64_t size = 99;
    EXPECT_TRUE(FileUtilities::TryGetFileSize(file, &size));
    EXPECT_EQ(size, 0u);
    const Bytes hundred = Iota(100);
    std::fwrite(hundred.data(), 1, hundred.size(), file);
    // Moves away from the end, so that the size query has to find 100 from position 10 and then
    // put the position back to 10.
    EXPECT_TRUE(FileUtilities::TrySeek(file, 10, SeekOriginType::kBeginning));
    EXPECT_TRUE(FileUtilities::TryGetFileSize(file, &size));
    EXPECT_EQ(size, 100u);
    uint64_t position = 0;
    EXPECT_TRUE(FileUtilities::TryGetCurrentPosition(file, &position));
    EXPECT_EQ(position, 10u);
    EXPECT_NE(ThrownMessage([&] {
                  FileUtilities::TrySeek(file, 0, static_cast<SeekOriginType>(3));
              }).find("Unexpected SeekOriginType [[Unknown tavrin::memory::SeekOriginType=3]] passed to Seek()"),
              std::string::npos);
    std::fclose(file);

    // A FIFO cannot tell its position.
    FILE* fifo = std::fopen(folder.File("fifo").c_str(), "r+");
    // Opening the FIFO for reading and writing avoids waiting for a second process to open the
    // other end.
    ASSERT_NE(fifo, nullptr);
    // The size query first asks for the position, which a FIFO refuses with ESPIPE. Both levels
    // warn: one with the error code, the other saying that the size could not be found.
    EXPECT_FALSE(FileUtilities::TryGetFileSize(fifo, &size));
    EXPECT_TRUE(warnings.Contains("Not able to determine current file position with error code [" +
                                  std::to_string(ESPIPE) + "]"));
    EXPECT_TRUE(warnings.Contains("Not able to get current position of file while retrieving file size"));
    std::fclose(fifo);
}

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
