/*
 * Checks how log records are batched, sent and accounted for when lost, first on a worker called
 * directly with a settable clock, then on whole producers with consumer threads and the real
 * clock. Fake sessions pass each body to a shared Backend, which records it, can block it and
 * chooses the answer, while a RecordingHandler keeps the outcomes as text. Lost records are
 * counted, and the next batch announces them in a last record, "Deleted [n] records"; the count is
 * cleared once that batch is accepted. Records pushed to a producer that is not started count as
 * lost.
 */
#include "Protocol/Telemetry/TelemetryLogDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryLogSink.h"
#include "Protocol/Telemetry/TelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryProducerFactory.h"
#include "TelemetryTestServices.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/Logging.h"
#include "Common/Logging/LoggingConfiguration.h"
#include "Common/Threading/Thread.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "telemetry.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

using namespace std::chrono_literals;
using Worker = TelemetryWorker<::telemetry::LogData, ::telemetry::StoreLogRecords>;
using Producer = TelemetryProducer<::telemetry::LogData, ::telemetry::StoreLogRecords>;
using Records = std::vector<std::shared_ptr<::telemetry::LogData>>;

// Builds a serialized answer message. The status is a parameter because the tests need near misses
// such as "OK" and "ok " as well as the accepted text.
std::string OkAnswer(uint64_t count, const std::string& status = "ok") {
    ::telemetry::StoreLogRecordsResponse answer;
    answer.set_status(status);
    answer.set_recordcount(count);
    return answer.SerializeAsString();
}

// The body turned back into the batch's bytes: each UTF-8 character one Latin-1 byte.
std::string Latin1(const std::string& body) {
    std::string bytes;
    for (size_t i = 0; i < body.size(); ++i) {
        const auto byte = static_cast<uint8_t>(body[i]);
        if (byte < 0x80) {
            bytes.push_back(body[i]);
        } else {
            // Characters from U+0080 to U+00FF take two bytes in UTF-8, and the first is 0xC2 or
            // 0xC3. Any other lead byte would stand for something that is not a single byte of the
            // batch.
            EXPECT_TRUE(byte == 0xC2 || byte == 0xC3) << static_cast<int>(byte);
            // The low two bits of the lead byte become the top two of the result and the low six
            // of the next byte the rest. For C2 BF that is 0x80 | 0x3F = 0xBF; for C3 A9 it is
            // 0xC0 | 0x29 = 0xE9. The increment consumes the second byte.
            bytes.push_back(static_cast<char>(((byte & 0x03) << 6) | (static_cast<uint8_t>(body[++i]) & 0x3F)));
        }
    }
    return bytes;
}

// Every batch the sessions were given, in order, with when it arrived; a gate can hold a send, and the
// answer is the backend's "ok" for the whole batch unless a test sets another.
class Backend {
public:
    struct Sent {
        std::string body;
        ::telemetry::StoreLogRecords batch;
        // Taken on entry to the send, before any hold, so the time spent blocked does not shift
        // it.
        std::chrono::steady_clock::time_point at;
        size_t session = 0;
    };
    using Answer = std::function<bool(const ::telemetry::StoreLogRecords&, std::string* response)>;

    // Records the batch and wakes the waiting test before it looks at the hold. That order lets a
    // test wait for a send to arrive and then act while the consumer thread is still stuck in it.
    bool Send(size_t session, const std::string& body, std::string* response) {
        Sent sent{body, {}, std::chrono::steady_clock::now(), session};
        EXPECT_TRUE(sent.batch.ParseFromString(Latin1(body)));
        std::unique_lock<std::mutex> lock(mutex_);
        sent_.push_back(sent);
        condition_.notify_all();
        // Waiting gives up the mutex, so the test can still read the sends, set an answer or lift
        // the hold.
        condition_.wait(lock, [this] { return !held_; });
        // Read only after the hold is lifted, so an answer set during a hold applies to the held
        // send too. It runs under the mutex, which is not recursive: an answer must not call back
        // into this Backend.
        if (answer_) {
            return answer_(sent.batch, response);
        }
        *response = OkAnswer(static_cast<uint64_t>(sent.batch.records_size()));
        return true;
    }

