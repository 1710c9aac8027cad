#include "FilterTestClock.h"
#include "H264SupplementalEnhancementInformation.h"
#include "NielsenId3Tag.h"
#include "Scte35AdMarker.h"

#include "Media/AncillaryDataManager.h"
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/AncillaryPipe.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/NamedPipeBase.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Common/Threading/Thread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using memory::NamedPipeResultStatus;

std::shared_ptr<const memory::IBuffer> AncillaryPipeHex(const std::string& hex) {
    const std::vector<uint8_t> bytes = crypto::test::FromHex(hex);
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    }
    return buffer;
}

std::shared_ptr<IAncillaryMessage> Sei(const std::string& hex) {
    return std::make_shared<H264SupplementalEnhancementInformation>(AncillaryPipeHex(hex));
}

bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

size_t CountLinesContaining(const tavrin::test::CapturingLogSink& log, const std::string& text) {
    size_t count = 0;
    for (const auto& line : log.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class AncillaryDataManagerFactoryTest : public ::testing::Test {
protected:
    std::shared_ptr<AncillaryDataManagerFactory> MakeFactory(const boost::optional<std::string>& name,
                                                             const boost::optional<uint64_t>& size) {
        return std::make_shared<AncillaryDataManagerFactory>(
            std::make_shared<environment::TimeProvider>(), std::make_shared<memory::BufferFactory>(),
            services_.producerConsumerThreadFactory,
            std::make_shared<network::AncillaryDataOptions>(name, size, boost::none, boost::none, boost::none),
            logger_);
    }

    // The process-wide throttles of the pipe's warnings run on it, so no earlier test holds a line back.
    test::FilterTestClock clock_;
    tavrin::test::ScratchDirectory directory_{"ancillary"};
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Ancillary", boost::none, true);
    tavrin::test::CapturingLogSink log_;
};

TEST_F(AncillaryDataManagerFactoryTest, WithoutANameAndASizeNoPipeIsUsed) {
    const std::string path = directory_.File("fifo");
    struct Case {
        const char* name;
        boost::optional<std::string> pipeName;
        boost::optional<uint64_t> bufferSize;
    };
    const std::vector<Case> cases = {
        {"name only", path, boost::none},
        {"size only", boost::none, uint64_t{65536}},
        {"neither", boost::none, boost::none},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(MakeFactory(c.pipeName, c.bufferSize)->TryCreateDataManager()) << c.name;
        EXPECT_FALSE(Exists(path)) << c.name;
    }
    EXPECT_EQ(CountLinesContaining(log_, "Not using ancillary pipe"), cases.size());
}

TEST_F(AncillaryDataManagerFactoryTest, AFifoThatCannotBeCreatedOrOpenedFailsAndKeepsNothing) {
    const std::string fresh = directory_.File("fresh");
    const std::string existing = directory_.File("existing");
    ASSERT_EQ(mkfifo(existing.c_str(), 0600), 0);
    const std::string unreachable = directory_.File("missing-folder/fifo");
    struct Case {
        const char* name;
        std::string path;
        std::string failure;
        bool existsAfterwards;
    };
    const std::vector<Case> cases = {
        {"no reader, FIFO made here: removed again", fresh, "Failed to open ancillary pipe [" + fresh + "]", false},
        {"no reader, FIFO there before: left in place", existing, "Failed to open ancillary pipe [" + existing + "]",
         true},
        {"folder missing", unreachable, "Failed to create ancillary pipe [" + unreachable + "]", false},
    };
    for (const auto& c : cases) {
        const auto factory = MakeFactory(c.path, uint64_t{4096});
        const std::string failure = tavrin::test::FailureOf([&factory] { factory->TryCreateDataManager(); });
        EXPECT_NE(failure.find("Media/src/AncillaryDataManager.cpp:"), std::string::npos) << c.name << ": " << failure;
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.name << ": " << failure;
        EXPECT_EQ(Exists(c.path), c.existsAfterwards) << c.name;
        EXPECT_TRUE(log_.Contains(c.failure)) << c.name;
    }
}

// The records as another process reads them from the FIFO; their Base64 lines decoded by coreutils.
TEST_F(AncillaryDataManagerFactoryTest, WritersShareOnePipeWhoseRecordsAnotherProcessReads) {
    const std::string path = directory_.File("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Holds a read end until the reader process has opened its own, so that opening for writing,
    // which never waits, finds a reader.
    const int placeholder = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(placeholder, 0);
    tavrin::test::ExternalProcess reader({"cat", path});

    const auto factory = MakeFactory(path, uint64_t{65536});
    auto first = factory->TryCreateDataManager();
    ASSERT_TRUE(first);
    EXPECT_TRUE(log_.Contains("Using ancillary pipe [" + path + "]"));
    auto second = factory->TryCreateDataManager();
    ASSERT_TRUE(second);
    EXPECT_EQ(first->get(), second->get());

    struct Message {
        std::shared_ptr<IAncillaryMessage> message;
        std::string idLine;
        std::string payloadHex;
    };
    const std::vector<Message> messages = {
        {std::make_shared<NielsenId3Tag>(AncillaryPipeHex("49443304000000000000")), "Nielsen ID3",
         "49443304000000000000"},
        {Sei("ff0502aabbcc"), "H264_SEI 260", "aabbcc"},
        {std::make_shared<Scte35AdMarker>(AncillaryPipeHex("fc302000")), "SCTE-35", "fc302000"},
        {Sei("0500"), "H264_SEI 5", ""},
    };
    for (const auto& m : messages) {
        EXPECT_TRUE((*first)->GetAncillaryPipe()->Write(m.message));
    }
    // The reader process has the FIFO open once bytes have reached it.
    ASSERT_TRUE(tavrin::test::WaitUntil([&reader] { return reader.ReadOutput().size() > 0; }));
    close(placeholder);
    ASSERT_TRUE(tavrin::test::WaitUntil([&reader, &messages] {
        const std::string output = reader.ReadOutput();
        size_t ends = 0;
        for (size_t at = output.find("\n\n"); at != std::string::npos; at = output.find("\n\n", at + 2)) {
            ++ends;
        }
        return ends == messages.size();
    }));

    first = boost::none;
    EXPECT_TRUE(Exists(path));
    second = boost::none;
    EXPECT_EQ(reader.Wait(std::chrono::seconds(10)), 0) << "the reader sees the end of the stream";
    EXPECT_TRUE(Exists(path)) << "a FIFO that was there before is left in place";

    std::istringstream records(reader.ReadOutput());
    for (const auto& m : messages) {
        std::string idLine;
        std::string length;
        std::string base64;
        std::string empty = "unread";
        std::getline(records, idLine);
        std::getline(records, length);
        std::getline(records, base64);
        std::getline(records, empty);
        EXPECT_EQ(idLine, m.idLine);
        EXPECT_EQ(length, std::to_string(base64.size())) << m.idLine;
        EXPECT_EQ(base64.size() % 4, 0u) << m.idLine;
        EXPECT_EQ(empty, "") << m.idLine;
        const auto decoded = tavrin::test::ExternalProcess::Run({"base64", "-d"}, base64);
        ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        EXPECT_EQ(crypto::test::ToHex(std::vector<uint8_t>(decoded.output.begin(), decoded.output.end())), m.payloadHex)
            << m.idLine;
    }
    EXPECT_TRUE(records.peek() == std::char_traits<char>::eof());

    // Once every writer has let go, the next one gets a new pipe.
    const int placeholderAgain = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(placeholderAgain, 0);
    const auto third = factory->TryCreateDataManager();
    ASSERT_TRUE(third);
    EXPECT_EQ(CountLinesContaining(log_, "Using ancillary pipe [" + path + "]"), 2u);
    close(placeholderAgain);
}

// A reader that keeps the FIFO open but stops reading: a record larger than the FIFO holds waits its
// 10 s in the write, is reported with "Timeout" and dropped, and the writer goes on.
TEST_F(AncillaryDataManagerFactoryTest, ARecordTheReaderDoesNotTakeTimesOutAndIsDropped) {
    const std::string path = directory_.File("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto manager = MakeFactory(path, uint64_t{65536})->TryCreateDataManager();
    ASSERT_TRUE(manager);
    const auto started = std::chrono::steady_clock::now();
    // 96 KiB of payload: 128 KiB of Base64, twice what a FIFO holds by default.
    ASSERT_TRUE((*manager)->GetAncillaryPipe()->Write(Sei("0501" + std::string(2 * 96 * 1024, 'a'))));
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return log_.Contains("] to ancillary pipe with status [Timeout]"); },
                                        std::chrono::seconds(20)));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(9900));
    EXPECT_LT(waited, std::chrono::seconds(15));
    manager = boost::none;
    close(reader);
}

