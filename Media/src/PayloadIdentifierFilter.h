#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <atomic>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace media {

// Passes only the payloads whose identifier is in its set, control payloads included; the set may
// be replaced from another thread while payloads pass. A set of one identifier, the usual one, is
// also kept as that one value, which a payload is checked against without the lock.
class PayloadIdentifierFilter final : public pipeline::ISharedPayloadFilter {
public:
    using Identifiers = std::unordered_set<pipeline::PayloadIdentifier>;

    static std::shared_ptr<PayloadIdentifierFilter> CreatePayloadIdentifierFilter(
        const std::vector<pipeline::PayloadIdentifier>& payloadIdentifiersToPassThrough,
        const std::shared_ptr<logging::Logger>& logger);

    PayloadIdentifierFilter(const std::vector<pipeline::PayloadIdentifier>& payloadIdentifiersToPassThrough,
                            const std::shared_ptr<logging::Logger>& logger);

    void SetPayloadIdentifiersToPassThrough(const Identifiers& payloadIdentifiersToPassThrough);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    // Held for one lookup or one assignment only, so a spin is short; cheaper than a mutex per payload.
    void Lock() const;
    void Unlock() const { lock_.clear(std::memory_order_release); }

    // The set's one identifier, while hasSingleIdentifier_ is set; replaced under the lock.
    void PublishSingleIdentifier();

    const std::shared_ptr<logging::Logger> logger_;
    Identifiers payloadIdentifiersToPassThrough_;
    mutable std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
    std::atomic<bool> hasSingleIdentifier_{false};
    std::atomic<uint64_t> singleIdentifier_{0};
};

}  // namespace media
}  // namespace tavrin
