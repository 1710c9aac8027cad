/*
 * Checks the logging object itself: which records reach a registered sink, when a sink stops
 * receiving, what a failing sink does to others, and what state is left in the process afterwards.
 * Most tests start from a configuration with the built-in sinks off, register a recording sink,
 * log on the channels "listed" or "unlisted", and compare the recorded texts. The handle from
 * registration keeps the sink attached, so tests hold it in a variable for as long as records are
 * expected. The Boost.Log core and the debug flag are global to the process, so one logging must
 * be released before the next is created.
 */
#include "Common/Logging/Logging.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/BoostSinkAdapter.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/Logging/LoggingConfigurationProvider.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "Logging/LoggingRequestHandler.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/log/attributes/named_scope.hpp>
#include <boost/log/sinks/async_frontend.hpp>
#include <boost/make_shared.hpp>

namespace tavrin {
namespace logging {
namespace {

// Keeps the raw and formatted text of every record it receives.
class RecordingSink : public ILogSink {
public:
    // May run on several threads at once when they log through the same sink, hence the lock. Both
    // vectors grow together, so an index means the same record in each; a missing message is
    // stored as empty text to keep it so.
    void Consume(const ILogRecord& record) override {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(record.GetRawMessage() ? *record.GetRawMessage() : std::string());
        lines_.push_back(record.GetFormattedMessage());
    }

    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // logging.
    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    std::vector<std::string> lines_;
};

// Every built-in sink off: only registered own sinks receive records.
LoggingConfiguration QuietConfiguration() {
    LoggingConfiguration configuration;
    configuration.consoleLogLevel = LogLevel::Off;
    configuration.sysLogLevel = LogLevel::Off;
    configuration.isFileLoggingEnabled = false;
    // "listed" is the one channel that lets Debug through. A channel missing from the table, such
    // as "unlisted", gets the default level Info.
    configuration.channelLogLevels = {{"", LogLevel::Info}, {"Assert", LogLevel::Info}, {"listed", LogLevel::Debug}};
    return configuration;
}

// The default argument is evaluated anew at each call, so a test never sees changes made by
// another. The result has to be kept in a variable: a dropped pointer ends the logging at once,
// and a second call while one is alive throws.
std::shared_ptr<Logging> CreateQuietLogging(const LoggingConfiguration& configuration = QuietConfiguration()) {
    return Logging::CreateLogging(std::make_shared<const disposable::DisposableFactory>(), nullptr, configuration);
}

TEST(LoggingTest, ChannelTableDecidesWithTheDefaultLevelForUnlistedChannels) {
    auto logging = CreateQuietLogging();
    auto sink = std::make_shared<RecordingSink>();
    // No level is given for the sink, so the channel table alone decides here: Debug passes on
    // "listed" but not on "unlisted", Info passes on "unlisted", and Trace passes on neither.
    auto handle = logging->RegisterSynchronousSink(sink, boost::none);
    auto listed = std::make_shared<Logger>("listed", boost::none, false);
    auto unlisted = std::make_shared<Logger>("unlisted", boost::none, false);

    TAVRIN_LOG(listed, Trace) << "listed trace";
    TAVRIN_LOG(listed, Debug) << "listed debug";
    TAVRIN_LOG(unlisted, Debug) << "unlisted debug";
    TAVRIN_LOG(unlisted, Info) << "unlisted info";
    TAVRIN_LOG(LoggerSingleton::singletonLogger_, Error) << "failed check";

    // Comparing whole vectors checks the order and the absence of the other two records along with
    // the three that arrive.
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"listed debug", "unlisted info", "failed check"}));
    EXPECT_EQ(Logging::kDefaultChannelLogLevel, LogLevel::Info);
}

