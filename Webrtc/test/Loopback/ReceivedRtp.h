#pragma once

#include "LoopbackPeer.h"

#include "Pipeline/Payload.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamSubscription.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// What a subscriber to one remote track receives. The handler holds the received numbers, not this
// object: a delivery already under way when the registration ends may still finish after it is gone.
class ReceivedRtp {
public:
    explicit ReceivedRtp(const std::shared_ptr<IStream>& stream)
        : subscription_(stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none)) {
        registration_ = subscription_->RegisterRtpMessageHandler(
            [state = state_](const std::shared_ptr<pipeline::Payload>& payload) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->sequenceNumbers.push_back(payload->GetSequenceNumber());
                state->condition.notify_all();
                return true;
            },
            "ReceivedRtp");
    }

    bool WaitForCount(size_t count, std::chrono::milliseconds timeout = LoopbackPeer::kTimeout) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->condition.wait_for(lock, timeout, [&] { return state_->sequenceNumbers.size() >= count; });
    }

    // The payloads' sequence numbers, as the receive path extends them.
    std::vector<uint64_t> SequenceNumbers() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->sequenceNumbers;
    }

    // The RTP header's 16 bits of each.
    std::vector<uint16_t> RtpSequenceNumbers() const {
        const auto numbers = SequenceNumbers();
        return std::vector<uint16_t>(numbers.begin(), numbers.end());
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        std::vector<uint64_t> sequenceNumbers;
    };

    const std::shared_ptr<State> state_ = std::make_shared<State>();
    const std::shared_ptr<IStreamSubscription> subscription_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