// A named pipe under the test's control: each write is recorded, answered with the set status and,
// while held, waits until released.
class FakeNamedPipe : public memory::NamedPipeBase {
public:
    void Print(std::ostream* stream) const override { *stream << "FakeNamedPipe"; }
    bool Create() override { return created; }
    void Destroy() override { Release(); }
    bool Exists() const override { return exists; }
    std::string GetPath() const override { return "fake"; }
    bool TryOpen(const memory::NamedPipeType& type) override {
        EXPECT_EQ(type, memory::NamedPipeType::kWrite);
        return opens;
    }
    void Close() override {}
    bool IsOpen() const override { return opens; }
    Result Read(void*, size_t, const boost::optional<std::chrono::milliseconds>&) override {
        return {NamedPipeResultStatus::kFailed, 0};
    }
    Result Write(const void* data, size_t size, const boost::optional<std::chrono::milliseconds>& timeout) override {
        std::unique_lock<std::mutex> lock(mutex);
        written.emplace_back(static_cast<const char*>(data), size);
        timeouts.push_back(timeout);
        writerThreads.push_back(threading::Thread::GetThreadNameWithId(std::this_thread::get_id()));
        changed.notify_all();
        changed.wait(lock, [this] { return !held; });
        return {status, status == NamedPipeResultStatus::kOk ? size : 0};
    }

    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
        changed.notify_all();
    }
    size_t WaitForWrites(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [this, count] { return written.size() >= count; });
        return written.size();
    }
    std::vector<std::string> Written() {
        std::lock_guard<std::mutex> lock(mutex);
        return written;
    }

    bool exists = true;
    bool created = true;
    bool opens = true;
    NamedPipeResultStatus status = NamedPipeResultStatus::kOk;
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    std::vector<std::string> written;
    std::vector<boost::optional<std::chrono::milliseconds>> timeouts;
    std::vector<std::string> writerThreads;
};

