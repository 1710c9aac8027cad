#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/FileBufferReaderWriterFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "ExporterFilter.h"
#include "Media/ProcessedStreamException.h"
#include "PausingFifoReader.h"
#include "Pipeline/PayloadBuilder.h"
#include "StageTestServices.h"
#include "TsChunkFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using ::testing::HasSubstr;

std::shared_ptr<pipeline::Payload> ExporterTestPayload(const std::shared_ptr<memory::BufferFactory>& buffers,
                                                       const std::string& bytes, int64_t timeStamp,
                                                       pipeline::MediaType type = pipeline::MediaType::kVideo) {
    return pipeline::PayloadBuilder()
        .WithMediaType(type)
        .WithMediaProtocol(pipeline::MediaProtocol::kMp2t)
        .WithTimeStamp(microseconds(timeStamp))
        .WithMediaData(
            std::shared_ptr<const memory::IBuffer>(memory::BufferUtilities::CreateBufferWithData(buffers, bytes)))
        .BuildPayload();
}

class ExporterFilterTest : public ::testing::Test {
protected:
    std::shared_ptr<ExporterFilter> CreateFilter(const std::string& path, const std::string& name,
                                                 std::optional<milliseconds> duration) {
        return std::make_shared<ExporterFilter>(buffers_, files_, clock_, logger_, path, name, duration);
    }
    void Apply(ExporterFilter& filter, const std::shared_ptr<pipeline::Payload>& payload) {
        filter.ApplyFilter(payload, [this](pipeline::SharedPayloadFlow passed) { passed_.push_back(passed); });
    }

    tavrin::test::ScratchDirectory directory_{"exporter-filter"};
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<memory::FileBufferReaderWriterFactory> files_ =
        std::make_shared<memory::FileBufferReaderWriterFactory>(buffers_);
    std::shared_ptr<environment::ITimeProvider> clock_ = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Exporter", boost::none, false);
    std::vector<std::shared_ptr<pipeline::Payload>> passed_;
};

TEST_F(ExporterFilterTest, ChunkNamesFollowTheTemplateAndThePathJoin) {
    struct Case {
        std::string path;
        std::string name;
        std::optional<int32_t> index;
        std::string expected;
    };
    const std::string root = directory_.GetPath();
    const auto filter = CreateFilter(root, "part-%03d.ts", milliseconds(2000));
    EXPECT_EQ(filter->GetCurrentChunkName(), root + "/part-000.ts");
    const std::vector<Case> cases = {
        {root, "part-%03d.ts", 1, root + "/part-001.ts"},
        {root + "/", "part-%03d.ts", 1, root + "/part-001.ts"},
        {root, "%1%", 7, root + "/7"},
        {root, "a%d.ts", std::nullopt, root + "/a%d.ts"},
    };
    for (const auto& testCase : cases) {
        const auto named = CreateFilter(testCase.path, testCase.name, std::nullopt);
        EXPECT_EQ(named->GenerateCurrentChunkName(testCase.index), testCase.expected) << testCase.name;
    }
    EXPECT_ANY_THROW(CreateFilter(root, "no-directive.ts", milliseconds(2000)));
}

// Chunks hold [start, start + duration): equality opens the next one. A chunk file that cannot be
// opened (its folder is missing) is logged and its payloads skipped; the next chunk is written again.
// Other media types are passed on without being written.
TEST_F(ExporterFilterTest, RollsChunksByMediaTimeAndSkipsAChunkThatCannotBeOpened) {
    const std::string root = directory_.GetPath();
    ASSERT_EQ(::mkdir((root + "/c0").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root + "/c2").c_str(), 0700), 0);
    {
        // The file layer reports the file it cannot open as a debug assertion, besides throwing.
        tavrin::test::ExpectedDebugAssertions failedOpen;
        const auto filter = CreateFilter(root, "c%d/part.ts", milliseconds(2000));
        Apply(*filter, ExporterTestPayload(buffers_, "a", 0));
        Apply(*filter, ExporterTestPayload(buffers_, "b", 1000000));
        Apply(*filter, ExporterTestPayload(buffers_, "c", 1999999));
        Apply(*filter, ExporterTestPayload(buffers_, "T", 1999999, pipeline::MediaType::kText));
        Apply(*filter, ExporterTestPayload(buffers_, "d", 2000000));  // chunk 1: no folder
        Apply(*filter, ExporterTestPayload(buffers_, "e", 3000000));
        Apply(*filter, ExporterTestPayload(buffers_, "f", 4000000));  // chunk 2
        Apply(*filter, ExporterTestPayload(buffers_, "g", 3500000));  // earlier than its chunk start: stays
        EXPECT_EQ(filter->GetCurrentChunkName(), root + "/c2/part.ts");
        EXPECT_EQ(failedOpen.CountContaining("c1/part.ts"), 1u);
    }
    EXPECT_EQ(passed_.size(), 8u);
    EXPECT_EQ(directory_.ReadFile("c0/part.ts"), "abc");
    EXPECT_EQ(directory_.ReadFile("c2/part.ts"), "fg");
}

TEST(ExporterOptionsTest, PrintsAbsentFieldsAsNotAvailable) {
    IExporter::Options options;
    options.outputPath = "/tmp/out";
    options.chunkDuration = microseconds(2500999);
    std::ostringstream text;
    text << options;
    EXPECT_EQ(text.str(),
              "IExporter::Options[pipeName=N/A, outputPath=/tmp/out, chunkFilename=N/A, chunkDuration=2500999us]");
}

