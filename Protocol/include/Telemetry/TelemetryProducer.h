#pragma once

#include "Protocol/Telemetry/ITelemetryHttpSessionFactory.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

// One producer of telemetry messages: a bounded queue whose earliest message goes when it is full, sent in
// batches through its session factory while started. Sending is not built yet: the messages stay queued.
class TelemetryProducer final : public ITelemetryProducer {
public:
    TelemetryProducer(std::string threadName, std::chrono::milliseconds transmissionInterval,
                      std::shared_ptr<const ITelemetryHttpSessionFactory> sessionFactory, uint64_t queueCapacity,
                      uint64_t batchSize)
        : threadName_(std::move(threadName)),
          transmissionInterval_(transmissionInterval),
          sessionFactory_(std::move(sessionFactory)),
          queueCapacity_(queueCapacity),
          batchSize_(batchSize) {}

    void Print(std::ostream* stream) const override {
        *stream << "TelemetryProducer[" << threadName_ << ", url=" << sessionFactory_->GetUrl() << "]";
    }
    void PushMessage(std::string&& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queueCapacity_ == 0) {
            return;
        }
        if (queue_.size() >= queueCapacity_) {
            queue_.pop_front();
        }
        queue_.push_back(std::move(message));
    }
    void Start() override { running_ = true; }
    void Stop() override { running_ = false; }
    bool IsRunning() const override { return running_; }

    const std::string& GetThreadName() const { return threadName_; }
    std::chrono::milliseconds GetTransmissionInterval() const { return transmissionInterval_; }
    const std::shared_ptr<const ITelemetryHttpSessionFactory>& GetSessionFactory() const { return sessionFactory_; }
    uint64_t GetQueueCapacity() const { return queueCapacity_; }
    uint64_t GetBatchSize() const { return batchSize_; }
    size_t GetQueuedCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }

private:
    const std::string threadName_;
    const std::chrono::milliseconds transmissionInterval_;
    const std::shared_ptr<const ITelemetryHttpSessionFactory> sessionFactory_;
    const uint64_t queueCapacity_;
    const uint64_t batchSize_;
    mutable std::mutex mutex_;
    std::deque<std::string> queue_;
    std::atomic<bool> running_{false};
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
