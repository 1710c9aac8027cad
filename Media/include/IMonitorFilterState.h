#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"

#include <chrono>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {

// One state of a media presence monitor: fed every payload while active, it raises its event when
// the media it watches for goes missing or comes back. Calls on an inactive state are reported and
// do nothing.
class IMonitorFilterState : public system::IPrintable {
public:
    ~IMonitorFilterState() override = default;

    virtual std::unique_ptr<disposable::IDisposable> RegisterHandler(
        const event::EventHandler<>::InternalDelegateType& handler) = 0;
    // A second call while one is in progress waits for it to finish.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void ProcessPayload(const std::shared_ptr<pipeline::Payload>& payload) = 0;
    virtual void HandleTimeout() = 0;
    // Empty when the state has no time-out; zero or negative when it is due.
    virtual boost::optional<std::chrono::microseconds> GetTimeUntilNextTimeout() const = 0;
    virtual bool IsActive() const = 0;
};

}  // namespace media
}  // namespace tavrin
