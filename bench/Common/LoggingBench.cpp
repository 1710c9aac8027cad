#include "Logging/LogStatement.h"
#include "Logging/Logger.h"

#include "Support/AllocationCounter.h"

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

}  // namespace
