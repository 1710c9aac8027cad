#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace pipeline {
class ControlPacketFactory;
}  // namespace pipeline
namespace media {
namespace video {
class IFrameCompositionStrategy;

// Keeps the latest frame of each source (told apart by payload identifier) and, whenever the source
// that drives the output delivers a frame, passes on the composition of the latest frames stamped with
// the composition's own identifier. The fastest source drives: a source with shorter frames takes over
// at once, any other once no output has been made for more than half a second. Sources found muted are
// left out; an EndOfStream control payload forgets its source.
//
// ApplyFilter may be entered from several input threads at once; the composition step runs under a
// lock of its own because the strategy keeps scratch memory between calls.
class VideoCompositionFilter final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr int64_t kDrivingSourceTimeoutMicroseconds = 500000;

    VideoCompositionFilter(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                           const std::shared_ptr<IFrameCompositionStrategy>& frameCompositionStrategy,
                           const pipeline::PayloadIdentifier& backgroundSsrc);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

    // Creates the source's entry when it has none.
    void SetOrderingIndex(const pipeline::PayloadIdentifier& source, size_t index);
    // The next composition uses the new strategy.
    void SetFrameCompositionStrategy(const std::shared_ptr<IFrameCompositionStrategy>& frameCompositionStrategy);
    // Forgets the source as an EndOfStream control payload would.
    void RemoveSource(const pipeline::PayloadIdentifier& source);

    // The latest frames in composition order: ascending ordering index, then identifier.
    std::vector<std::shared_ptr<pipeline::Payload>> GetFrames(bool unmutedOnly) const;

    const pipeline::PayloadIdentifier& GetBackgroundSsrc() const { return backgroundSsrc_; }

    void Print(std::ostream* stream) const override;

private:
    struct PayloadAndMutedState {
        std::optional<std::shared_ptr<pipeline::Payload>> payload;
        bool muted = false;
        size_t orderingIndex = std::numeric_limits<size_t>::max();
    };

    void HandleVideo(const std::shared_ptr<pipeline::Payload>& payload, const pipeline::SharedPayloadSinkHandler& sink);
    void HandleControl(const std::shared_ptr<pipeline::Payload>& payload);
    std::shared_ptr<IFrameCompositionStrategy> GetStrategy() const;

    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    std::shared_ptr<IFrameCompositionStrategy> frameCompositionStrategy_;
    mutable std::mutex strategyMutex_;
    const pipeline::PayloadIdentifier backgroundSsrc_;
    std::atomic<uint64_t> sequenceNumber_{0};
    std::shared_ptr<pipeline::Payload> lastDrivingPayload_;
    mutable std::mutex drivingPayloadMutex_;
    std::atomic<int64_t> lastEmissionTime_;
    // Serialises composing and stamping across input threads.
    std::mutex compositionMutex_;
    container::ThreadsafeLookupTable<pipeline::PayloadIdentifier, PayloadAndMutedState> videoSources_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
