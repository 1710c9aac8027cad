/*
 * Feeds made-up records into a MemoryLogSink and checks what its store strategies keep and how
 * Replay writes it back. Consume hands a record to the sink, the strategy decides which entries
 * stay, and the tests read them through GetStoredLogEntriesUnique or as replayed text. Most tests
 * share a sink that combines the first entries of a level with its latest ones, so one entry can
 * be held by both strategies and must still come out once. One test drives the two strategies
 * directly to pin down their order.
 */
#include "Common/Logging/CompositeLogEntryStoreStrategy.h"
#include "Common/Logging/InitialByLevelLogEntryStoreStrategy.h"
#include "Common/Logging/MemoryLogSink.h"
#include "Common/Logging/MostRecentByLevelLogEntryStoreStrategy.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace tavrin {
namespace logging {
namespace {

// A log record with a chosen level, time and message. Several getters return references to
// members, so they are valid only as long as the record. The tests pass temporaries to Consume and
// read the entries later, so a stored entry must not depend on the record.
class FakeRecord : public ILogRecord {
public:
    // The time is given in microseconds since 1970-01-01, which lets a test set the order of
    // records exactly.
    FakeRecord(LogLevel level, int64_t microseconds, std::string message)
        : level_(level),
          time_(boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1)) +
                boost::posix_time::microseconds(microseconds)),
          message_(std::move(message)) {}

    boost::optional<const std::string&> GetChannel() const override { return channel_; }
    const std::string& GetScope() const override { return scope_; }
    boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const override { return time_; }
    boost::optional<const LogLevel&> GetLogLevel() const override { return level_; }
    boost::optional<uint32_t> GetLogKey() const override { return boost::none; }
    const std::string& GetFormattedMessage() const override { return message_; }
    boost::optional<const std::string&> GetRawMessage() const override { return message_; }

private:
    LogLevel level_;
    boost::posix_time::ptime time_;
    std::string message_;
    std::string channel_ = "channel";
    std::string scope_;
};

// Keeps the first 100 and the latest 500 entries of a level. Up to 600 entries of a level nothing
// is lost, and below that the two ranges overlap.
std::shared_ptr<MemoryLogSink> SdkMemorySink() {
    return std::make_shared<MemoryLogSink>(std::make_shared<CompositeLogEntryStoreStrategy>(
        std::make_shared<InitialByLevelLogEntryStoreStrategy>(100),
        std::make_shared<MostRecentByLevelLogEntryStoreStrategy>(500)));
}

// The set would hide a message returned twice, so this shows which messages survive, not how often
// each is returned.
std::set<std::string> UniqueMessages(const MemoryLogSink& sink) {
    std::set<std::string> messages;
    for (const auto& entry : sink.GetStoredLogEntriesUnique()) {
        messages.insert(entry->message);
    }
    return messages;
}

// Five padded digits give the lines equal length, so text order matches number order up to 99999.
// The array just fits the largest int: 5 characters, 10 digits and the terminator.
std::string Line(int i) {
    char text[16];
    std::snprintf(text, sizeof(text), "line %05d", i);
    return text;
}

TEST(MemoryLogSinkTest, KeepsTheFirstAndTheMostRecentOfEachLevel) {
    for (const int count : {150, 1000}) {
        auto sink = SdkMemorySink();
        for (int i = 1; i <= count; ++i) {
            sink->Consume(FakeRecord(LogLevel::Info, i, Line(i)));
        }
        // The single error has a quota of its own, so it must not push out an Info line, although
        // it arrives last and carries the earliest time.
        sink->Consume(FakeRecord(LogLevel::Error, 0, "error"));

        std::set<std::string> expected = {"error"};
        for (int i = 1; i <= count; ++i) {
            if (i <= 100 || i > count - 500) {
                expected.insert(Line(i));
            }
        }
        EXPECT_EQ(UniqueMessages(*sink), expected) << count;
    }
}

