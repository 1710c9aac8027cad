#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/AtomicOptional.h"
#include "Pipeline/ISwitchableInsertionStreamFilter.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/SwitchableInsertionStreamPermissionState.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {

// Lets insertion streams replace a main stream at one destination: while an insertion stream plays,
// the main stream's payloads are dropped. The filters share one atomic slot naming the insertion
// stream that plays (all ones: none). An insertion stream takes the slot with its first payload while
// the slot is free and gives it back when switching to it is disallowed or its filter is destroyed.
class Switcher {
public:
    using Slot = std::atomic<uint64_t>;

    static constexpr uint64_t kNonePlaying = UINT64_MAX;
    static constexpr std::chrono::seconds kLogInterval{5};

    class SwitchableMainStreamFilter : public ISharedPayloadFilter {
    public:
        SwitchableMainStreamFilter(std::shared_ptr<Slot> slot, const std::shared_ptr<logging::Logger>& logger);

        void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
        void Print(std::ostream* stream) const override;

    private:
        const std::shared_ptr<Slot> playingInsertionStreamIdentifier_;
        const std::shared_ptr<logging::Logger> logger_;
    };

    class SwitchableInsertionStreamFilter : public ISwitchableInsertionStreamFilter {
    public:
        SwitchableInsertionStreamFilter(std::shared_ptr<Slot> slot, const std::shared_ptr<logging::Logger>& logger);
        ~SwitchableInsertionStreamFilter() override;

        // Calls must come from one thread at a time.
        void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
        void AllowSwitchingTo() override;
        // Also frees the slot at once when this stream holds it, so that a stream that sends nothing
        // more cannot keep the main stream blocked.
        void DisallowSwitchingTo() override;
        void Print(std::ostream* stream) const override;

    private:
        void ReleaseSlot(const PayloadIdentifier& identifier);

        const std::shared_ptr<Slot> playingInsertionStreamIdentifier_;
        const std::shared_ptr<logging::Logger> logger_;
        // Written by ApplyFilter, read by DisallowSwitchingTo and the printer on any thread.
        system::AtomicOptional<PayloadIdentifier> streamPayloadIdentifier_;
        std::atomic<SwitchableInsertionStreamPermissionState> switchingPermissionState_{
            SwitchableInsertionStreamPermissionState::kEnabled};
    };

    explicit Switcher(const std::shared_ptr<logging::Logger>& logger);

    // The filter for the main stream's pipeline.
    const std::shared_ptr<SwitchableMainStreamFilter>& GetMainStreamFilter() const { return mainStreamFilter_; }
    // A new, independent insertion filter on the shared slot; the switcher keeps no reference to it.
    std::shared_ptr<ISwitchableInsertionStreamFilter> AddInsertionStreamFilter() const;

private:
    const std::shared_ptr<Slot> playingInsertionStreamIdentifier_;
    const std::shared_ptr<SwitchableMainStreamFilter> mainStreamFilter_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace pipeline
}  // namespace tavrin
