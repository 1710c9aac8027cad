#pragma once

#include "Protocol/Telemetry/ITelemetryHttpSession.h"
#include "Protocol/Telemetry/ITelemetryHttpSessionFactory.h"
#include "Protocol/Telemetry/ITelemetryProtobufLink.h"
#include "Protocol/Telemetry/ITelemetryWorkerEventHandler.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/Checks.h"
#include "Common/System/IPrintable.h"
#include "Common/System/ScopeExit.h"
#include "Common/Threading/SafeStartStop.h"
#include "Common/Threading/ThreadAsserter.h"

#include <boost/optional.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Collects the records its producer's consumer thread takes off the queue and, at most once per
// transmission interval, sends all of them in one batch through its HTTP session. Every record that is
// dropped or not accepted is counted, and the count is announced in the next batch. A failed batch is
// never sent again. All but start, stop, the overflow count and Print run on the consumer thread.
template <typename ProtobufType, typename ProtobufBatchType>
class TelemetryWorker final : public system::IPrintable {
public:
    using MessageVector = std::vector<std::shared_ptr<ProtobufType>>;
    using ProtobufLink = ITelemetryProtobufLink<ProtobufType, ProtobufBatchType>;
    using EventHandler = ITelemetryWorkerEventHandler<ProtobufType>;

    static constexpr const char* kMissingFieldText =
        "Failed to convert protobuf message to HTTP string: Required parameter is missing.";

