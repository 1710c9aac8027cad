/*
 * Runs a FIFO wrapper against real counterparts: shell commands in child processes, raw
 * descriptors and other threads hold the opposite end. Tests built on the fixture share its
 * temporary folder, logger and captured log, and judge a call by its status, its count of
 * processed bytes and the lines it logged. The order of opening matters throughout, since a FIFO's
 * write end cannot be opened without blocking until a reader exists, and the end of the stream is
 * seen only once the writers have closed. The closing test needs no FIFO: it checks generated pipe
 * names while changing TMPDIR, which it then puts back.
 */
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/NamedPipeFactory.h"
#include "Common/Memory/Posix/NamedPipe.h"
#include "CommonTest/MemoryTestSupport.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace tavrin {
namespace memory {
namespace test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kPeerTimeout{10000};

// A shell command run as a separate process; waited for at the end.
class Peer {
public:
    explicit Peer(const std::string& command) {
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and stdio buffers
            // inherited from the test process, which would otherwise run and be flushed a second
            // time in the child.
            _exit(127);
        }
    }
    ~Peer() { Wait(); }

    // Reaps the child once and remembers its exit code. Setting pid_ to -1 makes later calls,
    // including the one from the destructor, return the stored code instead of waiting on a
    // process that is gone. The result is -1 if the fork failed or the child was ended by a
    // signal.
    int Wait() {
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

// A clock that never moves.
class StandingTimeProvider : public environment::TimeProvider {
public:
    // Returns the same default-constructed time point on each call, so the difference between two
    // readings is zero.
    SteadyClockTimePoint GetSteadyClockTimePoint() const override { return SteadyClockTimePoint(); }
};

// Yields an empty Bytes when the file cannot be opened, so a missing file shows up as a failed
// comparison and not as an exception.
Bytes NamedPipeReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

class NamedPipeTest : public ::testing::Test {
protected:
    // A null clock selects the real TimeProvider. This only builds the object: tests call Create()
    // themselves, or leave it out to work on a path that another pipe or the test has made.
    std::shared_ptr<posix::NamedPipe> MakePipe(const std::string& path,
                                               std::shared_ptr<const environment::ITimeProvider> clock = nullptr) {
        return std::make_shared<posix::NamedPipe>(
            path, MakeFactory(), clock ? clock : std::make_shared<environment::TimeProvider>(), logger_);
    }

    std::string Fifo() const { return folder_.File("fifo"); }

    // A file of random bytes made by dd.
    Bytes RandomFile(const std::string& name, size_t kilobytes) const {
        // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used
        // in a function that returns Bytes.
        EXPECT_EQ(RunCommand("dd if=/dev/urandom of=" + folder_.File(name) +
                             " bs=1024 count=" + std::to_string(kilobytes) + " status=none"),
                  0);
        return NamedPipeReadFile(folder_.File(name));
    }

    // Opens the write end once a reader has appeared.
    static bool OpenWriteEndWithin(posix::NamedPipe* pipe, milliseconds limit) {
        // The deadline is looked at only after a failed attempt, so the open is tried at least
        // once even with a limit of zero. Between attempts the loop sleeps 5 ms.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!pipe->TryOpen(NamedPipeType::kWrite)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }

    TemporaryFolder folder_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("NamedPipe", boost::none, true);
    tavrin::test::CapturingLogSink log_;
};

TEST_F(NamedPipeTest, ReadsWhatDdWritesThenTheEndOfTheStream) {
    // 96 KiB is 98304 bytes, which dd sends as 98 blocks of 1000 and one of 304. Read therefore
    // has to gather many pieces before it can report the full count.
    const Bytes sent = RandomFile("source", 96);
    auto pipe = MakePipe(Fifo());
    ASSERT_TRUE(pipe->Create());
    ASSERT_TRUE(pipe->TryOpen(NamedPipeType::kRead));
    Peer dd("dd if=" + folder_.File("source") + " of=" + Fifo() + " bs=1000 status=none");
    Bytes received(sent.size());
    const auto result = pipe->Read(received.data(), received.size(), kPeerTimeout);
    EXPECT_EQ(result.status, NamedPipeResultStatus::kOk);
    EXPECT_EQ(result.processed, sent.size());
    EXPECT_EQ(received, sent);
    // Waiting for dd first guarantees that its write end is closed, so the next read meets the end
    // of the stream and not just an empty pipe.
    EXPECT_EQ(dd.Wait(), 0);
    uint8_t more = 0;
    const auto end = pipe->Read(&more, 1, kPeerTimeout);
    EXPECT_EQ(end.status, NamedPipeResultStatus::kEndOfFile);
    EXPECT_EQ(end.processed, 0u);
}

TEST_F(NamedPipeTest, CatReceivesWhatIsWritten) {
    const Bytes sent = RandomFile("source", 200);
    auto pipe = MakePipe(Fifo());
    ASSERT_TRUE(pipe->Create());
    Peer cat("cat " + Fifo() + " > " + folder_.File("received"));
    // cat blocks in its own open until a writer appears, and the shell needs a moment to start it,
    // so the write end has to be polled for.
    ASSERT_TRUE(OpenWriteEndWithin(pipe.get(), kPeerTimeout));
    const auto result = pipe->Write(sent.data(), sent.size(), kPeerTimeout);
    EXPECT_EQ(result.status, NamedPipeResultStatus::kOk);
    EXPECT_EQ(result.processed, sent.size());
    // cat finishes only when the last write end is closed. Waiting for it before this Close would
    // hang the test.
    pipe->Close();
    EXPECT_EQ(cat.Wait(), 0);
    EXPECT_EQ(RunCommand("cmp -s " + folder_.File("source") + " " + folder_.File("received")), 0);
}

TEST_F(NamedPipeTest, AShortStreamEndsTheReadWithTheBytesMoved) {
    RandomFile("source", 1);
    auto pipe = MakePipe(Fifo());
    ASSERT_TRUE(pipe->Create());
    ASSERT_TRUE(pipe->TryOpen(NamedPipeType::kRead));
    // head sends 40 bytes and exits while the reader asks for 100. The read ends with kEndOfFile,
    // yet the 40 bytes already moved must still be counted.
    Peer head("head -c 40 " + folder_.File("source") + " > " + Fifo());
    uint8_t buffer[100];
    const auto result = pipe->Read(buffer, sizeof(buffer), kPeerTimeout);
    EXPECT_EQ(result.status, NamedPipeResultStatus::kEndOfFile);
    EXPECT_EQ(result.processed, 40u);
    EXPECT_TRUE(log_.Contains("read() EOF, pipePath: [" + Fifo() + "]"));
}

TEST_F(NamedPipeTest, SkipReportsTheTotalDiscarded) {
    const Bytes sent = RandomFile("source", 30);
    auto pipe = MakePipe(Fifo());
    ASSERT_TRUE(pipe->Create());
    ASSERT_TRUE(pipe->TryOpen(NamedPipeType::kRead));
    Peer dd("dd if=" + folder_.File("source") + " of=" + Fifo() + " bs=512 status=none");
    const auto skipped = pipe->Skip(20000, kPeerTimeout);
    EXPECT_EQ(skipped.status, NamedPipeResultStatus::kOk);
    EXPECT_EQ(skipped.processed, 20000u);
    Bytes rest(sent.size() - 20000);
    // The source holds 30720 bytes, so 10720 are left after the skip. Comparing them with the
    // source from offset 20000 shows that Skip took neither a byte too many nor one too few.
    const auto read = pipe->Read(rest.data(), rest.size(), kPeerTimeout);
    EXPECT_EQ(read.processed, rest.size());
    EXPECT_EQ(rest, Bytes(sent.begin() + 20000, sent.end()));
    uint8_t more[16];
    // Skip takes only a count, so the array serves for its size and stays unfilled. With dd's data
    // used up, nothing is discarded and the end of the stream is reported.
    const auto end = pipe->Skip(sizeof(more), kPeerTimeout);
    EXPECT_EQ(end.status, NamedPipeResultStatus::kEndOfFile);
    EXPECT_EQ(end.processed, 0u);
}

TEST_F(NamedPipeTest, WriteToAGoneReaderFailsWithoutSigpipe) {
    auto pipe = MakePipe(Fifo());
    ASSERT_TRUE(pipe->Create());
    // With no reader on the FIFO, opening the write end fails with ENXIO instead of waiting for
    // one.
    EXPECT_FALSE(pipe->TryOpen(NamedPipeType::kWrite));
    EXPECT_TRUE(log_.Contains("[open()] failed: [" + std::to_string(ENXIO) + "], pipePath: [" + Fifo() + "]"));
    // This reader exists just long enough for the write end to open. Closing it afterwards leaves
    // the pipe open with nobody to read, the state in which write() gives EPIPE and raises
    // SIGPIPE.
    const int reader = open(Fifo().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_NE(reader, -1);
    ASSERT_TRUE(pipe->TryOpen(NamedPipeType::kWrite));
    close(reader);
    // SIGPIPE with its default action, deliverable: raised, it would end this test process.
    struct sigaction defaultAction {};
    struct sigaction previousAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, &previousAction);
    sigset_t sigpipe;
    sigset_t previousMask;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    // The test runner may have started with SIGPIPE blocked, which would hide a raised signal, so
    // it is unblocked here and the earlier mask kept for later.
    pthread_sigmask(SIG_UNBLOCK, &sigpipe, &previousMask);

    const Bytes bytes(10, 1);
    const auto result = pipe->Write(bytes.data(), bytes.size(), boost::none);
    EXPECT_EQ(result.status, NamedPipeResultStatus::kFailed);
    EXPECT_EQ(result.processed, 0u);
    EXPECT_TRUE(log_.Contains("[write()] failed: [" + std::to_string(EPIPE) + "]"));
    sigset_t pending;
    // Catches a Write that blocked the signal and left it pending. This must come before the old
    // mask is put back.
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    sigset_t mask;
    // Restores the old mask and fetches the one in force until now. SIGPIPE must be absent from
    // it, since this test unblocked it: Write has to leave the thread's mask as it found it.
    pthread_sigmask(SIG_SETMASK, &previousMask, &mask);
    EXPECT_EQ(sigismember(&mask, SIGPIPE), 0);
    sigaction(SIGPIPE, &previousAction, nullptr);
}

TEST_F(NamedPipeTest, OpensOnlyAFifoAndNeverThroughALink) {
    auto maker = MakePipe(Fifo());
    ASSERT_TRUE(maker->Create());
    const std::string link = folder_.File("link");
    // The link points to a genuine FIFO, so a refusal can only come from the link itself and not
    // from the type of its target.
    ASSERT_EQ(symlink(Fifo().c_str(), link.c_str()), 0);
    auto throughLink = MakePipe(link);
    EXPECT_FALSE(throughLink->TryOpen(NamedPipeType::kRead));
    EXPECT_TRUE(log_.Contains("Path is not a FIFO: [" + link + "]"));
    EXPECT_FALSE(throughLink->IsOpen());

    const std::string file = folder_.File("plain");
    { std::ofstream(file) << "keep me"; }
    auto onFile = MakePipe(file);
    EXPECT_FALSE(onFile->Create());
    EXPECT_TRUE(log_.Contains("Pipe is already created: [" + file + "]"));
    EXPECT_FALSE(onFile->TryOpen(NamedPipeType::kWrite));
    // Destroying a pipe whose Create() failed must not remove or change what was at the path; the
    // file's contents are compared right after.
    onFile.reset();
    EXPECT_EQ(NamedPipeReadFile(file), (Bytes{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));

    // A pipe that opened a FIFO made elsewhere leaves it in place.
    auto user = MakePipe(Fifo());
    ASSERT_TRUE(user->TryOpen(NamedPipeType::kRead));
    EXPECT_FALSE(user->TryOpen(NamedPipeType::kRead));
    EXPECT_TRUE(log_.Contains("Pipe is already opened: [" + Fifo() + "]"));
    // Destroy closes the user's end, but the FIFO stays on disk because another object created it.
    // Only the maker's own Destroy further down removes it.
    user->Destroy();
    EXPECT_FALSE(user->IsOpen());
    EXPECT_TRUE(maker->Exists());
    std::ostringstream printed;
    maker->Print(&printed);
    EXPECT_EQ(printed.str(), "NamedPipe[pipePath=" + Fifo() + ", created=1]");
    maker->Destroy();
    EXPECT_FALSE(maker->Exists());
    // Empties the stream so that the second comparison sees only the new output.
    printed.str("");
    maker->Print(&printed);
    EXPECT_EQ(printed.str(), "NamedPipe[pipePath=" + Fifo() + ", created=0]");
}

TEST_F(NamedPipeTest, TimeOutsBoundTheWaits) {
    auto pipe = MakePipe(Fifo());
    ASSERT_TRUE(pipe->Create());
    ASSERT_TRUE(pipe->TryOpen(NamedPipeType::kRead));
    // A writer that stays open and silent keeps the FIFO empty without ending the stream. Without
    // it the reads below would report the end of the stream instead of a time-out.
    const int writer = open(Fifo().c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_NE(writer, -1);
    uint8_t buffer[10];

    // A time-out of zero is a plain poll: finding nothing is an expected outcome and must add no
    // line to the log.
    const size_t linesBefore = log_.Lines().size();
    const auto polled = pipe->Read(buffer, sizeof(buffer), milliseconds(0));
    EXPECT_EQ(polled.status, NamedPipeResultStatus::kTimeout);
    EXPECT_EQ(polled.processed, 0u);
    EXPECT_EQ(log_.Lines().size(), linesBefore);

    // A budget that is already overspent still gives kTimeout, but unlike the zero poll it is
    // logged, with the negative value as it was passed.
    const auto overrun = pipe->Read(buffer, sizeof(buffer), milliseconds(-3));
    EXPECT_EQ(overrun.status, NamedPipeResultStatus::kTimeout);
    EXPECT_TRUE(log_.Contains("[read()] timeout, start time: [@"));
    EXPECT_TRUE(log_.Contains("], timeout: [-3ms], timeout remaining: [-3ms]"));

    // With a clock that stands still the budget never runs out, but each wait still ends.
    auto still = MakePipe(Fifo(), std::make_shared<StandingTimeProvider>());
    ASSERT_TRUE(still->TryOpen(NamedPipeType::kRead));
    const auto begin = std::chrono::steady_clock::now();
    const auto waited = still->Read(buffer, sizeof(buffer), milliseconds(30));
    EXPECT_EQ(waited.status, NamedPipeResultStatus::kTimeout);
    // Measured with the real clock, since the pipe's own clock shows no time passing. The wait
    // must last the full 30 ms and then give up.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, milliseconds(30));

    // Bytes that arrive within the budget are read, also in pieces.
    ASSERT_EQ(write(writer, "abcd", 4), 4);
    // Four bytes are already in the pipe and six follow after 20 ms, together the ten that the
    // read asks for. The read must keep the first piece and go on waiting for the second.
    std::thread late([writer] {
        std::this_thread::sleep_for(milliseconds(20));
        EXPECT_EQ(write(writer, "efghij", 6), 6);
    });
    const auto pieces = pipe->Read(buffer, sizeof(buffer), kPeerTimeout);
    late.join();
    EXPECT_EQ(pieces.status, NamedPipeResultStatus::kOk);
    EXPECT_EQ(std::string(buffer, buffer + 10), "abcdefghij");
    // A read of zero bytes on an open pipe succeeds at once, even without a time-out and with
    // nothing in the pipe.
    EXPECT_EQ(pipe->Read(buffer, 0, boost::none).status, NamedPipeResultStatus::kOk);
    close(writer);
}

// An empty handler and not SIG_IGN: an ignored signal would not interrupt a blocked call, and the
// test would prove nothing.
void IgnoreSignal(int) {}

TEST_F(NamedPipeTest, SignalsDoNotEndAReadOrAWait) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocked calls return EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    auto pipe = MakePipe(Fifo());
    ASSERT_TRUE(pipe->Create());
    ASSERT_TRUE(pipe->TryOpen(NamedPipeType::kRead));
    const int writer = open(Fifo().c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_NE(writer, -1);
    for (const bool withTimeout : {false, true}) {
        std::atomic<bool> done{false};
        // Starts as kFailed, so a result that was not assigned cannot pass for success.
        INamedPipe::Result result{NamedPipeResultStatus::kFailed, 0};
        uint8_t buffer[4];
        std::thread reader([&] {
            result = pipe->Read(buffer, sizeof(buffer),
                                withTimeout ? boost::optional<milliseconds>(kPeerTimeout) : boost::none);
            done = true;
        });
        // Up to 20 signals, 3 ms apart, cover about 60 ms, so that some arrive while the thread is
        // blocked and not just before it enters Read. The loop stops early once the read has
        // returned.
        for (int i = 0; i < 20 && !done; ++i) {
            pthread_kill(reader.native_handle(), SIGUSR1);
            std::this_thread::sleep_for(milliseconds(3));
        }
        // Nothing has been written yet, so a finished read here means that a signal ended it.
        EXPECT_FALSE(done);
        ASSERT_EQ(write(writer, "wxyz", 4), 4);
        reader.join();
        EXPECT_EQ(result.status, NamedPipeResultStatus::kOk) << withTimeout;
        EXPECT_EQ(result.processed, 4u);
    }
    close(writer);
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(NamedPipeTest, CloseFromAnotherThreadEndsABlockedReadOrWrite) {
    for (const bool withTimeout : {false, true}) {
        for (const auto type : {NamedPipeType::kRead, NamedPipeType::kWrite}) {
            SCOPED_TRACE(std::string(withTimeout ? "with" : "without") + " a time-out, " +
                         (type == NamedPipeType::kRead ? "read" : "write"));
            const std::string path = folder_.File(std::string("blocked-") + (withTimeout ? "t" : "n") +
                                                  (type == NamedPipeType::kRead ? "r" : "w"));
            auto pipe = MakePipe(path);
            ASSERT_TRUE(pipe->Create());
            int peer = -1;
            // The two directions open in opposite order because a write end needs an existing
            // reader: the pipe's read end comes before the peer's write end, and the peer's read
            // end before the pipe's write end.
            if (type == NamedPipeType::kRead) {
                ASSERT_TRUE(pipe->TryOpen(NamedPipeType::kRead));
                peer = open(path.c_str(), O_WRONLY | O_NONBLOCK);  // a writer that never writes
            } else {
                peer = open(path.c_str(), O_RDONLY | O_NONBLOCK);  // a reader that never reads
                ASSERT_TRUE(pipe->TryOpen(NamedPipeType::kWrite));
            }
            ASSERT_NE(peer, -1);
            // More than the pipe holds, so that a write blocks too.
            std::vector<uint8_t> buffer(4 << 20);
            // Starts as kOk, a value the check below rejects, so a result left unset is noticed.
            INamedPipe::Result result{NamedPipeResultStatus::kOk, 0};
            std::thread blocked([&] {
                const auto timeout = withTimeout ? boost::optional<milliseconds>(kPeerTimeout) : boost::none;
                result = type == NamedPipeType::kRead ? pipe->Read(buffer.data(), buffer.size(), timeout)
                                                      : pipe->Write(buffer.data(), buffer.size(), timeout);
            });
            // Gives the thread time to enter the call and block, so that Close meets a call in
            // progress.
            std::this_thread::sleep_for(milliseconds(50));
            const auto start = std::chrono::steady_clock::now();
            pipe->Close();
            EXPECT_FALSE(pipe->IsOpen());
            blocked.join();
            // One second is far below the 10 second time-out, so a call that merely ran out of
            // time would not pass.
            EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1000));
            EXPECT_EQ(result.status, NamedPipeResultStatus::kEndOfFile);
            EXPECT_LT(result.processed, buffer.size());
            uint8_t byte = 0;
            // Once closed, the pipe fails at once, in contrast to the kEndOfFile given to the call
            // that Close interrupted.
            EXPECT_EQ(pipe->Read(&byte, 1, milliseconds(10)).status, NamedPipeResultStatus::kFailed);
            // The pipe can be opened again.
            EXPECT_TRUE(pipe->TryOpen(type));
            // The peer is closed only after the reopening, because opening the write end again
            // needs this reader.
            close(peer);
        }
    }
}

TEST_F(NamedPipeTest, AClosedPipeFailsAndWarnsAtMostEveryTwoSeconds) {
    auto pipe = MakePipe(Fifo());
    uint8_t byte = 0;
    // The pipe was neither created nor opened. Even a read of zero bytes fails here, whereas on an
    // open pipe it succeeds.
    EXPECT_EQ(pipe->Read(&byte, 0, boost::none).status, NamedPipeResultStatus::kFailed);
    const auto second = pipe->Read(&byte, 1, milliseconds(10));
    EXPECT_EQ(second.status, NamedPipeResultStatus::kFailed);
    EXPECT_EQ(second.processed, 0u);
    // Two reads have failed in quick succession, yet at most one line may have been logged.
    EXPECT_LE(log_.Lines().size(), 1u);
    EXPECT_EQ(pipe->Skip(5, boost::none).status, NamedPipeResultStatus::kFailed);
    EXPECT_EQ(pipe->Write(&byte, 1, boost::none).status, NamedPipeResultStatus::kFailed);
    std::ostringstream status;
    // 9 is not a named status, so printing it must fall back to the type name and the number.
    status << NamedPipeResultStatus::kEndOfFile << "|" << static_cast<NamedPipeResultStatus>(9);
    EXPECT_EQ(status.str(), "End of File|[Unknown tavrin::memory::NamedPipeResultStatus=9]");
}

// prefix, four hexadecimal digits, "_", four more, "_" and the process id.
bool HasUniqueShape(const std::string& name, const std::string& prefix) {
    const std::string suffix = "_" + std::to_string(getpid());
    // The 9 is four digits, an underscore and four digits. With prefix "/tmp/TAVRIN_" (12) and
    // process id 1234 (suffix of 5) the name has 26 characters. Checking the length first keeps
    // the later offsets inside the string.
    if (name.size() != prefix.size() + 9 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    for (size_t i = 0; i < 9; ++i) {
        // Position 4 of the nine is the underscore. The cast matters because isxdigit is undefined
        // for negative char values.
        const char c = name[prefix.size() + i];
        const bool ok = i == 4 ? c == '_' : std::isxdigit(static_cast<unsigned char>(c)) != 0;
        if (!ok) {
            return false;
        }
    }
    return true;
}

TEST(NamedPipeFactoryTest, UniqueNamesInTheTemporaryFolder) {
    const char* saved = std::getenv("TMPDIR");
    unsetenv("TMPDIR");
    const std::string plain = NamedPipeFactory::MakeUniquePipeFullName(boost::none);
    EXPECT_TRUE(HasUniqueShape(plain, "/tmp/TAVRIN_")) << plain;
    EXPECT_NE(plain, NamedPipeFactory::MakeUniquePipeFullName(boost::none));
    // The trailing slash must not be doubled in the generated name, which the expected prefix
    // below checks.
    setenv("TMPDIR", "/var/tmp/", 1);
    const std::string named = NamedPipeFactory::MakeUniquePipeFullName(std::string("captions"));
    EXPECT_TRUE(HasUniqueShape(named, "/var/tmp/TAVRIN_captions_")) << named;
    if (saved != nullptr) {
        setenv("TMPDIR", saved, 1);
    } else {
        // A variable that was absent before is removed again, not left empty, so later tests see
        // the environment unchanged.
        unsetenv("TMPDIR");
    }
}

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
