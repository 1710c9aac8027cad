// What the telemetry log sink costs the thread that logs: one accepted record turned into a LogData and
// pushed into the started log producer (its consumer thread draining and uploading to a session that
// accepts everything), against the same record made by plain code and pushed into a bare bounded
// mutex-and-deque queue with a draining thread of its own; the bare push of a ready record is the floor.
// A record below the telemetry level must cost no allocation.
#include "Protocol/Telemetry/ITelemetryHttpSession.h"
#include "Protocol/Telemetry/ITelemetryHttpSessionFactory.h"
#include "Protocol/Telemetry/TelemetryLogDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryLogEventHandler.h"
#include "Protocol/Telemetry/TelemetryLogSink.h"
#include "Protocol/Telemetry/TelemetryProducerFactory.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/ILogRecord.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"

#include "Support/AllocationCounter.h"

#include "telemetry.pb.h"

#include <benchmark/benchmark.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

using tavrin::protocol::telemetry::ITelemetryHttpSession;
using tavrin::protocol::telemetry::ITelemetryHttpSessionFactory;
using tavrin::protocol::telemetry::ITelemetryProducer;
using tavrin::protocol::telemetry::TelemetryLogSink;

constexpr size_t kTelemetryBenchQueueCapacity = 1024;
constexpr size_t kTelemetryBenchBatchSize = 512;
constexpr const char* kTelemetryBenchEnvironment = "wss://example.com";
constexpr const char* kTelemetryBenchSource = "bench/Linux/6.1";
constexpr const char* kTelemetryBenchVersion = "1.2.3";

// A log line of the media path's kind, as the logging core hands it to a sink.
class TelemetryBenchRecord final : public tavrin::logging::ILogRecord {
public:
    explicit TelemetryBenchRecord(tavrin::logging::LogLevel level) : level_(level) {}

    boost::optional<const std::string&> GetChannel() const override { return channel_; }
    const std::string& GetScope() const override { return scope_; }
    boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const override { return time_; }
    boost::optional<const tavrin::logging::LogLevel&> GetLogLevel() const override { return level_; }
    boost::optional<uint32_t> GetLogKey() const override { return boost::none; }
    const std::string& GetFormattedMessage() const override { return message_; }
    boost::optional<const std::string&> GetRawMessage() const override { return message_; }

private:
    const tavrin::logging::LogLevel level_;
    const std::string channel_ = "RtpStreamSource";
    const std::string scope_;
    const std::string message_ = "Stream [a1b2c3d4] switched to layer [2] after [3] key frame requests";
    const boost::posix_time::ptime time_ =
        boost::posix_time::ptime(boost::gregorian::date(2021, 3, 4),
                                 boost::posix_time::time_duration(5, 6, 7) + boost::posix_time::microseconds(89));
};

class TelemetryBenchDevice final : public tavrin::environment::IDeviceInfo {
public:
    std::string GetManufacturer() const override { return "maker"; }
    std::string GetModel() const override { return "model"; }
    std::string GetOperatingSystem() const override { return "Linux"; }
    std::string GetOperatingSystemVersion() const override { return "6.1"; }
    std::string GetId() const override { return "id"; }
};

// Takes every batch and answers that all of it was stored.
class AcceptingTelemetrySessions final : public ITelemetryHttpSessionFactory {
public:
    void Print(std::ostream* stream) const override { *stream << "AcceptingTelemetrySessions"; }
    std::shared_ptr<ITelemetryHttpSession> CreateTelemetryHttpSession() const override {
        return std::make_shared<Session>();
    }

private:
    class Session final : public ITelemetryHttpSession {
    public:
        Session() {
            ::telemetry::StoreLogRecordsResponse answer;
            answer.set_status("ok");
            answer.set_recordcount(uint64_t{1} << 32);
            answer_ = answer.SerializeAsString();
        }
        void Print(std::ostream* stream) const override { *stream << "AcceptingTelemetrySession"; }
        bool TrySend(const std::string& body, std::string* response) override {
            benchmark::DoNotOptimize(body.size());
            *response = answer_;
            return true;
        }
        void Abort() override {}

    private:
        std::string answer_;
    };
};

