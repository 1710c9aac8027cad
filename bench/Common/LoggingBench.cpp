#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/Logging.h"

#include "Support/AllocationCounter.h"

#include <chrono>
#include <ctime>

#include <benchmark/benchmark.h>

#include <boost/log/core/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>

namespace {

class NullBackend : public boost::log::sinks::basic_sink_backend<boost::log::sinks::concurrent_feeding> {
public:
    void consume(const boost::log::record_view&) {}
};

class NullSink : public tavrin::logging::ILogSink {
public:
    void Consume(const tavrin::logging::ILogRecord& record) override {
        benchmark::DoNotOptimize(record.GetFormattedMessage().size());
    }
};

// A core with one sink that takes Info and above, as a configured SDK has.
void InstallInfoSink() {
    static const bool installed = [] {
        auto sink = boost::make_shared<boost::log::sinks::synchronous_sink<NullBackend>>();
        sink->set_filter(boost::log::expressions::attr<tavrin::logging::LogLevel>("Severity") >=
                         tavrin::logging::LogLevel::Info);
        boost::log::core::get()->add_sink(sink);
        boost::log::core::get()->set_logging_enabled(true);
        return true;
    }();
    (void)installed;
}

// The SDK's logging core with the "bench" channel at Info in its level table and one synchronous
// own sink of every level (the memory sink's place). Made once and kept for the process.
void InstallLoggingCore() {
    static const bool installed = [] {
        tavrin::logging::LoggingConfiguration configuration;
        configuration.consoleLogLevel = tavrin::logging::LogLevel::Off;
        configuration.sysLogLevel = tavrin::logging::LogLevel::Off;
        configuration.channelLogLevels = {{"bench", tavrin::logging::LogLevel::Info}};
        static auto* const logging =
            new std::shared_ptr<tavrin::logging::Logging>(tavrin::logging::Logging::CreateLogging(
                std::make_shared<const tavrin::disposable::DisposableFactory>(), nullptr, configuration));
        static auto* const handle =
            (*logging)->RegisterSynchronousSink(std::make_shared<NullSink>(), boost::none).release();
        (void)handle;
        return true;
    }();
    (void)installed;
}

// One reading of the steady clock (CLOCK_MONOTONIC).
void BM_SteadyClockNow(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    }
}
BENCHMARK(BM_SteadyClockNow);

// One reading of the monotonic clock as of the last tick.
void BM_CoarseMonotonicClockNow(benchmark::State& state) {
    for (auto _ : state) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_CoarseMonotonicClockNow);

// A statement whose level no sink wants: the cost every disabled Trace/Debug line pays.
void BM_LogStatementFilteredOut(benchmark::State& state) {
    InstallInfoSink();
    auto logger = std::make_shared<tavrin::logging::Logger>("bench", boost::none, false);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        TAVRIN_LOG(logger, Debug) << "filtered " << 42;
    }
}
BENCHMARK(BM_LogStatementFilteredOut)->Threads(1)->Threads(8);

// The same statement once the logging core has installed its level table: decided without a lock.
void BM_LogStatementFilteredOutByLevelTable(benchmark::State& state) {
    InstallLoggingCore();
    static const auto logger = std::make_shared<tavrin::logging::Logger>("bench", boost::none, false);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        TAVRIN_LOG(logger, Debug) << "filtered " << 42;
    }
}
BENCHMARK(BM_LogStatementFilteredOutByLevelTable)->Threads(1)->Threads(8);

// A passing level, dropped by the throttle of the logger shared by all threads.
void BM_LogStatementThrottledPerLogger(benchmark::State& state) {
    InstallLoggingCore();
    static const auto logger = std::make_shared<tavrin::logging::Logger>("bench", boost::none, false);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        TAVRIN_LOG_THROTTLED(logger, Info, std::chrono::hours(1)) << "throttled " << 42;
    }
}
BENCHMARK(BM_LogStatementThrottledPerLogger)->Threads(1)->Threads(8);

// A passing level, dropped by the throttle of the statement site.
void BM_LogStatementThrottledPerSite(benchmark::State& state) {
    InstallLoggingCore();
    static const auto logger = std::make_shared<tavrin::logging::Logger>("bench", boost::none, false);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        TAVRIN_LOG_THROTTLED_SITE(logger, Info, std::chrono::hours(1)) << "throttled " << 42;
    }
}
BENCHMARK(BM_LogStatementThrottledPerSite)->Threads(1)->Threads(8);

// A record that passes the core, is composed, formatted and handed to one synchronous sink.
void BM_LogStatementAccepted(benchmark::State& state) {
    InstallLoggingCore();
    static const auto logger = std::make_shared<tavrin::logging::Logger>("bench", boost::none, false);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        TAVRIN_LOG(logger, Info) << "accepted " << 42;
    }
}
BENCHMARK(BM_LogStatementAccepted)->Threads(1)->Threads(8);

}  // namespace