TEST(MemoryLogSinkTest, StrategiesListLevelsInOrder) {
    MostRecentByLevelLogEntryStoreStrategy recent(2);
    InitialByLevelLogEntryStoreStrategy initial(2);
    for (int i = 0; i < 3; ++i) {
        // Warn is stored before Debug in each round, so the Debug-first results below come from
        // ordering by level, not by arrival.
        for (LogLevel level : {LogLevel::Warn, LogLevel::Debug}) {
            auto entry = std::make_shared<LogEntry>();
            entry->level = level;
            entry->message = std::to_string(static_cast<int>(level)) + "." + std::to_string(i);
            recent.Store(entry);
            initial.Store(entry);
        }
    }
    std::vector<std::string> messages;
    for (const auto& entry : recent.GetMessages()) {
        messages.push_back(entry->message);
    }
    // Of rounds 0 to 2, two entries per level fit. This strategy lists the newest first, the other
    // one the oldest first.
    EXPECT_EQ(messages, (std::vector<std::string>{"2.2", "2.1", "4.2", "4.1"}));
    messages.clear();
    for (const auto& entry : initial.GetMessages()) {
        messages.push_back(entry->message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"2.0", "2.1", "4.0", "4.1"}));
}

TEST(MemoryLogSinkTest, ReplayWritesOldestFirstAndHonoursTheLimit) {
    auto sink = SdkMemorySink();
    // Lines arrive newest first, so correct output shows that Replay orders by time stamp rather
    // than by arrival.
    for (int i = 25; i >= 1; --i) {
        sink->Consume(FakeRecord(LogLevel::Info, i * 10, Line(i)));
    }
    auto replay = [&sink](bool limit, size_t maximum) {
        std::ostringstream stream;
        sink->Replay(stream, limit, maximum);
        return stream.str();
    };
    std::string newestTen;
    std::string all;
    for (int i = 1; i <= 25; ++i) {
        all += Line(i) + "\n";
        if (i > 15) {
            newestTen += Line(i) + "\n";
        }
    }
    EXPECT_EQ(replay(true, 10), newestTen);
    EXPECT_EQ(replay(true, 0), "");
    // Without the limit flag the maximum is ignored, so 0 means everything here but nothing in the
    // call above.
    EXPECT_EQ(replay(false, 0), all);
    EXPECT_EQ(replay(true, 100), all);
}

TEST(MemoryLogSinkTest, LinesOfTheSameMicrosecondAndTheirBytesSurvive) {
    auto sink = SdkMemorySink();
    const std::string utf8 = "caf\xc3\xa9 \x01\t\r end";
    sink->Consume(FakeRecord(LogLevel::Info, 5, utf8));
    // An equal time stamp must not make two entries count as one.
    sink->Consume(FakeRecord(LogLevel::Warn, 5, "second at the same time"));
    std::ostringstream stream;
    sink->Replay(stream, false, 0);
    EXPECT_EQ(stream.str(), utf8 + "\nsecond at the same time\n");
}

TEST(MemoryLogSinkTest, ConcurrentLinesAreAllKept) {
    // The capacity is far above the 4000 lines written, so a missing line can only mean a lost
    // update, not eviction.
    auto sink = std::make_shared<MemoryLogSink>(std::make_shared<MostRecentByLevelLogEntryStoreStrategy>(100000));
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop changes it; the sink can be captured by
        // reference because the threads are joined before it goes away.
        threads.emplace_back([&sink, t] {
            for (int i = 0; i < kLines; ++i) {
                sink->Consume(FakeRecord(LogLevel::Info, 1000, Line(t * kLines + i)));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::ostringstream stream;
    sink->Replay(stream, false, 0);
    const std::string text = stream.str();
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), kThreads * kLines);
    // The line count alone would miss one line lost and another written twice; distinct messages
    // reveal that.
    EXPECT_EQ(UniqueMessages(*sink).size(), static_cast<size_t>(kThreads * kLines));
}

TEST(MemoryLogSinkTest, SpecialTimeStampsKeepTheirValues) {
    auto sink = SdkMemorySink();
    class SpecialRecord : public FakeRecord {
    public:
        explicit SpecialRecord(boost::posix_time::ptime time)
            : FakeRecord(LogLevel::Info, 0, "special"), special_(time) {}
        boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const override { return special_; }

    private:
        boost::posix_time::ptime special_;
    };
    sink->Consume(SpecialRecord(boost::posix_time::ptime(boost::posix_time::not_a_date_time)));
    sink->Consume(SpecialRecord(boost::posix_time::ptime(boost::posix_time::neg_infin)));
    std::set<int64_t> stamps;
    for (const auto& entry : sink->GetStoredLogEntriesUnique()) {
        stamps.insert(entry->timeStamp);
    }
    // Boost stores negative infinity as the smallest 64-bit value and not_a_date_time as one below
    // the largest. Both records share level and message, so only the time stamp tells them apart.
    EXPECT_EQ(stamps,
              (std::set<int64_t>{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max() - 1}));
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
