/*
 * Supplies a synchronization service that changes nothing, so the time stamps a test puts on its
 * payloads reach the switching code as they are. The factory makes a new builder per call; the
 * builder ignores the streams and options it is given and makes a new service per build; the
 * service returns the very payload pointer it received. The only thing recorded is how often a
 * single switching stream was added, in a counter on the builder.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/ISynchronizationService.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Pipeline/Payload.h"

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace test {

// Passes payloads through unchanged: the groups' time base is the inputs' own.
class PassThroughSynchronization final : public ISynchronizationService {
public:
    std::shared_ptr<pipeline::Payload> Synchronize(const std::shared_ptr<pipeline::Payload>& payload) override {
        return payload;
    }
    const ContextMap& GetContextMap() const override { return contexts_; }
    // No time base exists, and the empty optional says so; callers must check it before they read
    // the pointer inside.
    boost::optional<std::shared_ptr<const SynchronizationTimeBase>> GetTimeBase() const override { return boost::none; }

private:
    // Stays empty, since nothing here adds to it; GetContextMap returns a reference that is valid
    // no longer than the service.
    ContextMap contexts_;
};

class PassThroughSynchronizationBuilder final : public ISynchronizationServiceBuilder {
public:
    ISynchronizationServiceBuilder& AddSubscription(const std::shared_ptr<webrtc::IStreamSubscription>&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& AddSubscriptions(
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& AddSwitchingStream(
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>&) override {
        // Counts calls, not distinct streams: one stream added twice gives 2. The list form below
        // leaves the counter alone.
        ++switchingStreams;
        return *this;
    }
    ISynchronizationServiceBuilder& AddSwitchingStreams(
        const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& WithMinimumTimeBaseAdjustmentIntervalDuration(
        const std::chrono::milliseconds&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& WithoutSenderReportRolloverCounter() override { return *this; }
    ISynchronizationServiceBuilder& WithoutTimeBaseAdjustments() override { return *this; }
    std::shared_ptr<ISynchronizationService> BuildSynchronizationService() override {
        return std::make_shared<PassThroughSynchronization>();
    }
    int switchingStreams = 0;
};

class PassThroughSynchronizationFactory final
    : public generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>> {
public:
    std::shared_ptr<ISynchronizationServiceBuilder> Create() const override {
        return std::make_shared<PassThroughSynchronizationBuilder>();
    }
};

}  // namespace test
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