    void Hold(bool held) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
        // One condition variable serves both held sends and waiting tests, so everyone is woken
        // and checks their own condition again.
        condition_.notify_all();
    }
    void SetAnswer(Answer answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = std::move(answer);
    }
    // The count is the total since the Backend was made, not the number of new sends. A timeout
    // returns false, and callers assert on the result before they index the sends.
    bool WaitForSends(size_t count, std::chrono::seconds within = 20s) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, within, [&] { return sent_.size() >= count; });
    }
    // Returns a copy, so a test can index the list while a consumer thread appends to the
    // original.
    std::vector<Sent> Sends() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<Sent> sent_;
    bool held_ = false;
    Answer answer_;
};

class FakeSession final : public ITelemetryHttpSession {
public:
    FakeSession(std::shared_ptr<Backend> backend, size_t number) : backend_(std::move(backend)), number_(number) {}
    void Print(std::ostream* stream) const override { *stream << "FakeSession" << number_; }
    // The number goes along with the body, so a test can tell which start's session carried a
    // batch.
    bool TrySend(const std::string& body, std::string* response) override {
        return backend_->Send(number_, body, response);
    }
    void Abort() override {}

private:
    const std::shared_ptr<Backend> backend_;
    const size_t number_;
};

class FakeSessions final : public ITelemetryHttpSessionFactory {
public:
    explicit FakeSessions(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}
    void Print(std::ostream* stream) const override { *stream << "FakeSessions"; }
    std::shared_ptr<ITelemetryHttpSession> CreateTelemetryHttpSession() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Numbers start at one, so the session made by a second start is number 2.
        return std::make_shared<FakeSession>(backend_, ++created_);
    }
    size_t Created() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return created_;
    }

private:
    const std::shared_ptr<Backend> backend_;
    mutable std::mutex mutex_;
    // Mutable because the factory's creating method is const, yet the sessions have to be counted.
    mutable size_t created_ = 0;
};

// Refuses every session, as the HTTP client refuses an upload URI it cannot reach.
class RefusingSessions final : public ITelemetryHttpSessionFactory {
public:
    void Print(std::ostream* stream) const override { *stream << "RefusingSessions"; }
    std::shared_ptr<ITelemetryHttpSession> CreateTelemetryHttpSession() const override {
        throw std::invalid_argument("no session for this URI");
    }
};

// Every notice, as "<kind> <records> <lost> <text>".
class RecordingHandler final : public ITelemetryWorkerEventHandler<::telemetry::LogData> {
public:
    // Notices can arrive on a consumer thread while the test reads them, which is why adding and
    // copying both take the lock.
    void HandleFailedSend(const Records& messages, size_t lostCount, const std::string& response) override {
        Add("failed " + std::to_string(messages.size()) + " " + std::to_string(lostCount) + " " + response);
    }
    // The response of an accepted batch is left out of the notice, as the parameter without a name
    // shows; only failures keep their text.
    void HandleFinishedSend(const Records& messages, size_t lostCount, const std::string&) override {
        Add("finished " + std::to_string(messages.size()) + " " + std::to_string(lostCount));
    }
    void HandleQueueOverflow(const std::shared_ptr<::telemetry::LogData>& message, const std::string& reason) override {
        Add("overflow " + message->message() + " " + reason);
    }
    std::vector<std::string> Notices() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return notices_;
    }

private:
    void Add(std::string notice) {
        std::lock_guard<std::mutex> lock(mutex_);
        notices_.push_back(std::move(notice));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> notices_;
};

std::shared_ptr<::telemetry::LogData> Log(const std::string& message, bool complete = true) {
    auto record = std::make_shared<::telemetry::LogData>();
    record->set_level(::telemetry::LogDataLevelInfo);
    record->set_timestamp("2021-03-04T05:06:07Z");
    // The channel is the one field an incomplete record lacks, and that is enough for the
    // conversion of its batch to fail.
    if (complete) {
        record->set_channel("Peer");
    }
    record->set_message(message);
    // A run time whose float has bytes of 0x80 and above.
    record->set_runtime(-1.25F);
    return record;
}

// Numbers the messages from zero, so a test can see which end of a run was dropped: r0 is the
// earliest.
Records Logs(size_t count, const std::string& prefix = "r") {
    Records records;
    for (size_t i = 0; i < count; ++i) {
        records.push_back(Log(prefix + std::to_string(i)));
    }
    return records;
}

std::vector<std::string> Messages(const ::telemetry::StoreLogRecords& batch) {
    std::vector<std::string> messages;
    for (const auto& record : batch.records()) {
        messages.push_back(record.message());
    }
    return messages;
}

