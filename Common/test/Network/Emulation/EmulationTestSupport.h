#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "Common/Network/IDispatchingStrategy.h"
#include "Common/Random/IRandomFloatGenerator.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Network/DispatchingController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace test {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A packet of a given size that reports when it is dispatched.
class TestPacket : public network::IDispatchablePacket {
public:
    TestPacket(uint64_t sequenceNumber, uint64_t size, std::function<void(uint64_t)> onDispatch)
        : sequenceNumber_(sequenceNumber), size_(size), onDispatch_(std::move(onDispatch)) {}

    const memory::Buffer2& GetFirstBuffer() const override { return buffer_; }
    uint64_t GetTotalSize() const override { return size_; }
    uint64_t GetSequenceNumber() const override { return sequenceNumber_; }
    environment::ITimeProvider::SteadyClockTimePoint GetLocalTimeStamp() const override { return {}; }
    void Dispatch() override {
        ++dispatchCount;
        if (onDispatch_) {
            onDispatch_(sequenceNumber_);
        }
    }

    int dispatchCount = 0;

private:
    const uint64_t sequenceNumber_;
    const uint64_t size_;
    const std::function<void(uint64_t)> onDispatch_;
    memory::Buffer2 buffer_;
};

// Draws the scripted values in order, then repeats the last one; counts the draws.
class ScriptedRandomGenerator : public random::IRandomFloatGenerator {
public:
    explicit ScriptedRandomGenerator(std::vector<float> values) : values_(std::move(values)) {}

    float GenerateRandomNumber() override {
        const size_t index = std::min(draws, values_.size() - 1);
        ++draws;
        return values_.at(index);
    }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }

    size_t draws = 0;

private:
    const std::vector<float> values_;
};

// Runs work at once when told it is on its thread, queues it otherwise.
class QueueingDispatcher : public threading::IDispatcher {
public:
    explicit QueueingDispatcher(bool onThread) : onThread_(onThread) {}

    void Dispatch(std::function<void()>&& work, const char*) override {
        if (onThread_) {
            work();
        } else {
            queue_.push_back(std::move(work));
        }
    }
    void Post(std::function<void()>&& work, const char*) override { queue_.push_back(std::move(work)); }
    bool RunningInThisThread() const override { return onThread_; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "QueueingDispatcher[]"; }

    size_t RunAll() {
        size_t count = 0;
        while (!queue_.empty()) {
            auto work = std::move(queue_.front());
            queue_.pop_front();
            work();
            ++count;
        }
        return count;
    }
    size_t QueuedCount() const { return queue_.size(); }

private:
    const bool onThread_;
    std::deque<std::function<void()>> queue_;
};

// One packet given to the emulated link: when (microseconds from the start) and how big.
struct PacketIn {
    int64_t atMicroseconds;
    uint64_t size;
};

// One packet leaving the link: its sequence number (its index in the input) and when it left.
struct Departure {
    uint64_t sequence;
    int64_t atMicroseconds;

    bool operator==(const Departure& other) const {
        return sequence == other.sequence && atMicroseconds == other.atMicroseconds;
    }
};

inline std::ostream& operator<<(std::ostream& stream, const Departure& departure) {
    return stream << "{#" << departure.sequence << " at " << departure.atMicroseconds << "us}";
}

struct LinkResult {
    // In the order the packets left.
    std::vector<Departure> departures;
    std::set<uint64_t> dropped;
};

// A strategy behind a dispatching controller on a manual clock: the time provider the strategy
// reads and the manual timers move together, in steps of 100 microseconds, so that every packet's
// departure time is exact to the step.
class EmulatedLink {
public:
    static constexpr microseconds kStep{100};

    EmulatedLink()
        : clock_(std::make_shared<SettableTimeProvider>(0, 0)),
          timers_(std::make_shared<ManualTimerFactory>()),
          dispatcher_(std::make_shared<QueueingDispatcher>(true)) {}

    const std::shared_ptr<SettableTimeProvider>& Clock() const { return clock_; }

    LinkResult Run(const std::shared_ptr<network::IDispatchingStrategy>& strategy, const std::vector<PacketIn>& packets,
                   microseconds flushFor = std::chrono::seconds(2)) {
        auto controller = std::make_shared<network::DispatchingController>(timers_, dispatcher_, strategy);
        LinkResult result;
        for (uint64_t sequence = 0; sequence < packets.size(); ++sequence) {
            AdvanceTo(microseconds(packets[sequence].atMicroseconds));
            controller->Process(
                std::make_shared<TestPacket>(sequence, packets[sequence].size, [this, &result](uint64_t dispatched) {
                    result.departures.push_back(
                        Departure{dispatched, clock_->GetSteadyClockTimePoint().time_since_epoch().count()});
                }));
        }
        AdvanceTo(now_ + flushFor);
        EXPECT_EQ(controller->GetPendingPacketCount(), 0u) << "packets still held after the flush";
        std::set<uint64_t> left;
        for (const auto& departure : result.departures) {
            left.insert(departure.sequence);
        }
        for (uint64_t sequence = 0; sequence < packets.size(); ++sequence) {
            if (left.count(sequence) == 0) {
                result.dropped.insert(sequence);
            }
        }
        return result;
    }

private:
    void AdvanceTo(microseconds target) {
        while (now_ < target) {
            const microseconds step = std::min(kStep, target - now_);
            now_ += step;
            clock_->Advance(step);
            timers_->AdvanceBy(step);
        }
    }

    const std::shared_ptr<SettableTimeProvider> clock_;
    const std::shared_ptr<ManualTimerFactory> timers_;
    const std::shared_ptr<QueueingDispatcher> dispatcher_;
    microseconds now_{0};
};

// The text of the TavrinException that `action` throws, or a failure.
inline std::string TavrinExceptionText(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    ADD_FAILURE() << "no TavrinException thrown";
    return {};
}

inline std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

}  // namespace test
}  // namespace tavrin

namespace tavrin {
namespace test {

// The clock of throttled log statements in this test program: installed for the whole run, so
// that every throttled site lives on it. A test that checks a throttled line first moves it past
// any window.
SettableTimeProvider& LogThrottleClock();

}  // namespace test
}  // namespace tavrin
