#pragma once

#include "Pipeline/IPayloadSiftingStrategy.h"
#include "Pipeline/MediaProtocol.h"

#include <unordered_set>

namespace tavrin {
namespace pipeline {

// Accepts control payloads and the payloads of a fixed set of media protocols.
class AcceptedMediaProtocolPayloadSiftingStrategy : public IPayloadSiftingStrategy {
public:
    // An empty set is reported and then accepts control payloads only.
    explicit AcceptedMediaProtocolPayloadSiftingStrategy(const std::unordered_set<MediaProtocol>& acceptedProtocols);

    bool ShouldAllowPayload(const std::shared_ptr<Payload>& payload) const override;
    void Print(std::ostream* stream) const override;

private:
    const std::unordered_set<MediaProtocol> acceptedProtocols_;
};

}  // namespace pipeline
}  // namespace tavrin