// The worker driven directly, the test's thread acting as its consumer thread, on a settable clock.
class TelemetryWorkerTest : public ::testing::Test {
protected:
    // The members are initialized before this body runs, so each test begins with a started worker
    // that has its session.
    TelemetryWorkerTest() { worker_.Start(); }

    void Deliver(Records records) { worker_.QueueMessages(&records); }
    // Microseconds until the next transmission, -1 for none.
    int64_t Due() const {
        // An empty optional means that nothing is waiting, which differs from zero, meaning due
        // now. Mapping it to -1 keeps the two apart in a plain comparison.
        const auto due = worker_.GetTimeUntilNextTransmission();
        return due ? due->count() : -1;
    }
    // Adds to the lost count the way a full queue would, without giving the worker any record to
    // send.
    void Lose(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            worker_.HandleOverflowEvent(Log("dropped"), "reason");
        }
    }

    test::TelemetryTestServices services_;
    std::shared_ptr<Backend> backend_ = std::make_shared<Backend>();
    std::shared_ptr<FakeSessions> sessions_ = std::make_shared<FakeSessions>(backend_);
    std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
    // The worker sends at most once per 1000 ms and holds at most 512 records; the tests below
    // work out their numbers from these two.
    Worker worker_{1000,     512,       std::make_shared<TelemetryLogDataProtobufLink>(services_.clock),
                   handler_, sessions_, services_.clock};
};

// Ten records and a loss of five make a batch of eleven, since the announcement is a record too.
// An answer therefore has to say exactly "ok" and count at least 11 for the batch to be accepted.
TEST_F(TelemetryWorkerTest, ABatchIsStoredOnlyWhenTheAnswerIsOkAndCoversEveryRecordSent) {
    struct Case {
        const char* name;
        Backend::Answer answer;
        bool stored;
    };
    const auto answering = [](const std::string& response, bool sent) {
        return [response, sent](const ::telemetry::StoreLogRecords&, std::string* out) {
            *out = response;
            return sent;
        };
    };
    const std::vector<Case> cases = {
        {"ok, all", answering(OkAnswer(11), true), true},
        {"ok, more", answering(OkAnswer(12), true), true},
        // The loss record counts as a record sent.
        {"ok, one short", answering(OkAnswer(10), true), false},
        {"OK", answering(OkAnswer(11, "OK"), true), false},
        {"ok and more", answering(OkAnswer(11, "ok "), true), false},
        {"no answer message", answering("not a message", true), false},
        {"not sent", answering("http request failed. Reason: busy", false), false},
    };
    // The cases share one worker, so each must leave it with no records, no losses and an interval
    // that has passed. That is why a failed case sends one more batch and the loop ends by moving
    // the clock on.
    for (const auto& c : cases) {
        backend_->SetAnswer(c.answer);
        Lose(5);
        Deliver(Logs(10));
        ASSERT_EQ(Due(), 0) << c.name;
        // Sends pile up over the cases, so the check is for one more than before, not for a fixed
        // number.
        const size_t sends = backend_->Sends().size();
        worker_.TransmitQueuedMessages();
        const auto sent = backend_->Sends();
        ASSERT_EQ(sent.size(), sends + 1) << c.name;
        const auto& batch = sent.back().batch;
        ASSERT_EQ(batch.records_size(), 11) << c.name;
        EXPECT_EQ(batch.records(10).message(), "Deleted [5] records") << c.name;
        EXPECT_EQ(Messages(batch).front(), "r0") << c.name;
        // The body is the batch with each byte of 0x80 and above written as two.
        EXPECT_NE(sent.back().body, batch.SerializeAsString()) << c.name;
        EXPECT_EQ(Latin1(sent.back().body), batch.SerializeAsString()) << c.name;

        const std::string notice = handler_->Notices().back();
        // The notice counts the ten records proper and, separately, the five losses the batch
        // announced; the announcement itself is not among the ten.
        if (c.stored) {
            EXPECT_EQ(notice, "finished 10 5") << c.name;
            EXPECT_EQ(worker_.GetLostMessagesCount(), 0u) << c.name;
        } else {
            // Searching backwards from position zero matches only at the start, so this tests a
            // prefix. The text after it differs between the cases.
            EXPECT_EQ(notice.rfind("failed 10 5 ", 0), 0u) << c.name << ": " << notice;
            // The batch's records and the count it carried wait for the next announcement.
            EXPECT_EQ(worker_.GetLostMessagesCount(), 15u) << c.name;
            // Back to the accepting answer, with the interval over, so the only reason left for
            // not sending is that no records wait. A lost count of 15, ten failed and five
            // carried, does not cause a batch by itself.
            backend_->SetAnswer(nullptr);
            services_.clock->Advance(1s);
            worker_.TransmitQueuedMessages();
            EXPECT_EQ(worker_.GetLostMessagesCount(), 15u) << c.name << ": nothing pending, nothing sent";
            // A single new record is enough to bring the announcement out, and the accepted batch
            // then sets the count back to zero.
            Deliver(Logs(1));
            worker_.TransmitQueuedMessages();
            EXPECT_EQ(Messages(backend_->Sends().back().batch),
                      (std::vector<std::string>{"r0", "Deleted [15] records"}))
                << c.name;
            EXPECT_EQ(worker_.GetLostMessagesCount(), 0u) << c.name;
        }
        EXPECT_EQ(Due(), -1) << c.name << ": nothing pending";
        services_.clock->Advance(1s);
    }
    // The failed text reaches the handler.
    EXPECT_NE(std::find(handler_->Notices().begin(), handler_->Notices().end(),
                        "failed 10 5 http request failed. Reason: busy"),
              handler_->Notices().end());
}