TEST(LoggingTest, SinkLevelFiltersAndLineCarriesTheLayout) {
    auto logging = CreateQuietLogging();
    auto sink = std::make_shared<RecordingSink>();
    auto handle = logging->RegisterSynchronousSink(sink, LogLevel::Warn);
    auto logger = std::make_shared<Logger>("listed", 7u, true);

    // Info passes the Debug level of the channel, so the Warn level given at registration must be
    // what stops it.
    TAVRIN_LOG(logger, Info) << "below the sink";
    {
        // The scopes last until the end of the block, so the statement has to stay inside it. They
        // are printed from the innermost outwards, as "Inner<-Outer".
        BOOST_LOG_NAMED_SCOPE("Outer");
        BOOST_LOG_NAMED_SCOPE("Inner");
        TAVRIN_LOG(logger, Warn) << "tab\there";
    }

    const auto lines = sink->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" () (0x"), std::string::npos) << lines[0];
    // The 7 given to the logger fills the brackets after the level, which stay empty for loggers
    // made with boost::none. The tab arrives unchanged, unlike in the datagrams of the syslog
    // sink.
    EXPECT_NE(lines[0].find(") [Inner<-Outer] [listed] <Warn> [7] tab\there"), std::string::npos) << lines[0];
    // The last character is the final letter of "here", so the formatted line reaches a sink
    // without a line feed at its end.
    EXPECT_EQ(lines[0].back(), 'e');
}

TEST(LoggingTest, DisposedHandleDetachesTheSinkAndOthersKeepReceiving) {
    auto logging = CreateQuietLogging();
    auto first = std::make_shared<RecordingSink>();
    auto second = std::make_shared<RecordingSink>();
    auto firstHandle = logging->RegisterSynchronousSink(first, boost::none);
    auto secondHandle = logging->RegisterSynchronousSink(second, boost::none);
    // The clone shares the registration of the first handle. Disposing the original leaves the
    // sink attached, and it goes when the clone is released as well, so the first sink gets two
    // records and the second gets three.
    auto clone = firstHandle->Clone();
    auto logger = std::make_shared<Logger>("listed", boost::none, false);

    TAVRIN_LOG(logger, Info) << "both";
    firstHandle->Dispose();
    TAVRIN_LOG(logger, Info) << "clone still holds the first";
    clone.reset();
    TAVRIN_LOG(logger, Info) << "second only";
    // Releasing a handle detaches its sink just as Dispose does, so the last record finds nobody.
    secondHandle.reset();
    TAVRIN_LOG(logger, Info) << "nobody";

    EXPECT_EQ(first->Messages(), (std::vector<std::string>{"both", "clone still holds the first"}));
    EXPECT_EQ(second->Messages(), (std::vector<std::string>{"both", "clone still holds the first", "second only"}));
}

// Counts the records it receives after it was told that its handle's disposal has returned.
class ClosingSink : public ILogSink {
public:
    // Reads the flag while handling the record: if it is set, the disposal had returned before
    // this call was over, and the record counts as late.
    void Consume(const ILogRecord&) override {
        received_.fetch_add(1);
        if (closed_.load()) {
            late_.fetch_add(1);
        }
    }
    void Close() { closed_.store(true); }
    bool HasReceived() const { return received_.load() > 0; }
    size_t Late() const { return late_.load(); }

private:
    std::atomic<bool> closed_{false};
    std::atomic<size_t> received_{0};
    std::atomic<size_t> late_{0};
};

// A record that other threads opened before the sink left the core still holds the sink while its message
// is written: once the disposal returns, none of them reaches the sink any more.
TEST(LoggingTest, NoRecordReachesASinkOnceItsDisposalHasReturned) {
    auto logging = CreateQuietLogging();
    auto logger = std::make_shared<Logger>("listed", boost::none, false);
    // The threads hold this flag and the logger by reference, so both must outlive them; the join
    // below ensures it. The writer's number is captured by value because the loop changes it.
    std::atomic<bool> writing{true};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&writing, &logger, writer] {
            while (writing.load()) {
                TAVRIN_LOG(logger, Info) << "writer " << writer << " " << std::string(200, 'x');
            }
        });
    }
    // Keeps all sinks until the end, so that a late record finds a live counter and is still
    // counted after the loop has moved on.
    std::vector<std::shared_ptr<ClosingSink>> sinks;
    for (int round = 0; round < 200; ++round) {
        sinks.push_back(std::make_shared<ClosingSink>());
        auto handle = logging->RegisterSynchronousSink(sinks.back(), boost::none);
        // Waits until a writer has reached the new sink, so the disposal runs while records are
        // really flowing through it. Without the wait, a sink could leave before it was ever used
        // and the round would prove nothing.
        while (!sinks.back()->HasReceived()) {
            std::this_thread::yield();
        }
        // The order matters: closing first would count records that arrive rightly while the
        // disposal is still running.
        handle->Dispose();
        sinks.back()->Close();
    }
    // The sums are read after the join, when no thread can raise a counter any more.
    writing.store(false);
    for (auto& writer : writers) {
        writer.join();
    }
    size_t late = 0;
    for (const auto& sink : sinks) {
        late += sink->Late();
    }
    EXPECT_EQ(late, 0U) << "records that reached a sink after its disposal, over " << sinks.size() << " sinks";
}