    TelemetryWorker(uint64_t transmissionIntervalMilliseconds, uint64_t maxPendingMessages,
                    std::shared_ptr<const ProtobufLink> protobufLink, std::shared_ptr<EventHandler> eventHandler,
                    std::shared_ptr<const ITelemetryHttpSessionFactory> sessionFactory,
                    std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : transmissionInterval_(transmissionIntervalMilliseconds),
          maxPendingMessages_(maxPendingMessages),
          protobufLink_(std::move(protobufLink)),
          eventHandler_(std::move(eventHandler)),
          sessionFactory_(std::move(sessionFactory)),
          timeProvider_(std::move(timeProvider)) {}

    // A new HTTP session for the coming run of the consumer thread. A session that cannot be made (an
    // upload URI the HTTP client refuses) leaves a null one: nothing is sent, the context still starts.
    void Start() {
        startStop_.GuardedStart([this] {
            std::shared_ptr<ITelemetryHttpSession> session;
            try {
                session = sessionFactory_->CreateTelemetryHttpSession();
            } catch (const std::exception& e) {
                TAVRIN_DEBUG_ASSERT(
                    false, "Cannot create the telemetry HTTP session of [" << *sessionFactory_ << "]: " << e.what());
            }
            session_.Store(session);
        });
    }

    // Drops the session (a send in flight keeps its own reference and finishes); pending records, the
    // lost count and the time of the last attempt stay for the next start.
    void Stop() {
        startStop_.GuardedStop([this] {
            session_.Store(boost::none);
            threadAsserter_.ResetThread();
        });
    }

    // Called by the consumer thread as it ends, after its last call here: the next thread becomes the
    // owner, also when a stop did not wait for this one to end.
    void ReleaseThread() { threadAsserter_.ResetThread(); }

    // Takes one delivery from the queue; what does not fit beside the pending records is lost, the
    // earliest of the delivery first.
    void QueueMessages(MessageVector* delivery) {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        const size_t free =
            pendingMessages_.size() < maxPendingMessages_ ? maxPendingMessages_ - pendingMessages_.size() : 0;
        const size_t take = std::min(free, delivery->size());
        pendingMessages_.insert(pendingMessages_.end(), std::make_move_iterator(delivery->end() - take),
                                std::make_move_iterator(delivery->end()));
        lostMessagesCount_.fetch_add(delivery->size() - take);
    }

    // Empty when nothing is pending; otherwise how long until the interval since the last attempt has passed.
    boost::optional<std::chrono::microseconds> GetTimeUntilNextTransmission() const {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        if (pendingMessages_.empty()) {
            return boost::none;
        }
        if (!lastTransmissionTime_) {
            return std::chrono::microseconds(0);
        }
        const std::chrono::microseconds elapsed =
            timeProvider_->GetSteadyClockTimePoint().time_since_epoch() - *lastTransmissionTime_;
        const std::chrono::microseconds interval = transmissionInterval_;
        return elapsed < interval ? interval - elapsed : std::chrono::microseconds(0);
    }

    void TransmitQueuedMessages() {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        if (pendingMessages_.empty()) {
            return;
        }
        const boost::optional<std::shared_ptr<ITelemetryHttpSession>> session = session_.Load();
        if (!session || !*session) {
            return;
        }
        const uint64_t lost = lostMessagesCount_.exchange(0);
        const system::ScopeExit endAttempt([this] {
            pendingMessages_.clear();
            lastTransmissionTime_ = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
        });
        const auto fail = [this, lost](const std::string& text) {
            lostMessagesCount_.fetch_add(lost + pendingMessages_.size());
            eventHandler_->HandleFailedSend(pendingMessages_, lost, text);
        };

        ProtobufBatchType batch;
        for (const auto& message : pendingMessages_) {
            protobufLink_->BatchMessage(message.get(), &batch);
        }
        if (lost != 0) {
            protobufLink_->BatchLostMessages(lost, &batch);
        }
        std::string serialised;
        if (!batch.IsInitialized() || !batch.SerializeToString(&serialised)) {
            fail(kMissingFieldText);
            return;
        }
        std::string response;
        if (!(*session)->TrySend(Latin1ToUtf8(serialised), &response)) {
            fail(response);
            return;
        }
        const std::pair<std::string, uint64_t> answer = protobufLink_->ParseServerResponse(response);
        const uint64_t sent = pendingMessages_.size() + (lost != 0 ? 1 : 0);
        if (answer.first == "ok" && answer.second >= sent) {
            eventHandler_->HandleFinishedSend(pendingMessages_, lost, response);
        } else {
            fail(response);
        }
    }

    // A record the full queue dropped, on the pushing thread.
    void HandleOverflowEvent(const std::shared_ptr<ProtobufType>& message, const std::string& reason) {
        lostMessagesCount_.fetch_add(1);
        eventHandler_->HandleQueueOverflow(message, reason);
    }

    // Records discarded because the producer was stopped: pushed while it was, or still queued when its
    // consumer thread ended. Any thread; takes no lock, as the pushing thread may be logging.
    void CountLostMessages(uint64_t count) { lostMessagesCount_.fetch_add(count); }

    void Print(std::ostream* stream) const override {
        *stream << "TelemetryWorker[session=";
        const boost::optional<std::shared_ptr<ITelemetryHttpSession>> session = session_.Load();
        if (!session) {
            *stream << "N/A";
        } else if (!*session) {
            *stream << "NULL";
        } else {
            *stream << **session;
        }
        *stream << ", protobufLink=" << *protobufLink_ << ", lostMessagesCount=" << lostMessagesCount_.load() << "]";
    }

    uint64_t GetLostMessagesCount() const { return lostMessagesCount_.load(); }

    // The body as the backend reads it: every byte taken as a Latin-1 character and written in UTF-8.
    static std::string Latin1ToUtf8(const std::string& bytes) {
        std::string text;
        text.reserve(bytes.size() * 2);
        for (const char c : bytes) {
            const auto byte = static_cast<uint8_t>(c);
            if (byte < 0x80) {
                text.push_back(c);
            } else {
                text.push_back(static_cast<char>(0xC2 | ((byte >> 6) & 1)));
                text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
            }
        }
        return text;
    }

private:
    const std::chrono::milliseconds transmissionInterval_;
    const uint64_t maxPendingMessages_;
    const std::shared_ptr<const ProtobufLink> protobufLink_;
    const std::shared_ptr<EventHandler> eventHandler_;
    const std::shared_ptr<const ITelemetryHttpSessionFactory> sessionFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    std::atomic<uint64_t> lostMessagesCount_{0};
    threading::ThreadAsserter threadAsserter_;
    MessageVector pendingMessages_;
    std::optional<std::chrono::microseconds> lastTransmissionTime_;
    threading::SafeStartStop startStop_;
    system::AtomicOptional<std::shared_ptr<ITelemetryHttpSession>, std::mutex> session_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