class AncillaryPipeTest : public ::testing::Test {
protected:
    std::unique_ptr<AncillaryPipe> MakePipe(size_t maxQueueSize = 1000) {
        return std::make_unique<AncillaryPipe>(namedPipe_, services_.producerConsumerThreadFactory, maxQueueSize,
                                               logger_);
    }

    test::FilterTestClock clock_;
    std::shared_ptr<FakeNamedPipe> namedPipe_ = std::make_shared<FakeNamedPipe>();
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Ancillary", boost::none, true);
    tavrin::test::CapturingLogSink log_;
};

TEST_F(AncillaryPipeTest, RefusesMessagesUntilTheFifoIsCreatedAndOpen) {
    struct Case {
        const char* name;
        bool exists;
        bool create;
        bool open;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"neither created nor open", false, false, false, false},
        {"created, open fails", false, true, false, false},
        {"there before, open", true, false, true, true},
        {"created here, open", false, true, true, true},
    };
    for (const auto& c : cases) {
        namedPipe_ = std::make_shared<FakeNamedPipe>();
        namedPipe_->exists = c.exists;
        namedPipe_->created = c.create;
        namedPipe_->opens = c.open;
        auto pipe = MakePipe();
        EXPECT_EQ(pipe->TryCreateFifo(), c.exists || c.create) << c.name;
        EXPECT_EQ(pipe->TryOpen(), c.open) << c.name;
        EXPECT_EQ(pipe->Write(Sei("0501aa")), c.accepted) << c.name;
        EXPECT_EQ(pipe->GetWriterQueue()->IsStarted(), c.open) << c.name;
        if (c.accepted) {
            EXPECT_EQ(namedPipe_->WaitForWrites(1), 1u) << c.name;
            EXPECT_EQ(namedPipe_->Written()[0], "H264_SEI 5\n4\nqg==\n\n") << c.name;
            std::lock_guard<std::mutex> lock(namedPipe_->mutex);
            EXPECT_EQ(namedPipe_->timeouts[0].value_or(std::chrono::milliseconds(0)).count(), 10000) << c.name;
            EXPECT_EQ(namedPipe_->writerThreads[0], "AncillaryPipePCT-consumer") << c.name;
        }
    }
    // One throttle for both refusals, shared by every pipe: the first is written, the second counted.
    EXPECT_EQ(CountLinesContaining(log_, "Pipe [FakeNamedPipe] is not created"), 1u);
    EXPECT_EQ(CountLinesContaining(log_, "Pipe [FakeNamedPipe] is not open for writing"), 0u);
}

