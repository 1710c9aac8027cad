#pragma once

#include "Media/SynchronizationContext.h"
#include "Media/SynchronizationTimeBase.h"

#include "Pipeline/Payload.h"
#include "Pipeline/PayloadIdentifier.h"

#include <boost/optional.hpp>

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace media {

// Gives the received payloads of one media stream their playback times on one common clock.
class ISynchronizationService {
public:
    using ContextMap = std::unordered_map<pipeline::PayloadIdentifier, std::shared_ptr<SynchronizationContext>>;

    virtual ~ISynchronizationService() = default;

    // The payload to pass on, its TS a playback time ("presentation"); may be called from several
    // threads at once.
    virtual std::shared_ptr<pipeline::Payload> Synchronize(const std::shared_ptr<pipeline::Payload>& payload) = 0;
    // Fixed once the service is made.
    virtual const ContextMap& GetContextMap() const = 0;
    // Empty until the first master payload after the master's first sender report.
    virtual boost::optional<std::shared_ptr<const SynchronizationTimeBase>> GetTimeBase() const = 0;
};

}  // namespace media
}  // namespace tavrin