// The transport packets of two ffmpeg chunks exported to a FIFO of 4 KiB whose reader pauses longer
// than a pipe write may block: writes stop part-way and go on at the byte where they stopped, and the
// reader receives the chunks' bytes exactly, in order, none lost or repeated. ffprobe reads them and
// tshark finds nothing the input itself does not have.
class ExportToFifoTest : public ExporterFilterTest {
protected:
    std::string Expert(const std::string& path) {
        const auto shark = tavrin::test::ExternalProcess::Run({"tshark", "-r", path, "-q", "-z", "expert"});
        EXPECT_EQ(shark.exitCode, 0) << shark.errors;
        return shark.output;
    }

    TsChunkFiles chunks_;
};

TEST_F(ExportToFifoTest, ResumesPartialWritesWithoutLosingOrRepeatingBytes) {
    std::string expected;
    for (const auto* name : {TsChunkFiles::kFirst, TsChunkFiles::kSecond}) {
        std::ifstream file(chunks_.File(name), std::ios::binary);
        expected += std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const auto fifo = directory_.File("export.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PausingFifoReader reader(fifo, expected.size());
    ASSERT_TRUE(reader.WaitUntilOpen());
    std::string received;
    {
        ExporterFilter filter(buffers_, files_, clock_, logger_, fifo);
        for (size_t offset = 0; offset < expected.size(); offset += 188) {
            Apply(filter, ExporterTestPayload(buffers_, expected.substr(offset, 188), static_cast<int64_t>(offset)));
        }
        // What the pipe has not taken yet goes with the next payloads; a last empty payload pushes it on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reader.Received() < expected.size() && std::chrono::steady_clock::now() < deadline) {
            Apply(filter, ExporterTestPayload(buffers_, "", 0));
        }
        received = reader.Join();
    }
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    directory_.WriteFile("received.ts", received);
    directory_.WriteFile("expected.ts", expected);
    const auto probe =
        tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                                            "csv=p=0", directory_.File("received.ts")});
    EXPECT_EQ(probe.exitCode, 0) << probe.errors;
    EXPECT_THAT(probe.output, HasSubstr("h264"));
    EXPECT_THAT(probe.output, HasSubstr("aac"));
    EXPECT_EQ(Expert(directory_.File("received.ts")), Expert(directory_.File("expected.ts")));
}

// The importer's stream of two ffmpeg chunks through the exporter stage: every byte of both files
// arrives once, in order, through a FIFO whose reader pauses and resumes, and in one output file that
// holds its tail once the input stream ends.
class ExporterStageTest : public ExportToFifoTest {
protected:
    std::string ChunkBytes() const {
        std::string bytes;
        for (const auto* name : {TsChunkFiles::kFirst, TsChunkFiles::kSecond}) {
            std::ifstream file(chunks_.File(name), std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return bytes;
    }
    std::shared_ptr<IImporter> CreateImporter() {
        IImporter::Options options;
        options.protocol = pipeline::MediaProtocol::kMp2t;
        options.lastPacketInSegmentFlaggingStrategy = LastPacketInSegmentFlaggingStrategy::kAutomatic;
        options.autoStartOnEnqueue = false;
        return services_.MakeImporterFactory()->Create(options);
    }
    void ImportBothChunks(IImporter& importer) {
        importer.EnqueueFile(chunks_.File(TsChunkFiles::kFirst), false);
        importer.EnqueueFile(chunks_.File(TsChunkFiles::kSecond), true);
        importer.Start();
    }

    StageTestServices services_;
};

TEST_F(ExporterStageTest, APipeReaderThatPausesReceivesEveryByteOnce) {
    const std::string expected = ChunkBytes();
    const auto fifo = directory_.File("stage.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PausingFifoReader reader(fifo, expected.size());
    ASSERT_TRUE(reader.WaitUntilOpen());
    const auto importer = CreateImporter();
    IExporter::Options options;
    options.pipeName = fifo;
    options.outputPath = directory_.GetPath();
    options.chunkFilename = "ignored.ts";
    auto exporter = services_.MakeExporterFactory()->Create(importer->GetOutputStream()->GetStreamId(), options);
    ImportBothChunks(*importer);
    const std::string received = reader.Join();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_FALSE(std::ifstream(directory_.File("ignored.ts")).good());
    directory_.WriteFile("stage-received.ts", received);
    directory_.WriteFile("stage-expected.ts", expected);
    EXPECT_EQ(Expert(directory_.File("stage-received.ts")), Expert(directory_.File("stage-expected.ts")));
}

TEST_F(ExporterStageTest, OneFileHoldsTheWholeStreamWhenItEnds) {
    const std::string expected = ChunkBytes();
    const auto importer = CreateImporter();
    IExporter::Options options;
    options.outputPath = directory_.GetPath();
    options.chunkFilename = "whole%d.ts";
    auto exporter = services_.MakeExporterFactory()->Create(importer->GetOutputStream()->GetStreamId(), options);
    ImportBothChunks(*importer);
    // Nothing releases the exporter: the end of the input stream alone must bring the file up to date.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return directory_.ReadFile("whole%d.ts").size() == expected.size(); },
                                        std::chrono::seconds(10)))
        << directory_.ReadFile("whole%d.ts").size() << " of " << expected.size();
    EXPECT_TRUE(directory_.ReadFile("whole%d.ts") == expected);
}

TEST(ExporterCreationTest, AnUnknownInputIsRefused) {
    StageTestServices services;
    try {
        services.MakeExporterFactory()->Create(protocol::rtp::StreamIdentifier(424242), {});
        FAIL() << "no exception";
    } catch (const ProcessedStreamException& exception) {
        EXPECT_THAT(exception.what(), ::testing::EndsWith("Couldn't get exporter input stream ID [424242]"));
    }
}

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
