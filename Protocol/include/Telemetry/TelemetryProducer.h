#pragma once

#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryQueueContainer.h"
#include "Protocol/Telemetry/TelemetryWorker.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ProducerConsumerThread.h"

#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {

// A bounded queue of telemetry records whose consumer thread feeds the worker, which uploads them. A full
// queue drops its earliest record; records pushed while stopped, and those still queued when a stop ends
// the consumer thread, are discarded. Every one of them counts as lost and is announced in the next batch.
template <typename ProtobufType, typename ProtobufBatchType>
class TelemetryProducer final : public ITelemetryProducer<ProtobufType> {
public:
    using Record = std::shared_ptr<ProtobufType>;
    using Container = TelemetryQueueContainer<Record>;
    using Queue = threading::ProducerConsumerThread<Record, Container>;
    using Worker = TelemetryWorker<ProtobufType, ProtobufBatchType>;

    TelemetryProducer(std::shared_ptr<Queue> thread, std::shared_ptr<Worker> worker)
        : thread_(std::move(thread)), worker_(std::move(worker)) {
        const std::weak_ptr<Worker> weakWorker = worker_;
        overflowListener_ = thread_->GetOverflowEventHandler()->AddListener(
            [weakWorker](const Record& record, const std::string& reason, const std::shared_ptr<Queue>&) {
                const std::shared_ptr<Worker> worker = weakWorker.lock();
                if (!worker) {
                    return false;
                }
                worker->HandleOverflowEvent(record, reason);
                return true;
            },
            "");
        thread_->AddThreadExitHandler([weakWorker] {
            if (const std::shared_ptr<Worker> worker = weakWorker.lock()) {
                worker->ReleaseThread();
            }
        });
    }

    ~TelemetryProducer() override {
        Stop();
        overflowListener_.reset();
    }

    TelemetryProducer(const TelemetryProducer&) = delete;
    TelemetryProducer& operator=(const TelemetryProducer&) = delete;

    void PushMessage(Record&& message) const override {
        if (!thread_->Produce(std::move(message))) {
            worker_->CountLostMessages(1);
        }
    }

    void PushMessages(std::vector<Record>&& messages) const override {
        for (auto& message : messages) {
            PushMessage(std::move(message));
        }
    }

    // The worker gets its session before the consumer thread runs. A consumer thread left running by
    // a stop that timed out (its send still going) keeps a new one from starting: the producer then
    // stays stopped, and a later start tries again.
    void Start() override {
        std::lock_guard<std::mutex> lock(startStopMutex_);
        if (thread_->IsStarted()) {
            return;
        }
        worker_->Start();
        const std::shared_ptr<Worker> worker = worker_;
        // Cleared by the queue's stop once it has run: scheduled again at the next start.
        if (!delegateScheduled_) {
            thread_->ScheduleDelegate([worker] { worker->TransmitQueuedMessages(); },
                                      [worker] { return worker->GetTimeUntilNextTransmission(); });
            delegateScheduled_ = true;
        }
        try {
            thread_->Start([worker](std::vector<Record>* delivery) { worker->QueueMessages(delivery); });
        } catch (const std::exception& e) {
            TAVRIN_DEBUG_ASSERT(false, "Telemetry producer [" << *thread_ << "] did not start: " << e.what());
            worker_->Stop();
        }
    }

    // Ends the consumer thread (waiting for it at most 4 s) before the worker drops its session; sends
    // nothing and discards what is still queued, counted as lost.
    void Stop() override {
        std::lock_guard<std::mutex> lock(startStopMutex_);
        if (thread_->IsStarted()) {
            thread_->Stop();
            delegateScheduled_ = false;
        }
        worker_->Stop();
    }

    void Print(std::ostream* stream) const override {
        *stream << "TelemetryProducer[worker=" << *worker_ << ", thread=" << *thread_ << "]";
    }

    bool IsStarted() const { return thread_->IsStarted(); }
    const std::shared_ptr<Worker>& GetWorker() const { return worker_; }

private:
    const std::shared_ptr<Queue> thread_;
    const std::shared_ptr<Worker> worker_;
    std::unique_ptr<disposable::IDisposable> overflowListener_;
    std::mutex startStopMutex_;
    bool delegateScheduled_ = false;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
