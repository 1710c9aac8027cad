/*
 * Decides whether the main stream or one insertion stream may pass, using a shared atomic slot
 * that holds the identifier of the playing insertion stream or kNonePlaying. The main filter only
 * reads the slot and drops its payloads while it is taken. An insertion filter claims the slot
 * with its first permitted payload and keeps it until switching is disallowed or the filter is
 * destroyed. Filters share ownership of the slot, so they can outlive the Switcher.
 */
#include "Pipeline/Switcher.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

Switcher::Switcher(const std::shared_ptr<logging::Logger>& logger)
    : playingInsertionStreamIdentifier_(std::make_shared<Slot>(kNonePlaying)),
      mainStreamFilter_(std::make_shared<SwitchableMainStreamFilter>(playingInsertionStreamIdentifier_, logger)),
      logger_(logger) {}

std::shared_ptr<ISwitchableInsertionStreamFilter> Switcher::AddInsertionStreamFilter() const {
    return std::make_shared<SwitchableInsertionStreamFilter>(playingInsertionStreamIdentifier_, logger_);
}

Switcher::SwitchableMainStreamFilter::SwitchableMainStreamFilter(std::shared_ptr<Slot> slot,
                                                                 const std::shared_ptr<logging::Logger>& logger)
    : playingInsertionStreamIdentifier_(std::move(slot)), logger_(logger->Clone()) {}

void Switcher::SwitchableMainStreamFilter::ApplyFilter(SharedPayloadFlow payload,
                                                       const SharedPayloadSinkHandler& sink) {
    const uint64_t playing = playingInsertionStreamIdentifier_->load();
    if (playing == kNonePlaying) {
        sink(payload);
        return;
    }
    TAVRIN_LOG_THROTTLED(logger_, Debug, kLogInterval)
        << "Blocking main stream payload [" << *payload << "] while insertion stream [" << playing << "] is playing";
}

void Switcher::SwitchableMainStreamFilter::Print(std::ostream* stream) const {
    *stream << "SwitchableMainStreamFilter[]";
}

Switcher::SwitchableInsertionStreamFilter::SwitchableInsertionStreamFilter(
    std::shared_ptr<Slot> slot, const std::shared_ptr<logging::Logger>& logger)
    : playingInsertionStreamIdentifier_(std::move(slot)), logger_(logger->Clone()) {}

// Without this release, a filter destroyed while playing would leave the slot taken and the main
// stream blocked.
Switcher::SwitchableInsertionStreamFilter::~SwitchableInsertionStreamFilter() {
    if (const auto recorded = streamPayloadIdentifier_.Load()) {
        ReleaseSlot(*recorded);
    }
}

void Switcher::SwitchableInsertionStreamFilter::ApplyFilter(SharedPayloadFlow payload,
                                                            const SharedPayloadSinkHandler& sink) {
    const PayloadIdentifier identifier = payload->GetPayloadIdentifier();
    if (identifier.GetValue() == 0) {
        TAVRIN_LOG(logger_, Info) << "Received an insertion stream payload with 0 as its identifier. Will Drop: "
                                  << *payload;
        return;
    }
    const auto recorded = streamPayloadIdentifier_.Load();
    if (!recorded) {
        // Remembered because the destructor and DisallowSwitchingTo have no payload at hand, yet
        // need the identifier to release the slot.
        streamPayloadIdentifier_.Store(identifier);
    } else {
        TAVRIN_DEBUG_ASSERT(*recorded == identifier,
                            *this << ": Received insertion stream payload [" << *payload
                                  << "], which has a different identifier than observed previously [" << *recorded
                                  << "]");
    }

    auto state = SwitchableInsertionStreamPermissionState::kDisabledRequested;
    // The exchange lets just one payload complete a requested disable. When it fails, it writes
    // the actual state into the local variable, which the next check relies on.
    if (switchingPermissionState_.compare_exchange_strong(state, SwitchableInsertionStreamPermissionState::kDisabled)) {
        TAVRIN_LOG(logger_, Info) << *this << ": Stream is now disabled. Triggered by payload [" << *payload << "]";
        ReleaseSlot(identifier);
        return;
    }
    if (state == SwitchableInsertionStreamPermissionState::kDisabled) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, kLogInterval)
            << *this << ": Blocking insertion stream payload [" << *payload
            << "] because filter is currently not allowing switching";
        return;
    }

    uint64_t playing = kNonePlaying;
    // Claims the slot only if it is free. Otherwise the local variable receives the current
    // holder: with 7 in the slot, payloads of stream 7 go on and those of stream 9 are blocked.
    const bool taken = playingInsertionStreamIdentifier_->compare_exchange_strong(playing, identifier.GetValue());
    if (!taken && playing != identifier.GetValue()) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, kLogInterval)
            << *this << ": Blocking insertion stream payload [" << *payload << "] while insertion stream [" << playing
            << "] is playing";
        return;
    }
    // Switching was disallowed while the slot was being taken: give it straight back.
    if (taken && switchingPermissionState_.load() != SwitchableInsertionStreamPermissionState::kEnabled) {
        ReleaseSlot(identifier);
        return;
    }
    sink(payload);
}

void Switcher::SwitchableInsertionStreamFilter::AllowSwitchingTo() {
    // This also cancels a disable request that no payload has completed yet. The slot is not
    // touched here; the next insertion payload claims it.
    const auto previous = switchingPermissionState_.exchange(SwitchableInsertionStreamPermissionState::kEnabled);
    if (previous != SwitchableInsertionStreamPermissionState::kEnabled) {
        TAVRIN_LOG(logger_, Info) << *this << ": Has been re-enabled. Switching to this stream is once more allowed";
    }
}

void Switcher::SwitchableInsertionStreamFilter::DisallowSwitchingTo() {
    auto expected = SwitchableInsertionStreamPermissionState::kEnabled;
    // On failure the local variable receives the actual state; on success it stays kEnabled. The
    // test below is therefore false only when the stream was already fully disabled.
    if (switchingPermissionState_.compare_exchange_strong(
            expected, SwitchableInsertionStreamPermissionState::kDisabledRequested)) {
        TAVRIN_LOG(logger_, Info) << *this << ": Will be disabled when next payload arrives";
    }
    if (expected != SwitchableInsertionStreamPermissionState::kDisabled) {
        // Releasing here lets the main stream resume at once, even if no further insertion payload
        // ever arrives to complete the disable.
        if (const auto recorded = streamPayloadIdentifier_.Load()) {
            ReleaseSlot(*recorded);
        }
    }
}

void Switcher::SwitchableInsertionStreamFilter::Print(std::ostream* stream) const {
    *stream << "SwitchableInsertionStreamFilter[streamPayloadIdentifier=";
    if (const auto recorded = streamPayloadIdentifier_.Load()) {
        *stream << *recorded;
    } else {
        *stream << "N/A";
    }
    *stream << ", switchingPermissionState=" << switchingPermissionState_.load() << "]";
}

// Clears the slot only while it still holds this identifier. A late or repeated release therefore
// cannot evict another insertion stream that has claimed the slot since.
void Switcher::SwitchableInsertionStreamFilter::ReleaseSlot(const PayloadIdentifier& identifier) {
    uint64_t expected = identifier.GetValue();
    playingInsertionStreamIdentifier_->compare_exchange_strong(expected, kNonePlaying);
}

}  // namespace pipeline
}  // namespace tavrin