// A reader that stops reading holds the writer in its write; meanwhile producers on several threads
// fill the queue, the earliest messages give way and the overflow is reported once per 2 s.
TEST_F(AncillaryPipeTest, AFullQueueDropsTheEarliestMessagesWhileTheWriterWaits) {
    namedPipe_->held = true;
    auto pipe = MakePipe(1000);
    ASSERT_TRUE(pipe->TryCreateFifo());
    ASSERT_TRUE(pipe->TryOpen());
    ASSERT_TRUE(pipe->Write(Sei("0501ff")));
    ASSERT_EQ(namedPipe_->WaitForWrites(1), 1u) << "the writer waits in the first message's write";

    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&pipe, t] {
            for (int i = 0; i < kPerThread; ++i) {
                char hex[16];
                std::snprintf(hex, sizeof(hex), "0502%02x%02x", t, i % 256);
                EXPECT_TRUE(pipe->Write(Sei(hex)));
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    // The last message of one producer is kept: the newest give way last.
    ASSERT_TRUE(pipe->Write(Sei("0503eeeeee")));
    EXPECT_EQ(CountLinesContaining(log_,
                                   "Overflow at PCT with error message [Queue size [1000] >= max size [1000]], "
                                   "this: [PCT[Name=AncillaryPipePCT, IsStarted=1"),
              1u);

    namedPipe_->Release();
    ASSERT_EQ(namedPipe_->WaitForWrites(1001), 1001u);
    pipe.reset();
    const auto written = namedPipe_->Written();
    EXPECT_EQ(written.size(), 1001u) << "the dropped messages are not written";
    EXPECT_EQ(written.front(), "H264_SEI 5\n4\n/w==\n\n");
    EXPECT_EQ(written.back(), "H264_SEI 5\n4\n7u7u\n\n");
}

TEST_F(AncillaryPipeTest, AFailedWriteIsReportedWithTheRecordAndTheNextMessageIsTried) {
    namedPipe_->status = NamedPipeResultStatus::kTimeout;
    auto pipe = MakePipe();
    ASSERT_TRUE(pipe->TryCreateFifo());
    ASSERT_TRUE(pipe->TryOpen());
    ASSERT_TRUE(pipe->Write(Sei("0501aa")));
    ASSERT_TRUE(pipe->Write(std::make_shared<Scte35AdMarker>(AncillaryPipeHex("fc"))));
    ASSERT_EQ(namedPipe_->WaitForWrites(2), 2u);
    ASSERT_TRUE(tavrin::test::WaitUntil([this] {
        return log_.Contains(
            "Failed to write a message [H264_SEI 5\n4\nqg==\n\n] to ancillary pipe with status "
            "[Timeout]");
    }));
    EXPECT_EQ(CountLinesContaining(log_, "Failed to write a message"), 1u) << "throttled to one per 2 s";
}

TEST(AncillaryPipeTextTest, StatusTextsAndTheLogForms) {
    const std::vector<std::pair<int32_t, std::string>> statuses = {
        {0, "Ok"},
        {1, "End of File"},
        {2, "Failed"},
        {3, "Timeout"},
        {7, "[Unknown tavrin::memory::NamedPipeResultStatus=7]"},
    };
    for (const auto& s : statuses) {
        EXPECT_EQ(memory::ToStdString(static_cast<NamedPipeResultStatus>(s.first)), s.second);
    }
    const std::shared_ptr<IAncillaryMessage> message = Sei("ff0502aabbcc");
    const auto formatBuffer = std::make_shared<memory::Base64FormatBuffer>();
    std::ostringstream brief;
    brief << AncillaryPipe::LogPrintHelper{message, formatBuffer};
    EXPECT_EQ(brief.str(), "H264_SEI");
    std::ostringstream verbose;
    verbose << logging::LoggingVerbosityHelper::Verbose << AncillaryPipe::LogPrintHelper{message, formatBuffer};
    EXPECT_EQ(verbose.str(), "H264_SEI 260\n4\nqrvM\n\n");
}

}  // namespace
}  // namespace media
}  // namespace tavrin