TEST_F(TelemetryWorkerTest, TransmissionsWaitForTheIntervalFromTheEndOfTheLastAttempt) {
    // With no records there is no due time, even though nothing has been sent so far.
    EXPECT_EQ(Due(), -1);
    Deliver(Logs(1));
    // The first goes at once.
    EXPECT_EQ(Due(), 0);
    worker_.TransmitQueuedMessages();
    services_.clock->Advance(200ms);
    Deliver(Logs(2, "s"));
    // 200 ms of the 1000 ms interval have passed since the first attempt, which leaves 800 ms, or
    // 800000 microseconds.
    EXPECT_EQ(Due(), 800000);
    services_.clock->Advance(800ms);
    EXPECT_EQ(Due(), 0);
    worker_.TransmitQueuedMessages();
    const auto sent = backend_->Sends();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Messages(sent[1].batch), (std::vector<std::string>{"s0", "s1"}));

    // A batch with an incomplete record is not sent, yet its attempt clears the records and restarts
    // the interval.
    services_.clock->Advance(5s);
    // One record without a channel spoils the whole batch: both records count as lost, the
    // complete one included.
    Deliver({Log("complete"), Log("no channel", false)});
    worker_.TransmitQueuedMessages();
    EXPECT_EQ(backend_->Sends().size(), 2u);
    EXPECT_EQ(handler_->Notices().back(),
              "failed 2 0 Failed to convert protobuf message to HTTP string: Required parameter is missing.");
    EXPECT_EQ(worker_.GetLostMessagesCount(), 2u);
    Deliver(Logs(1));
    // The clock has not moved since the failed attempt, so the full second is still to come.
    EXPECT_EQ(Due(), 1000000);
}

TEST_F(TelemetryWorkerTest, AFullWorkerKeepsItsRecordsAndTheLatestOfADelivery) {
    Deliver(Logs(500, "old"));
    Deliver(Logs(100, "new"));
    // 500 records leave room for 12 of the 100 delivered. The earliest 88 of that delivery, new0
    // to new87, are lost, while new88 to new99 are kept and the old ones stay untouched.
    EXPECT_EQ(worker_.GetLostMessagesCount(), 88u);
    worker_.TransmitQueuedMessages();
    const auto messages = Messages(backend_->Sends().at(0).batch);
    // The 512 held records and the announcement, which does not count against the limit.
    ASSERT_EQ(messages.size(), 513u);
    EXPECT_EQ(messages[499], "old499");
    EXPECT_EQ(messages[500], "new88");
    EXPECT_EQ(messages[511], "new99");
    EXPECT_EQ(messages[512], "Deleted [88] records");
}

