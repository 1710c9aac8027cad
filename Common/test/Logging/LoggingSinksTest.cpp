/*
 * Drives the sinks that logging builds from its own configuration and checks what comes out: files
 * in a scratch directory, datagrams on a loopback socket, and a throughput report caught by a
 * registered sink. A test fills a configuration, creates the logging, writes records on the
 * channel "sinks", and mostly releases the logging before it reads the result, so that nothing is
 * still on its way. The Boost.Log core belongs to the whole process and a second live logging
 * object is refused, so a test that starts logging twice must let go of the first one before it
 * creates the next.
 */
#include "Common/Logging/Logging.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingBuilder.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Logging/StatisticsReportingLogSinkFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ScratchDirectory.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/ip/address.hpp>
#include <boost/filesystem/operations.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavrin {
namespace logging {
namespace {

// Records queued for an asynchronous sink are shared with its feeding thread through reference
// counts inside the Boost.Log library, which is not instrumented: ThreadSanitizer reports their
// release as races. Under it, the tests take the synchronous sinks only.
#if defined(__SANITIZE_THREAD__)
constexpr bool kQueuedSinksUnderTest = false;
#else
// Tests pass the negation as forceSynchronousLogSinks, so true here means that queued sinks are
// used; the syslog test skips its queued pass when this is false.
constexpr bool kQueuedSinksUnderTest = true;
#endif

// Passes no statistics factory, so a configuration that enables statistics reporting makes this
// throw. The caller's pointer keeps the sinks alive: dropping it ends the logging, and it has to
// be dropped before the next call.
std::shared_ptr<Logging> Create(const LoggingConfiguration& configuration) {
    return Logging::CreateLogging(std::make_shared<const disposable::DisposableFactory>(), nullptr, configuration);
}

// A configuration from the builder's defaults with every sink off and the test channel open.
LoggingConfiguration BaseConfiguration() {
    LoggingConfiguration configuration = LoggingBuilder().GetConfiguration();
    // All on this channel lets records of any level through the channel table, so what is dropped
    // in a test is dropped by the level of the sink under test.
    configuration.channelLogLevels = {{"sinks", LogLevel::All}};
    return configuration;
}

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed search
// in the caller and not as an exception here.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Rotated files by counter, and the other files, of a directory.
struct LogDirectory {
    // The map sorts by counter, so its first and last keys are the lowest and highest counters;
    // the rotation test relies on this to look for gaps.
    std::map<int, std::string> rotated;
    std::vector<std::string> others;
};

// The whole name has to match: "00000000-app.12.log" from the executable "app" goes to rotated
// under 12, while "app.log" or a name with something after ".log" goes to others. If two names
// carry the same counter, the one listed later replaces the earlier.
LogDirectory ListLogDirectory(const std::string& path, const std::string& executable) {
    const boost::regex rotatedName("[0-9]{8}-" + executable + "\\.([0-9]+)\\.log");
    LogDirectory directory;
    for (const auto& entry : boost::filesystem::directory_iterator(path)) {
        const std::string name = entry.path().filename().string();
        boost::smatch match;
        if (boost::regex_match(name, match, rotatedName)) {
            directory.rotated[std::stoi(match[1])] = entry.path().string();
        } else {
            directory.others.push_back(name);
        }
    }
    return directory;
}

// Makes a folder the current directory while it lives.
class ScopedCurrentDirectory {
public:
    // The old path is read in the initializer, before the change, so the destructor has somewhere
    // to return to. Declare the object after the scratch directory it enters: locals are destroyed
    // in reverse order, so the process leaves the folder before the folder's owner is destroyed.
    explicit ScopedCurrentDirectory(const boost::filesystem::path& path)
        : previous_(boost::filesystem::current_path()) {
        boost::filesystem::current_path(path);
    }
    ~ScopedCurrentDirectory() {
        // The overload with an error code does not throw on a failed change, which matters in a
        // destructor: an exception leaving it would end the process.
        boost::system::error_code ignored;
        boost::filesystem::current_path(previous_, ignored);
    }

private:
    const boost::filesystem::path previous_;
};

TEST(LoggingSinksTest, FileSinkRotatesIntoNamesFromTheTemplateAndLosesNothingOnRestart) {
    tavrin::test::ScratchDirectory scratch;
    // The backend renames a rotated file into the current directory before the collector moves it to
    // the log directory: a folder of the test's own, not the test's (maybe read-only, maybe shared)
    // working directory.
    const ScopedCurrentDirectory inScratch(scratch.GetPath());
    const std::string executable = LoggingUtilities::ProcessRunTimeInformationWildcards("%e");
    const std::string directory = scratch.File("logs/nested");
    auto options = std::make_shared<FileLoggingCommandLineOptions::Options>();
    options->logLevel = LogLevel::Info;
    options->directory = directory;
    // Small enough that the padded records below, each longer than 100 characters, force a
    // rotation after very few of them.
    options->maximumFileSize = 300;
    options->rotationTimePoint = boost::none;
    // The default keeps 5 GiB free by deleting old files; this test must not depend on the disk.
    options->minimumFreeDiskSpace = 0;
    LoggingBuilder builder;
    builder.WithFileLoggingOptions(options);
    auto configuration = builder.GetConfiguration();
    configuration.channelLogLevels = {{"sinks", LogLevel::All}};
    configuration.forceSynchronousLogSinks = true;
    ASSERT_FALSE(boost::filesystem::exists(directory));

    // One call stands for one run of a program: the logging is a local, so returning releases it
    // and closes its files. The directory is therefore listed between runs, with nothing left to
    // be written, and the second run may create a logging of its own.
    const auto run = [&configuration](int first, int count) {
        auto logging = Create(configuration);
        auto logger = std::make_shared<Logger>("sinks", boost::none, false);
        // The channel lets Debug through, so the Info level of the file sink has to stop this
        // record; the search over all files at the end confirms that it did.
        TAVRIN_LOG(logger, Debug) << "below the file level";

        for (int index = first; index < first + count; ++index) {
            TAVRIN_LOG(logger, Info) << "file record " << index << " " << std::string(100, 'x');
        }
    };
    run(0, 12);
    ASSERT_TRUE(boost::filesystem::is_directory(directory)) << "made when the sink opened";
    const auto afterFirst = ListLogDirectory(directory, executable);
    ASSERT_GE(afterFirst.rotated.size(), 3u);
    for (const auto& [counter, path] : afterFirst.rotated) {
        // Counter N is expected to hold record N, which works while a file takes a single record.
        // With two per file, counter 0 would hold records 0 and 1, counter 1 would hold 2 and 3,
        // and the check would fail at counter 1. Changing the padding or the size limit can
        // therefore break it. The space after the number keeps "1" from matching "12".
        const std::string record = "file record " + std::to_string(counter) + " ";
        EXPECT_NE(ReadAll(path).find(record), std::string::npos) << path << " holds the records in order";
    }
    EXPECT_EQ(afterFirst.rotated.begin()->first, 0);
    // Keys in a map are distinct and sorted, so a first key of 0 and a last key of size minus one
    // leave no room for a gap: 11 files must carry exactly 0 to 10.
    EXPECT_EQ(afterFirst.rotated.rbegin()->first, static_cast<int>(afterFirst.rotated.size()) - 1)
        << "counters without gaps";
    EXPECT_EQ(afterFirst.others, std::vector<std::string>{executable + ".log"}) << "the active file keeps its name";

    // A restart appends to the active file and goes on rotating; nothing is lost. (The file backend
    // names the active file left from the earlier run after the previous counter, so it may carry
    // a suffix of the file collector.)
    run(12, 6);
    const auto afterSecond = ListLogDirectory(directory, executable);
    EXPECT_GT(afterSecond.rotated.size(), afterFirst.rotated.size());

    // Joins every file whatever its name, because the active file of the first run may have been
    // renamed with a suffix. Directory order is unspecified, so the checks below look for single
    // records and not for their sequence.
    std::string all;
    for (const auto& entry : boost::filesystem::directory_iterator(directory)) {
        all += ReadAll(entry.path().string());
    }
    EXPECT_EQ(all.find("below the file level"), std::string::npos);
    for (int index = 0; index < 18; ++index) {
        const std::string record = "[sinks] <Info> [] file record " + std::to_string(index) + " ";
        const size_t found = all.find(record);
        ASSERT_NE(found, std::string::npos) << record;
        // Searching again from one character past the first hit finds a second copy, so a record
        // written twice fails as well as a lost one.
        EXPECT_EQ(all.find(record, found + 1), std::string::npos) << record;
    }
    // 12 records from the first run and 6 from the second make 18 lines; a header, a blank line or
    // the Debug record would raise the count.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 18);
}

TEST(LoggingSinksTest, FileSinkWithoutTemporaryFileNamesEachStartFromTheTemplate) {
    tavrin::test::ScratchDirectory scratch;
    const std::string executable = LoggingUtilities::ProcessRunTimeInformationWildcards("%e");
    auto options = std::make_shared<FileLoggingCommandLineOptions::Options>();
    options->logLevel = LogLevel::Warn;
    options->directory = scratch.GetPath();
    options->temporaryNameTemplate = "";
    options->minimumFreeDiskSpace = 0;
    // No rotation at midnight, which would add a file to the two this test counts.
    options->rotationTimePoint = boost::none;
    LoggingBuilder builder;
    builder.WithFileLoggingOptions(options);
    auto configuration = builder.GetConfiguration();
    configuration.channelLogLevels = {{"sinks", LogLevel::All}};
    configuration.forceSynchronousLogSinks = !kQueuedSinksUnderTest;
    // The logging ends with each pass, so the second start meets the file of the first and must
    // take counter 1 instead of writing into counter 0.
    for (int start = 0; start < 2; ++start) {
        // Queued: the feeding thread writes, and releasing the core writes what is left.
        auto logging = Create(configuration);
        auto logger = std::make_shared<Logger>("sinks", boost::none, false);
        TAVRIN_LOG(logger, Warn) << "start " << start;
        Logger::Flush();
    }
    const auto listed = ListLogDirectory(scratch.GetPath(), executable);
    ASSERT_EQ(listed.rotated.size(), 2u);
    // No file under another name may remain, which shows that records went straight into files
    // named from the template.
    EXPECT_TRUE(listed.others.empty());
    // The line feed in the searched text pins the end of the record. A missing counter makes at()
    // throw, which fails the test instead of reading a path that does not exist.
    EXPECT_NE(ReadAll(listed.rotated.at(0)).find("start 0\n"), std::string::npos);
    EXPECT_NE(ReadAll(listed.rotated.at(1)).find("start 1\n"), std::string::npos);
}

TEST(LoggingSinksTest, FileSinkFailsWhenItsDirectoryCannotBeMade) {
    tavrin::test::ScratchDirectory scratch;
    // A regular file cannot have children, so creating a directory below it fails whatever rights
    // the test runs with.
    const std::string blocker = scratch.WriteFile("plain-file", "x");
    auto configuration = BaseConfiguration();
    configuration.isFileLoggingEnabled = true;
    configuration.fileLogLevel = LogLevel::Info;
    configuration.logFileDirectory = blocker + "/below";
    configuration.logFileNameTemplate = "name.log";
    // FAIL returns from the test if creation succeeds. An exception of another type is not caught
    // here and fails the test too, so both the type and the text are pinned.
    try {
        Create(configuration);
        FAIL() << "created";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Path [" + blocker + "/below] does not exist."), std::string::npos)
            << exception.what();
    }

    // The directory exists this time, so the directory check passes and the complaint about the
    // template can be reached.
    configuration.logFileDirectory = scratch.GetPath();
    configuration.logFileNameTemplate = "";
    try {
        Create(configuration);
        FAIL() << "created";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Log file template has to be set in order to produce a file."),
                  std::string::npos);
    }
}

// A UDP socket on the loopback address, on a port of the system's choosing.
class SysLogServer {
public:
    // Binding to port 0 lets the system choose a free port, and getsockname then reads the choice
    // back. The socket is bound before its address is given to anyone, so datagrams sent before
    // Receive is called wait in the socket's buffer.
    SysLogServer() {
        socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // Both input and output for getsockname: it must hold the size of the buffer on entry.
        socklen_t length = sizeof(address);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Limits each blocking recv to 10 seconds, so a datagram that never comes fails a test
        // instead of hanging it.
        timeval timeout{10, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    ~SysLogServer() { ::close(socket_); }

    std::shared_ptr<network::IpAddressPortPair> Address() const {
        return std::make_shared<network::IpAddressPortPair>(
            std::make_shared<network::IpAddress>(boost::asio::ip::make_address("127.0.0.1")), network::Port(port_));
    }

    // One datagram, or the empty text after the time-out.
    std::string Receive() const {
        // A datagram longer than this is cut to 2048 bytes and the rest is discarded, so test
        // messages have to stay shorter.
        char buffer[2048];
        const ssize_t received = ::recv(socket_, buffer, sizeof(buffer), 0);
        return received > 0 ? std::string(buffer, static_cast<size_t>(received)) : std::string();
    }

    // Asks about this moment: MSG_DONTWAIT returns at once when nothing is queued, and MSG_PEEK
    // leaves a datagram in place for a later Receive. Call it once sending is over, since a
    // datagram that arrives afterwards goes unnoticed. One byte is enough, and a result of zero
    // still counts as an empty datagram.
    bool HasPending() const {
        char buffer[1];
        return ::recv(socket_, buffer, sizeof(buffer), MSG_DONTWAIT | MSG_PEEK) >= 0;
    }

private:
    int socket_ = -1;
    uint16_t port_ = 0;
};

// The messages of the records it is given.
class CollectingSink : public ILogSink {
public:
    // Copies the text, as the vector outlives the call. A record without a message is kept as
    // empty text.
    void Consume(const ILogRecord& record) override {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(record.GetRawMessage() ? std::string(*record.GetRawMessage()) : std::string());
        condition_.notify_all();
    }

    // The condition is tested before the first wait and looks through all messages so far, so a
    // report that came earlier is found as well. Searching backwards from position 0 can match at
    // the start only, which makes it a prefix test. Gives up with false after 20 seconds.
    bool WaitForPrefix(const std::string& prefix) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, std::chrono::seconds(20), [&] {
            return std::any_of(messages_.begin(), messages_.end(),
                               [&](const std::string& message) { return message.rfind(prefix, 0) == 0; });
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<std::string> messages_;
};

TEST(LoggingSinksTest, StatisticsReportingSinkReportsTheThroughputOfTheCore) {
    using CalculatorFactory =
        generic::TrivialFactory<math::ThroughputCalculator, math::ThroughputCalculator,
                                meta::TypeList<std::shared_ptr<const environment::ITimeProvider>>, meta::TypeList<>>;
    const auto clock = std::make_shared<const environment::TimeProvider>();
    // The factory gets a logger on the open channel "sinks", so the report is a log record like
    // others and can reach the collector registered below.
    const auto factory = std::make_shared<const StatisticsReportingLogSinkFactory>(
        std::make_shared<const math::RollingExtremumFactory>(), clock, std::make_shared<const CalculatorFactory>(clock),
        std::make_shared<Logger>("sinks", boost::none, false));
    auto configuration = BaseConfiguration();
    configuration.isStatisticsReportingEnabled = true;
    configuration.forceSynchronousLogSinks = !kQueuedSinksUnderTest;

    auto logging =
        Logging::CreateLogging(std::make_shared<const disposable::DisposableFactory>(), factory, configuration);
    auto collector = std::make_shared<CollectingSink>();
    auto handle = logging->RegisterSynchronousSink(collector, LogLevel::All);
    auto logger = std::make_shared<Logger>("sinks", boost::none, false);
    // The sink evaluates its rate once at least 125 ms of records lie behind it.
    for (int record = 0; record < 3; ++record) {
        // Pauses of 150 ms are longer than the 125 ms the sink needs, and the record after the
        // loop gives it one more chance to evaluate with all three pauses behind it.
        TAVRIN_LOG(logger, Info) << "record " << record;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    TAVRIN_LOG(logger, Info) << "last record";
    EXPECT_TRUE(collector->WaitForPrefix("Current log throughput ["));
    handle->Dispose();
    // The logging must be gone before the creation below. Otherwise that call would throw because
    // of a second live instance, and the expectation would pass without testing the missing
    // factory.
    logging.reset();

    configuration.isStatisticsReportingEnabled = true;
    EXPECT_THROW(Create(configuration), system::TavrinException) << "no factory to make the sink with";
}

TEST(LoggingSinksTest, SysLogSendsOneDatagramPerRecordWithPriorityAndEscapedLineFeeds) {
    for (const bool synchronous : {true, false}) {
        if (!synchronous && !kQueuedSinksUnderTest) {
            continue;
        }
        // A new socket for each pass, so a datagram left over from the synchronous pass cannot be
        // taken for one of the queued pass.
        SysLogServer server;
        auto configuration = BaseConfiguration();
        configuration.sysLogLevel = boost::none;  // Info
        configuration.sysLogServer = server.Address();
        configuration.forceSynchronousLogSinks = synchronous;
        std::vector<std::string> datagrams;
        {
            auto logging = Create(configuration);
            auto logger = std::make_shared<Logger>("sinks", boost::none, false);
            TAVRIN_LOG(logger, Debug) << "debug stays on the machine";
            TAVRIN_LOG(logger, Info) << "first line\nsecond line\tend";
            TAVRIN_LOG(logger, Fatal) << "fatal";
            // Received while the logging is alive, so a queued sink has to send by itself and not
            // through its release. A lost datagram is stored as empty text after the time-out and
            // then fails the prefix checks below.
            datagrams.push_back(server.Receive());
            datagrams.push_back(server.Receive());
        }
        // Asked after the logging is released, when no queue is left that could still send. A
        // third datagram would mean that the Debug record had passed the Info level.
        EXPECT_FALSE(server.HasPending());
        ASSERT_EQ(datagrams.size(), 2u);
        // A syslog priority is the facility times 8 plus the severity: 16 * 8 + 6 = 134 for Info,
        // and 16 * 8 + 2 = 130 for Fatal below.
        EXPECT_EQ(datagrams[0].rfind("<134>", 0), 0u) << datagrams[0];
        // The doubled backslashes stand for a backslash and a letter in the datagram: the line
        // feed and the tab are both sent as two visible characters, so one record stays one line.
        EXPECT_NE(datagrams[0].find("[sinks] <Info> [] first line\\nsecond line\\tend"), std::string::npos)
            << datagrams[0];
        EXPECT_EQ(datagrams[0].find('\n'), std::string::npos);
        EXPECT_EQ(datagrams[1].rfind("<130>", 0), 0u) << datagrams[1];
        EXPECT_NE(datagrams[1].find("<Fatal> [] fatal"), std::string::npos) << datagrams[1];
    }
}

TEST(LoggingSinksTest, SysLogCarriesDebugOnlyWhenConfiguredAndNothingWhenOff) {
    SysLogServer server;
    auto configuration = BaseConfiguration();
    configuration.sysLogServer = server.Address();
    configuration.forceSynchronousLogSinks = true;
    {
        // The builder's default level is Off: no sink at all.
        ASSERT_TRUE(configuration.sysLogLevel == LogLevel::Off);
        auto logging = Create(configuration);
        auto logger = std::make_shared<Logger>("sinks", boost::none, false);
        TAVRIN_LOG(logger, Fatal) << "not sent";
    }
    // The sinks are synchronous, so a datagram would have been sent inside the log statement and
    // would be waiting by now.
    EXPECT_FALSE(server.HasPending());

    configuration.sysLogLevel = LogLevel::Debug;
    auto logging = Create(configuration);
    auto logger = std::make_shared<Logger>("sinks", boost::none, false);
    TAVRIN_LOG(logger, Trace) << "trace";
    TAVRIN_LOG(logger, Debug) << "debug";
    // Trace was logged first, so if it had been sent, it would be the datagram received here and
    // the search for the Debug text would fail. The prefix expected for Debug is 16 * 8 + 7 = 135.
    const std::string datagram = server.Receive();
    EXPECT_EQ(datagram.rfind("<135>", 0), 0u) << datagram;
    EXPECT_NE(datagram.find("<Debug> [] debug"), std::string::npos) << datagram;
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