// With every built-in sink off, the core goes quiet again when the last registered sink leaves: Boost.Log
// would otherwise print the records on its own.
TEST(LoggingTest, NothingIsPrintedOnceTheLastRegisteredSinkHasLeft) {
    auto logging = CreateQuietLogging();
    auto logger = std::make_shared<Logger>("listed", boost::none, false);
    auto sink = std::make_shared<RecordingSink>();
    auto handle = logging->RegisterSynchronousSink(sink, boost::none);
    TAVRIN_LOG(logger, Info) << "to the sink";
    handle->Dispose();
    // Capturing starts after the first record and the disposal, so it covers the one statement
    // that has no sink to go to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TAVRIN_LOG(logger, Info) << "to nobody";
    // Text may wait in the stream's buffer; flushing brings it to standard error before the
    // capture is read.
    std::clog.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(sink->Messages(), std::vector<std::string>{"to the sink"});
}

// Records the messages it receives and fails on those that start with "fail".
class FailingSink : public RecordingSink {
public:
    // Throws before the base class stores anything, so a record that fails is missing from
    // Messages and the two kinds can be told apart.
    void Consume(const ILogRecord& record) override {
        if (record.GetRawMessage() && record.GetRawMessage()->rfind("fail", 0) == 0) {
            throw std::runtime_error("disk full");
        }
        RecordingSink::Consume(record);
    }
};

