#pragma once

#include "Common/System/IPrintable.h"
#include "Common/Threading/IStopConditionVariable.h"
#include "Pipeline/IPayloadProcessor.h"

#include <chrono>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace pipeline {
namespace threading {

// What a producer-consumer thread filter hands each queued payload to on its consumer thread; it
// passes the payload on at once, later or never. All calls run on the consumer thread except
// SetStoppedConditionVariable, which the filter calls once before its first start.
class IBufferWorker : public IPayloadProcessor, public system::IPrintable {
public:
    ~IBufferWorker() override = default;

    // True makes the consumer ask GetTimeUntilNextOverduePayload after every batch and wake-up, and
    // call SendOverduePayloads when it returns zero or less. Asked at every start of the filter.
    virtual bool ShouldScheduleOverDuePayloadDelegate() const { return false; }
    virtual void SendOverduePayloads() {}
    virtual boost::optional<std::chrono::microseconds> GetTimeUntilNextOverduePayload() const { return boost::none; }
    // The filter's stop condition: a worker holding payloads back waits on it, and the wait ends early
    // when the filter stops or resumes.
    virtual void SetStoppedConditionVariable(
        const std::shared_ptr<tavrin::threading::IStopConditionVariable>& /*stopCondition*/) {}
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