// Covers the three session states a worker can print: N/A before the start, the session's own text
// after it, and NULL when the session could not be made.
TEST(TelemetryWorkerStateTest, AWorkerWithoutASessionKeepsItsRecordsAndPrintsNA) {
    test::TelemetryTestServices services;
    const auto backend = std::make_shared<Backend>();
    Worker worker(1000, 512, std::make_shared<TelemetryLogDataProtobufLink>(services.clock),
                  std::make_shared<RecordingHandler>(), std::make_shared<FakeSessions>(backend), services.clock);
    std::ostringstream printed;
    worker.Print(&printed);
    EXPECT_EQ(printed.str(),
              "TelemetryWorker[session=N/A, protobufLink=TelemetryLogDataProtobufLink, lostMessagesCount=0]");

    Records records = Logs(3);
    worker.QueueMessages(&records);
    // Without a session the attempt leaves the records where they are and counts none as lost, so
    // the send after the start still carries all three.
    worker.TransmitQueuedMessages();
    EXPECT_TRUE(backend->Sends().empty());
    worker.Start();
    // Empties the stream so that the next comparison sees only the new text.
    printed.str("");
    worker.Print(&printed);
    EXPECT_EQ(printed.str(),
              "TelemetryWorker[session=FakeSession1, protobufLink=TelemetryLogDataProtobufLink, lostMessagesCount=0]");
    worker.TransmitQueuedMessages();
    ASSERT_EQ(backend->Sends().size(), 1u);
    EXPECT_EQ(Messages(backend->Sends()[0].batch), (std::vector<std::string>{"r0", "r1", "r2"}));

    // A session that cannot be made leaves a null one: the start goes on and nothing is sent.
    Worker refused(1000, 512, std::make_shared<TelemetryLogDataProtobufLink>(services.clock),
                   std::make_shared<RecordingHandler>(), std::make_shared<RefusingSessions>(), services.clock);
    {
        // The scope ends right after the start, so the one counted message belongs to that start.
        tavrin::test::ExpectedDebugAssertions expected;
        refused.Start();
        EXPECT_EQ(
            expected.CountContaining("Cannot create the telemetry HTTP session of [RefusingSessions]: no session"), 1u);
    }
    printed.str("");
    refused.Print(&printed);
    EXPECT_EQ(printed.str(),
              "TelemetryWorker[session=NULL, protobufLink=TelemetryLogDataProtobufLink, lostMessagesCount=0]");
    records = Logs(1);
    refused.QueueMessages(&records);
    refused.TransmitQueuedMessages();
    // Zero means waiting and due at once. The fallback of -1 would show that the records had been
    // thrown away.
    EXPECT_EQ(refused.GetTimeUntilNextTransmission().value_or(std::chrono::microseconds(-1)).count(), 0)
        << "still pending";
}

// The producers as the context makes them, with their consumer threads, on the real clock.
class TelemetryProducerTest : public ::testing::Test {
protected:
    std::shared_ptr<ITelemetryProducer<::telemetry::LogData>> MakeProducer() const {
        // The factory is a local and gone when this returns, so the producer has to live without
        // it. The queue takes 1024 records and the worker 512; the overflow test depends on both.
        const TelemetryProducerFactory factory(1000, threading_.producerConsumerThreadFactory,
                                               std::make_shared<TelemetryLogDataProtobufLink>(clock_), handler_,
                                               nullptr, nullptr, clock_);
        return factory.CreateTelemetryLogDataProducer(sessions_, 1024, 512);
    }

    static const Worker& WorkerOf(const std::shared_ptr<ITelemetryProducer<::telemetry::LogData>>& producer) {
        // The cast holds because the factory's log producers are of this type; the worker is
        // reached this way only to read its lost count. The reference is valid as long as the
        // producer is.
        return *std::dynamic_pointer_cast<Producer>(producer)->GetWorker();
    }

    // Runs after the test's own producers are destroyed and checks that their threads are gone
    // too. It polls, because a thread may take a moment to leave the list after it was told to
    // end.
    void TearDown() override {
        const size_t before = threadsBefore_;
        EXPECT_TRUE(tavrin::test::WaitUntil([before] { return threading::Thread::CountListedThreads() <= before; }));
    }

    // Declared first so that the threads are counted before any other member is made.
    const size_t threadsBefore_ = threading::Thread::CountListedThreads();
    tavrin::test::ThreadingTestServices threading_;
    std::shared_ptr<const environment::ITimeProvider> clock_ = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<Backend> backend_ = std::make_shared<Backend>();
    std::shared_ptr<FakeSessions> sessions_ = std::make_shared<FakeSessions>(backend_);
    std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
};

