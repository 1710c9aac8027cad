// The frame reader worker pacing payloads by their time stamps at 30 and 60 frames/s on the real
// clock: how far each delivery lands from its due time (mean and largest lateness, and the spread of
// the intervals between deliveries), over two seconds of frames.
#include "Media/IPayloadProvider.h"
#include "Media/MediaFrameReaderWorker.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Threading/ThreadFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace tavrin;
using std::chrono::microseconds;

// A signal catcher that installs nothing, given to the thread factory so that the benchmark
// process keeps its normal signal handling.
class NoSignals final : public exceptions::ISignalCatcher {
public:
    void Initialize(const std::shared_ptr<exceptions::IStackTraceProvider>&,
                    const std::shared_ptr<exceptions::IExceptionPrinter>&,
                    const std::shared_ptr<logging::Logger>&) override {}
    void Destroy() override {}
    void SetFunctionToBeCalledAfterSignalIsHandled(
        const std::function<void(const exceptions::SignalType&, const std::string&)>&) override {}
    // Reports no signal and leaves the output argument untouched, so a caller must not read it
    // after false.
    bool TestSignalCalledFlag(long long*) const override { return false; }
    // The one method that must act: the function passed in is the work itself, and without this
    // call it would never run.
    void RunAndEnableThreadSpecificSignals(const std::function<void()>& function) override { function(); }
    void TriggerStackDumpOnThread(const threading::Thread&) const override {}
};

// Frames n = 0, 1, ... stamped n × interval, without pixels: the pacing, not the drawing, is measured.
class TimedFrames final : public media::IPayloadProvider {
public:
    explicit TimedFrames(int64_t interval) : interval_(interval) {}
    // Never runs dry and never returns null, so the worker stops only when told to. The atomic
    // increment gives each call its own number, whichever thread asks.
    std::shared_ptr<pipeline::Payload> GetNextFrame() override {
        const uint64_t n = next_++;
        // At 30 frames/s the interval is 33,333 µs, so frame 3 is stamped 99,999 µs.
        return pipeline::PayloadBuilder()
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithSequenceNumber(n)
            .WithTimeStamp(microseconds(static_cast<int64_t>(n) * interval_))
            .BuildPayload();
    }

private:
    const int64_t interval_;
    std::atomic<uint64_t> next_{0};
};

void BM_FrameReaderPacing(benchmark::State& state) {
    const int64_t framesPerSecond = state.range(0);
    // Integer division gives 33,333 µs at 30 frames/s and 16,666 at 60. The stamps and the
    // expected times use the same truncated value, so the rounding does not show up as lateness.
    const int64_t interval = 1000000 / framesPerSecond;
    const size_t frames = static_cast<size_t>(2 * framesPerSecond);
    const auto clock = std::make_shared<environment::TimeProvider>();
    const auto threads = std::make_shared<threading::ThreadFactory>(nullptr, std::make_shared<NoSignals>(), nullptr);
    double meanLateness = 0;
    double maximumLateness = 0;
    double intervalSpread = 0;
    for (auto _ : state) {
        // Shared with the sink, which the worker's loop may still call after Stop returns.
        struct Arrivals {
            std::mutex mutex;
            std::condition_variable done;
            std::vector<int64_t> times;
        };
        const auto record = std::make_shared<Arrivals>();
        // Reserved up front so that recording a delivery does not reallocate in the middle of the
        // measurement.
        record->times.reserve(frames);
        const auto worker = std::make_shared<media::MediaFrameReaderWorker>(
            std::make_shared<TimedFrames>(interval), clock, threads, microseconds(0), std::nullopt,
            media::MediaFrameReaderWorker::PayloadDispatchTiming::kPacedByTimeStamp);
        // Record and clock are captured as shared pointers by value, which keeps them alive for a
        // delivery that comes after this iteration has ended.
        worker->Start([record, clock, frames](const std::shared_ptr<pipeline::Payload>&) {
            // Read before taking the lock, so that waiting for the mutex is not counted as
            // lateness. The ticks are compared with interval below and so have to be microseconds.
            const int64_t now = clock->GetSteadyClockTimePoint().time_since_epoch().count();
            std::lock_guard<std::mutex> lock(record->mutex);
            // Deliveries beyond the wanted number are dropped. The size then stays equal to
            // frames, so later calls only repeat a harmless notification.
            if (record->times.size() < frames) {
                record->times.push_back(now);
            }
            if (record->times.size() == frames) {
                record->done.notify_all();
            }
        });
        std::vector<int64_t> arrivals;
        {
            std::unique_lock<std::mutex> lock(record->mutex);
            // The predicate covers spurious wake-ups and the case where the last frame arrived
            // before the wait began.
            record->done.wait(lock, [&] { return record->times.size() == frames; });
            arrivals = record->times;
        }
        worker->Stop();
        // Lateness against the schedule the first delivery sets; spread of the intervals.
        double latenessSum = 0;
        double intervalSquares = 0;
        maximumLateness = 0;
        for (size_t n = 0; n < frames; ++n) {
            // With an interval of 33,333 µs, frame 2 arriving 66,900 µs after frame 0 is 234 µs
            // late. Frame 0 sets the schedule, so its own lateness is zero.
            const double lateness =
                static_cast<double>(arrivals[n] - arrivals[0]) - static_cast<double>(n) * static_cast<double>(interval);
            // Absolute values, so that early and late deliveries do not cancel out in the mean.
            latenessSum += std::abs(lateness);
            maximumLateness = std::max(maximumLateness, std::abs(lateness));
            if (n > 0) {
                const double deviation = static_cast<double>(arrivals[n] - arrivals[n - 1] - interval);
                intervalSquares += deviation * deviation;
            }
        }
        meanLateness = latenessSum / static_cast<double>(frames);
        // Root mean square around the nominal interval, not around the measured mean, so a steady
        // drift counts as spread too. Sixty frames have 59 intervals, hence the minus one.
        intervalSpread = std::sqrt(intervalSquares / static_cast<double>(frames - 1));
    }
    state.counters["lateness_mean_us"] = meanLateness;
    state.counters["lateness_max_us"] = maximumLateness;
    state.counters["interval_stddev_us"] = intervalSpread;
}
// One iteration already lasts about two seconds. Real time is used because this thread mostly
// sleeps, and its CPU time would say little.
BENCHMARK(BM_FrameReaderPacing)->Arg(30)->Arg(60)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