// The SDK context's log producer (started) behind its log sink at the level Info.
class TelemetrySinkUnderTest {
public:
    TelemetrySinkUnderTest() {
        const auto disposables = std::make_shared<const tavrin::disposable::DisposableFactory>();
        const auto threads = std::make_shared<tavrin::threading::ThreadFactory>(nullptr, nullptr, nullptr);
        const auto queues = std::make_shared<tavrin::threading::ProducerConsumerThreadFactory>(
            threads, std::make_shared<const tavrin::event::EventHandlerFactory>(disposables));
        const auto clock = std::make_shared<const tavrin::environment::TimeProvider>();
        const tavrin::protocol::telemetry::TelemetryProducerFactory factory(
            1000, queues, std::make_shared<tavrin::protocol::telemetry::TelemetryLogDataProtobufLink>(clock),
            std::make_shared<tavrin::protocol::telemetry::TelemetryLogEventHandler>(), nullptr, nullptr, clock);
        producer_ = factory.CreateTelemetryLogDataProducer(std::make_shared<AcceptingTelemetrySessions>(),
                                                           kTelemetryBenchQueueCapacity, kTelemetryBenchBatchSize);
        producer_->Start();
        sink_ = std::make_shared<TelemetryLogSink>(
            producer_, tavrin::logging::LogLevel::Info, kTelemetryBenchEnvironment, "bench", TelemetryBenchDevice(),
            tavrin::buildinfo::BuildInfo(kTelemetryBenchVersion, "1.2", "abc", "gcc"),
            std::make_shared<const tavrin::environment::RunTimeInformationProvider>());
    }
    ~TelemetrySinkUnderTest() { producer_->Stop(); }

    TelemetryLogSink& Sink() { return *sink_; }

private:
    std::shared_ptr<ITelemetryProducer<::telemetry::LogData>> producer_;
    std::shared_ptr<TelemetryLogSink> sink_;
};

// The least a bounded queue between a logging thread and an uploading thread does: one mutex, one
// deque of the records dropping its earliest when full, one notification, and a thread that takes
// everything queued at once.
class BareTelemetryQueue {
public:
    BareTelemetryQueue() : drain_([this] { Drain(); }) {}
    ~BareTelemetryQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        condition_.notify_one();
        drain_.join();
    }

    void Push(std::shared_ptr<::telemetry::LogData>&& record) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.size() >= kTelemetryBenchQueueCapacity) {
                queue_.pop_front();
            }
            queue_.push_back(std::move(record));
        }
        condition_.notify_one();
    }

private:
    void Drain() {
        std::deque<std::shared_ptr<::telemetry::LogData>> taken;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopped_) {
            condition_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
            taken.swap(queue_);
            lock.unlock();
            taken.clear();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<std::shared_ptr<::telemetry::LogData>> queue_;
    bool stopped_ = false;
    std::thread drain_;
};

// The sink's record made by plain code: the same fields, the same time form.
std::shared_ptr<::telemetry::LogData> PlainTelemetryRecord(const tavrin::logging::ILogRecord& record,
                                                           const tavrin::environment::RunTimeInformationProvider& run) {
    auto data = std::make_shared<::telemetry::LogData>();
    data->set_level(::telemetry::LogDataLevelInfo);
    data->set_timestamp(boost::posix_time::to_iso_extended_string(*record.GetTimeStamp()) + "Z");
    data->set_channel(*record.GetChannel());
    data->set_message(*record.GetRawMessage());
    data->set_source(kTelemetryBenchSource);
    data->set_environment(kTelemetryBenchEnvironment);
    data->set_version(kTelemetryBenchVersion);
    data->set_runtime(static_cast<float>(run.GetRunTime().count()) / 1000000.0F);
    return data;
}

// One accepted record through the sink into the started producer.
void BM_TelemetryLogSinkConsumeAndPush(benchmark::State& state) {
    TelemetrySinkUnderTest underTest;
    const TelemetryBenchRecord record(tavrin::logging::LogLevel::Info);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        underTest.Sink().Consume(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TelemetryLogSinkConsumeAndPush);

// Reference: the same record made by plain code, pushed into the bare queue.
void BM_PlainRecordIntoBareMutexDeque(benchmark::State& state) {
    BareTelemetryQueue queue;
    const TelemetryBenchRecord record(tavrin::logging::LogLevel::Info);
    const tavrin::environment::RunTimeInformationProvider run;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        queue.Push(PlainTelemetryRecord(record, run));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainRecordIntoBareMutexDeque);

// Floor: a ready record, shared again, pushed into the bare queue.
void BM_ReadyRecordIntoBareMutexDeque(benchmark::State& state) {
    BareTelemetryQueue queue;
    const tavrin::environment::RunTimeInformationProvider run;
    const auto ready = PlainTelemetryRecord(TelemetryBenchRecord(tavrin::logging::LogLevel::Info), run);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        auto copy = ready;
        queue.Push(std::move(copy));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadyRecordIntoBareMutexDeque);

// A Debug record with the telemetry level at Info: returns before any allocation or lock.
void BM_TelemetryLogSinkBelowLevel(benchmark::State& state) {
    TelemetrySinkUnderTest underTest;
    const TelemetryBenchRecord record(tavrin::logging::LogLevel::Debug);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        underTest.Sink().Consume(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TelemetryLogSinkBelowLevel);

}  // namespace