TEST_F(TelemetryProducerTest, RecordsGoOutOnlyWhileStartedTheFirstAtOnceThenOncePerInterval) {
    auto producer = MakeProducer();
    producer->PushMessages(Logs(3, "early"));
    // Pushing before the start does not fail; it only raises the lost count, which the first batch
    // then announces.
    EXPECT_EQ(WorkerOf(producer).GetLostMessagesCount(), 3u);
    producer->Start();
    EXPECT_EQ(sessions_->Created(), 1u);
    producer->PushMessage(Log("first"));
    ASSERT_TRUE(backend_->WaitForSends(1));
    // Both are pushed while the interval after the first send is running, so they leave together
    // in one batch.
    producer->PushMessage(Log("second"));
    producer->PushMessage(Log("third"));
    ASSERT_TRUE(backend_->WaitForSends(2));
    const auto sent = backend_->Sends();
    // Records pushed before the start are not sent; the first batch announces them.
    EXPECT_EQ(Messages(sent[0].batch), (std::vector<std::string>{"first", "Deleted [3] records"}));
    EXPECT_EQ(Messages(sent[1].batch), (std::vector<std::string>{"second", "third"}));
    // The interval runs from the end of the first attempt and both times are taken on entry to a
    // send, so the gap cannot be less than the interval.
    EXPECT_GE(sent[1].at - sent[0].at, 1000ms);
    // Judged once its send returns.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return handler_->Notices().size() == 2; }));
    EXPECT_EQ(handler_->Notices(), (std::vector<std::string>{"finished 1 3", "finished 2 0"}));
    // Destroying a started producer stops it: its thread ends (checked on tear-down).
    producer.reset();
}

TEST_F(TelemetryProducerTest, AFullQueueDropsItsEarliestRecordsAndTheNextBatchAnnouncesThem) {
    auto producer = MakeProducer();
    producer->Start();
    // Set before the push, so that the very first send is caught and the consumer thread cannot
    // empty the queue.
    backend_->Hold(true);
    producer->PushMessage(Log("held"));
    ASSERT_TRUE(backend_->WaitForSends(1));
    // The consumer thread is blocked in its send: 1030 records meet a queue of 1024.
    producer->PushMessages(Logs(1030));
    backend_->Hold(false);
    ASSERT_TRUE(backend_->WaitForSends(2));
    const auto second = Messages(backend_->Sends()[1].batch);
    // The worker holds 512 records: the rest of the queue, taken while it waits for the interval, is
    // lost too and announced with the six.
    ASSERT_EQ(second.size(), 513u);
    // The queue is short by 1030 - 1024 = 6 places, so r0 to r5 go and r6 leads. The worker's 512
    // records then end at 6 + 511 = 517.
    EXPECT_EQ(second.front(), "r6");
    EXPECT_EQ(second[511], "r517");
    uint64_t announced = 0;
    ASSERT_EQ(std::sscanf(second.back().c_str(), "Deleted [%lu] records", &announced), 1) << second.back();
    // The six are certain. How many of the other 512, r518 to r1029, were already taken and lost
    // when the batch was put together depends on timing, so only the limits 6 and 518 are checked.
    EXPECT_GE(announced, 6u);
    EXPECT_LE(announced, 6u + 512u);

    const auto notices = handler_->Notices();
    ASSERT_GE(notices.size(), 6u);
    // These come first and in push order, because they were made while the only send was still
    // held and had no outcome yet.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(notices[i], "overflow r" + std::to_string(i) + " Queue size [1024] >= max size [1024]");
    }
}

TEST_F(TelemetryProducerTest, AStopKeepsThePendingRecordsForTheNextStartsNewSession) {
    auto producer = MakeProducer();
    producer->Start();
    producer->PushMessage(Log("first"));
    ASSERT_TRUE(backend_->WaitForSends(1));
    producer->PushMessage(Log("pending"));
    // Taken into the worker, waiting for the interval when the stop comes.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        // The printed text is the test's view of the queue: a size of 0 out of 1024 means the
        // worker has taken the pending record. Stopping sooner could find it still in the queue,
        // where a stop discards it.
        std::ostringstream printed;
        producer->Print(&printed);
        return printed.str().find("UseLockingStdContainer[Size=0/1024]") != std::string::npos;
    }));
    producer->Stop();
    // Stopping a stopped producer must change nothing: the pending record and the lost count
    // survive it.
    producer->Stop();
    // The stopped producer counts this one as lost, while "pending", already in the worker, is
    // sent as a record.
    producer->PushMessage(Log("while stopped"));
    producer->Start();
    EXPECT_EQ(sessions_->Created(), 2u);
    ASSERT_TRUE(backend_->WaitForSends(2));
    const auto sent = backend_->Sends();
    EXPECT_EQ(Messages(sent[1].batch), (std::vector<std::string>{"pending", "Deleted [1] records"}));
    // The pending record goes out through the session made by the second start, not the one it was
    // waiting for.
    EXPECT_EQ(sent[1].session, 2u);
}