TEST(LoggingTest, FailingSinkLosesOnlyItsRecordAndNeverThrowsIntoTheStatement) {
    auto logging = CreateQuietLogging();
    auto failing = std::make_shared<FailingSink>();
    auto healthy = std::make_shared<RecordingSink>();
    // The failing sink is registered along with a healthy one, to show that an exception in one
    // does not keep the same record from the other.
    auto failingHandle = logging->RegisterSynchronousSink(failing, boost::none);
    auto healthyHandle = logging->RegisterSynchronousSink(healthy, boost::none);
    auto logger = std::make_shared<Logger>("listed", boost::none, false);

    testing::internal::CaptureStderr();
    EXPECT_NO_THROW({
        TAVRIN_LOG(logger, Info) << "before";
        TAVRIN_LOG(logger, Info) << "fail once";
        TAVRIN_LOG(logger, Info) << "fail twice";
        TAVRIN_LOG(logger, Info) << "after";
    });
    // Ends the capture, which has to happen before another one can start. The exact text is
    // compared below, so two failures within the reporting window must give a single line.
    const std::string reported = testing::internal::GetCapturedStderr();

    EXPECT_EQ(failing->Messages(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(healthy->Messages(), (std::vector<std::string>{"before", "fail once", "fail twice", "after"}));
    EXPECT_EQ(reported, "Log sink failed, its record is dropped: [disk full]\n") << "reported once, not per record";
}

// The report's throttle is the logging object's: the next one, with sinks of its own, reports their
// first failure at once, even within the window of the one released before it.
TEST(LoggingTest, EachLoggingReportsTheFirstFailureOfItsSinks) {
    for (int round = 0; round < 2; ++round) {
        // Adds the round to a failure message, since both rounds run the same checks.
        SCOPED_TRACE(round);
        // A new logging in each round, released at its end. Were the throttle shared by the
        // process, the second round would fall into the window of the first and capture no text.
        // Within a round, the second failure stays silent.
        auto logging = CreateQuietLogging();
        auto failing = std::make_shared<FailingSink>();
        auto handle = logging->RegisterSynchronousSink(failing, boost::none);
        auto logger = std::make_shared<Logger>("listed", boost::none, false);
        testing::internal::CaptureStderr();
        TAVRIN_LOG(logger, Info) << "fail";
        TAVRIN_LOG(logger, Info) << "fail again";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Log sink failed, its record is dropped: [disk full]\n");
    }
}

// Boost.Log's queued frontends share records with their feeding thread through reference counts
// the library does not instrument; ThreadSanitizer takes the synchronous case only.
#if !defined(__SANITIZE_THREAD__)
TEST(LoggingTest, FailingQueuedSinkKeepsItsFeedingThread) {
    auto logging = CreateQuietLogging();
    auto failing = std::make_shared<FailingSink>();
    // The adapter makes an ILogSink usable as a Boost.Log backend; the frontend around it then
    // owns the queue and the feeding thread. AddSink is given both.
    auto adapter = boost::make_shared<BoostSinkAdapter>(failing);
    auto frontend = boost::make_shared<boost::log::sinks::asynchronous_sink<BoostSinkAdapter>>(adapter);
    auto registration = logging->AddSink(frontend, adapter, Logging::FormattingType::Plain);
    auto logger = std::make_shared<Logger>("listed", boost::none, false);

    testing::internal::CaptureStderr();
    TAVRIN_LOG(logger, Info) << "fail on the feeding thread";
    TAVRIN_LOG(logger, Info) << "after";
    // Without the flush, the messages could be compared before the feeding thread had taken the
    // records from the queue.
    Logger::Flush();
    // The text is dropped on purpose, but the call is needed: it ends the capture and gives
    // standard error back.
    testing::internal::GetCapturedStderr();

    // The second record arrives although the first one threw on the same thread, so the exception
    // did not end the thread.
    EXPECT_EQ(failing->Messages(), std::vector<std::string>{"after"});
}
#endif

TEST(LoggingTest, HandleOutlivingTheCoreIsHarmless) {
    auto sink = std::make_shared<RecordingSink>();
    // Declared outside the block, so that it outlives the logging that made it.
    std::unique_ptr<disposable::IDisposable> handle;
    {
        auto logging = CreateQuietLogging();
        handle = logging->RegisterSynchronousSink(sink, boost::none);
    }
    // The core has taken the sink out and is gone; a new core starts without it.
    auto logging = CreateQuietLogging();
    auto logger = std::make_shared<Logger>("listed", boost::none, false);
    auto current = std::make_shared<RecordingSink>();
    auto currentHandle = logging->RegisterSynchronousSink(current, boost::none);
    TAVRIN_LOG(logger, Info) << "to the new core";
    // Disposing and releasing the old handle must not touch the new core: the record logged
    // afterwards still has to reach the current sink, while the old sink has received nothing.
    handle->Dispose();
    handle.reset();
    TAVRIN_LOG(logger, Info) << "still there";

    EXPECT_TRUE(sink->Messages().empty());
    EXPECT_EQ(current->Messages(), (std::vector<std::string>{"to the new core", "still there"}));
}

TEST(LoggingTest, RegisteringNeedsSharedOwnership) {
    // Built on the stack, so no shared_ptr owns the object and registration cannot obtain shared
    // ownership of it; std::bad_weak_ptr is what the standard library throws then. Use
    // CreateQuietLogging wherever a sink is to be registered.
    Logging logging(std::make_shared<const disposable::DisposableFactory>(), nullptr, QuietConfiguration());
    EXPECT_THROW(logging.RegisterSynchronousSink(std::make_shared<RecordingSink>(), boost::none), std::bad_weak_ptr);
}

TEST(LoggingTest, SecondLiveInstanceIsRefusedAndTheFirstKeepsWorking) {
    auto logging = CreateQuietLogging();
    auto sink = std::make_shared<RecordingSink>();
    auto handle = logging->RegisterSynchronousSink(sink, boost::none);
    try {
        // The attempt fails while the first logging is alive, and it must not take down the global
        // core that the first one set up; the record logged afterwards checks that.
        CreateQuietLogging();
        FAIL() << "a second core was created";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Class of type [tavrin::logging::Logging] should only ever have a single live instance "
                            "but found [1] live instances."),
                  std::string::npos)
            << exception.what();
    }
    auto logger = std::make_shared<Logger>("listed", boost::none, false);
    TAVRIN_LOG(logger, Info) << "first still logs";
    // Stops the test if nothing was recorded, because back() on an empty vector is undefined. The
    // last message is compared and not the whole list, which leaves room for records from the
    // refused creation.
    ASSERT_FALSE(sink->Messages().empty());
    EXPECT_EQ(sink->Messages().back(), "first still logs");
}

TEST(LoggingTest, AllLevelsOffDisablesUntilASinkIsAdded) {
    auto logging = CreateQuietLogging();
    // With no sink at all the core is switched off as a whole; registering the first sink switches
    // it on again.
    EXPECT_FALSE(boost::log::core::get()->get_logging_enabled());
    auto sink = std::make_shared<RecordingSink>();
    auto handle = logging->RegisterSynchronousSink(sink, boost::none);
    EXPECT_TRUE(boost::log::core::get()->get_logging_enabled());
    auto logger = std::make_shared<Logger>("listed", boost::none, false);
    TAVRIN_LOG(logger, Info) << "received";
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"received"}));

    // Released while the handle still exists, so it is the end of the logging and not of the
    // registration that switches the core off.
    logging.reset();
    EXPECT_FALSE(boost::log::core::get()->get_logging_enabled()) << "a released core leaves logging off";
}

TEST(LoggingTest, ReleasedCoreLeavesNoFilterTableOrAttributesBehind) {
    { auto logging = CreateQuietLogging(); }
    // The global attributes are read after the block has released the logging, so a name found
    // here would have been left behind in the process.
    const auto globals = boost::log::core::get()->get_global_attributes();
    for (const char* name : {"LineID", "TimeStamp", "ProcessID", "ThreadID", "Scope", "LogContext"}) {
        EXPECT_EQ(globals.count(name), 0u) << name;
    }
    tavrin::test::CapturingLogSink sink;
    auto unlisted = std::make_shared<Logger>("unlisted", boost::none, false);
    // Trace on "unlisted" would fail the Info default of the channel table, so its arrival shows
    // that the filter went away with the logging.
    TAVRIN_LOG(unlisted, Trace) << "no table, no core filter";
    EXPECT_TRUE(sink.Contains("no table, no core filter"));
}

TEST(LoggingTest, DebugLoggingFlagFollowsTheSmallestSinkLevel) {
    // The flag is global to the process and may be set from earlier, so the test starts from a
    // known value.
    LoggingConfigurationProvider::debugLoggingEnabled.store(false);
    auto configuration = QuietConfiguration();
    configuration.consoleLogLevel = LogLevel::Info;
    {
        // The smallest level among the sinks is Info here, so the flag must stay false. With
        // syslog at Debug in the second half, the smallest is Debug and it must turn true.
        Logging logging(std::make_shared<const disposable::DisposableFactory>(), nullptr, configuration);
        EXPECT_TRUE(boost::log::core::get()->get_logging_enabled());
    }
    EXPECT_FALSE(LoggingConfigurationProvider::debugLoggingEnabled.load());

    configuration.consoleLogLevel = LogLevel::Off;
    configuration.sysLogLevel = LogLevel::Debug;
    { Logging logging(std::make_shared<const disposable::DisposableFactory>(), nullptr, configuration); }
    // Read after the logging is gone: the flag keeps its value past the object's life, which is
    // why the test sets it back to false afterwards.
    EXPECT_TRUE(LoggingConfigurationProvider::debugLoggingEnabled.load());
    LoggingConfigurationProvider::debugLoggingEnabled.store(false);
}

TEST(LoggingTest, LogContextChangesAfterItsOwnAnnouncement) {
    auto configuration = QuietConfiguration();
    configuration.logContext = "before";
    auto logging = CreateQuietLogging(configuration);
    auto sink = std::make_shared<RecordingSink>();
    auto handle = logging->RegisterSynchronousSink(sink, boost::none);
    LoggingRequestHandler handler(logging);
    auto logger = std::make_shared<Logger>("listed", boost::none, false);

    // The handler logs the new context before it applies it. The first line therefore still
    // carries "before" while announcing "after", and the record logged next is the first to carry
    // the new one.
    EXPECT_TRUE(handler.TryHandleUpdateContext("after"));
    TAVRIN_LOG(logger, Info) << "later";

    const auto lines = sink->Lines();
    // Two lines: the handler's announcement and the record logged here.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" (before) "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("[] <Info> [] Setting Log Context to [after]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" (after) "), std::string::npos) << lines[1];
}

// Redirects a standard stream into a string while it lives.
class StreamCapture {
public:
    // Setting a stream's buffer returns the old one, which is kept for the destructor. Members are
    // initialized in the order of their declaration, so buffer_ has to stay declared above
    // previous_, whose initializer already uses it.
    explicit StreamCapture(std::ostream& stream) : stream_(stream), previous_(stream.rdbuf(buffer_.rdbuf())) {}
    // The body of a destructor runs before the members are destroyed, so the stream stops using
    // buffer_ while that still exists.
    ~StreamCapture() { stream_.rdbuf(previous_); }