TEST_F(TelemetryProducerTest, AStopDuringASendReturnsAfterItsBoundAndTheSendStillCounts) {
    auto producer = MakeProducer();
    producer->Start();
    backend_->Hold(true);
    // Makes the held send fail once it is let go, so that its outcome after the stop can be told
    // from a successful one.
    backend_->SetAnswer([](const ::telemetry::StoreLogRecords&, std::string* response) {
        *response = "http request failed. Reason: busy";
        return false;
    });
    producer->PushMessage(Log("in flight"));
    ASSERT_TRUE(backend_->WaitForSends(1));
    // Queued behind the send: the stop discards them.
    producer->PushMessages(Logs(5, "queued"));
    {
        tavrin::test::ExpectedDebugAssertions slowStop;
        const auto start = std::chrono::steady_clock::now();
        producer->Stop();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The send is still held, so the stop can only return by giving up its wait after 4
        // seconds. The upper limit leaves room for a slow machine.
        EXPECT_GE(elapsed, 4s);
        EXPECT_LT(elapsed, 20s);
        EXPECT_EQ(
            slowStop.CountContaining("It took longer than [4s] for the PCT [PCT[Name=TelemetryLogsProducerThread"), 1u);
    }
    // Only now does the old consumer thread get its answer, long after the stop returned, and it
    // still reports the failure to the handler.
    backend_->Hold(false);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !handler_->Notices().empty(); }));
    EXPECT_EQ(handler_->Notices(), std::vector<std::string>{"failed 1 0 http request failed. Reason: busy"});
    // The failed record and the five the ending consumer thread found queued.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return WorkerOf(producer).GetLostMessagesCount() == 6u; }))
        << WorkerOf(producer).GetLostMessagesCount();

    backend_->SetAnswer(nullptr);
    // The count of six outlives the stop and is announced by the first batch of the new run.
    producer->Start();
    producer->PushMessage(Log("after"));
    ASSERT_TRUE(backend_->WaitForSends(2));
    EXPECT_EQ(Messages(backend_->Sends()[1].batch), (std::vector<std::string>{"after", "Deleted [6] records"}));
}

TEST_F(TelemetryProducerTest, AStartWhileTheLastRunsSendIsStillGoingLeavesItStoppedUntilALaterStart) {
    auto producer = MakeProducer();
    producer->Start();
    backend_->Hold(true);
    producer->PushMessage(Log("in flight"));
    ASSERT_TRUE(backend_->WaitForSends(1));
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // Returns after its time limit with the consumer thread still blocked, which sets up the
        // start that follows.
        producer->Stop();
        // The old consumer thread is still in its send: this start waits for it, then gives up.
        producer->Start();
        EXPECT_EQ(expected.CountContaining("Telemetry producer [PCT[Name=TelemetryLogsProducerThread"), 1u);
    }
    // The failed start left the producer stopped, so this record is counted as lost rather than
    // queued.
    producer->PushMessage(Log("while stopped"));
    backend_->Hold(false);
    // The notice shows that the old send has returned, so the next start no longer meets a blocked
    // thread.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return handler_->Notices().size() == 1; }));
    producer->Start();
    producer->PushMessage(Log("after"));
    ASSERT_TRUE(backend_->WaitForSends(2));
    // The record in flight was accepted in the end, so only the one pushed while stopped is
    // announced.
    EXPECT_EQ(Messages(backend_->Sends()[1].batch), (std::vector<std::string>{"after", "Deleted [1] records"}));
}

// Sessions that log as they are made and as they send, as the HTTP client may: the lines reach the
// logging core while the producer starts (under its start lock) and on its consumer thread.
class LoggingSessions final : public ITelemetryHttpSessionFactory {
public:
    explicit LoggingSessions(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}
    void Print(std::ostream* stream) const override { *stream << "LoggingSessions"; }
    std::shared_ptr<ITelemetryHttpSession> CreateTelemetryHttpSession() const override {
        // Logged before the session exists, so the line comes out in the middle of the producer's
        // start.
        TAVRIN_LOG(logger_, Info) << "making a session";
        return std::make_shared<Session>(backend_, logger_);
    }

private:
    class Session final : public ITelemetryHttpSession {
    public:
        Session(std::shared_ptr<Backend> backend, std::shared_ptr<logging::Logger> logger)
            : backend_(std::move(backend)), logger_(std::move(logger)) {}
        void Print(std::ostream* stream) const override { *stream << "LoggingSession"; }
        bool TrySend(const std::string& body, std::string* response) override {
            // Logged before the body is handed on, so the line has been made by the time a test
            // sees the send arrive.
            TAVRIN_LOG(logger_, Info) << "sending " << body.size() << " bytes";
            return backend_->Send(1, body, response);
        }
        void Abort() override {}

    private:
        const std::shared_ptr<Backend> backend_;
        const std::shared_ptr<logging::Logger> logger_;
    };

    const std::shared_ptr<Backend> backend_;
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("TelemetryLoop", boost::none, false);
};

class LoopbackDevice final : public environment::IDeviceInfo {
public:
    std::string GetManufacturer() const override { return "maker"; }
    std::string GetModel() const override { return "model"; }
    std::string GetOperatingSystem() const override { return "Linux"; }
    std::string GetOperatingSystemVersion() const override { return ""; }
    std::string GetId() const override { return "id"; }
};

// The log sink feeds the producer whose own work logs: a line made while the producer holds its start
// lock, or on its consumer thread, is pushed at once, never waiting for the producer.
TEST_F(TelemetryProducerTest, TheProducersOwnLogLinesComeBackIntoItWithoutWaiting) {
    logging::LoggingConfiguration configuration;
    // Console and system log are turned off, which leaves the sink registered below as the output
    // this test looks at.
    configuration.consoleLogLevel = logging::LogLevel::Off;
    configuration.sysLogLevel = logging::LogLevel::Off;
    const auto core = logging::Logging::CreateLogging(std::make_shared<const disposable::DisposableFactory>(), nullptr,
                                                      configuration);
    const TelemetryProducerFactory factory(1000, threading_.producerConsumerThreadFactory,
                                           std::make_shared<TelemetryLogDataProtobufLink>(clock_), handler_, nullptr,
                                           nullptr, clock_);
    const auto producer =
        factory.CreateTelemetryLogDataProducer(std::make_shared<LoggingSessions>(backend_), 1024, 512);
    // The sink is given the level Info, the same level at which the sessions log their lines.
    const auto sink = std::make_shared<TelemetryLogSink>(producer, logging::LogLevel::Info, "env", "app",
                                                         LoopbackDevice(), buildinfo::BuildInfo("1", "1", "a", "c"),
                                                         std::make_shared<environment::RunTimeInformationProvider>());
    // Registered before the start, because the session's first line is logged during that start
    // and would otherwise miss the sink.
    auto registration = core->RegisterSynchronousSink(sink, boost::none);

    // The session's line, made while the queue is not yet started: discarded, counted and announced.
    producer->Start();
    producer->PushMessage(Log("first"));
    ASSERT_TRUE(backend_->WaitForSends(1));
    const auto first = Messages(backend_->Sends()[0].batch);
    // At least "first" and the announcement. Other log lines may join the batch, so the checks
    // look at its two ends and set only a lower limit on the count.
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first.front(), "first");
    uint64_t announced = 0;
    ASSERT_EQ(std::sscanf(first.back().c_str(), "Deleted [%lu] records", &announced), 1) << first.back();
    EXPECT_GE(announced, 1u);
    // The consumer thread's own line goes into its queue and out with the next batch.
    ASSERT_TRUE(backend_->WaitForSends(2));
    const auto second = Messages(backend_->Sends()[1].batch);
    // Searches the whole batch, since the line's place in it depends on what else was logged in
    // the meantime.
    EXPECT_TRUE(std::any_of(second.begin(), second.end(),
                            [](const std::string& message) { return message.find("sending ") != std::string::npos; }));
    // Stopped while the sink is still registered, so lines logged during the stop also come back
    // into the producer.
    producer->Stop();
    registration->Dispose();
}

}  // namespace
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