    std::string Text() const { return buffer_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream buffer_;
    std::streambuf* previous_;
};

// Moves on by one character after a hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
size_t CountOf(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t position = text.find(piece); position != std::string::npos; position = text.find(piece, position + 1)) {
        ++count;
    }
    return count;
}

TEST(LoggingTest, ConsoleLevelSplitsRecordsBetweenStandardOutputAndErrorOnce) {
    struct Case {
        boost::optional<LogLevel> consoleLevel;
        std::string toOutput;
        std::string toError;
    };
    // The expected texts list level names in the order of the array below, a space after each.
    // Error and Fatal go to the error stream, lower levels to the output stream. Without a console
    // level, Debug is printed too, which is the level of the channel "listed".
    const Case cases[] = {
        {boost::none, "Debug Info Warn ", "Error Fatal "},
        {LogLevel::Warn, "Warn ", "Error Fatal "},
        {LogLevel::Error, "", "Error Fatal "},
        {LogLevel::Fatal, "", "Fatal "},
        {LogLevel::Off, "", ""},
    };
    const LogLevel levels[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error, LogLevel::Fatal};
    for (const auto& testCase : cases) {
        // Both captures surround the inner block, so the logging is released before the texts are
        // read and before the streams get their own buffers back.
        StreamCapture output(std::cout);
        StreamCapture error(std::clog);
        {
            auto configuration = QuietConfiguration();
            configuration.consoleLogLevel = testCase.consoleLevel;
            configuration.forceSynchronousLogSinks = true;
            auto logging = CreateQuietLogging(configuration);
            // Only the first call sets sinks up.
            logging->Initialize(configuration);
            auto logger = std::make_shared<Logger>("listed", boost::none, false);
            for (const LogLevel level : levels) {
                TAVRIN_LOG_AT(logger, level) << "record-" << level;
            }
        }
        std::string toOutput;
        std::string toError;
        for (const LogLevel level : levels) {
            std::ostringstream name;
            name << level;
            const std::string record = "record-" + name.str();
            // A second set of sinks from the repeated Initialize would print a record twice, so a
            // count above one fails here. No level name begins with another, so a count cannot
            // include records of a different level.
            EXPECT_LE(CountOf(output.Text(), record), 1u);
            EXPECT_LE(CountOf(error.Text(), record), 1u);
            toOutput += CountOf(output.Text(), record) == 1 ? name.str() + " " : "";
            toError += CountOf(error.Text(), record) == 1 ? name.str() + " " : "";
        }
        EXPECT_EQ(toOutput, testCase.toOutput) << output.Text();
        EXPECT_EQ(toError, testCase.toError) << error.Text();
    }
}

TEST(LoggingTest, SinksComeAndGoWhileThreadsLog) {
    auto logging = CreateQuietLogging();
    auto logger = std::make_shared<Logger>("listed", boost::none, false);
    auto steady = std::make_shared<RecordingSink>();
    auto steadyHandle = logging->RegisterSynchronousSink(steady, boost::none);
    // 4 threads with 500 statements each give the 2000 records that the steady sink must hold at
    // the end.
    constexpr int kThreads = 4;
    constexpr int kStatements = 500;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&logger, &finished] {
            for (int statement = 0; statement < kStatements; ++statement) {
                TAVRIN_LOG(logger, Info) << "statement " << statement;
            }
            // Raised after a thread's last statement, so the loop below can tell when logging is
            // over.
            finished.fetch_add(1);
        });
    }
    // Sinks join while the threads log. They leave only after the threads are done: a frontend
    // released while another thread is still inside Boost.Log is freed safely, but through reference
    // counts in the (uninstrumented) library that ThreadSanitizer cannot follow.
    std::vector<std::unique_ptr<disposable::IDisposable>> handles;
    // Ends at 64 sinks or when the threads are done, whichever comes first. How many sinks join
    // depends on timing, so the test makes no claim about it.
    while (finished.load() < kThreads && handles.size() < 64) {
        handles.push_back(logging->RegisterSynchronousSink(std::make_shared<RecordingSink>(), LogLevel::Info));
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Comes after the join, so no thread is logging when the added sinks leave. The steady sink
    // keeps its own handle and stays attached.
    handles.clear();
    // An exact count: a record lost or delivered twice while sinks were joining would change it.
    EXPECT_EQ(steady->Messages().size(), static_cast<size_t>(kThreads * kStatements));
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
