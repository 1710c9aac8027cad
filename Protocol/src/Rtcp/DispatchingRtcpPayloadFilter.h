#pragma once

#include "Common/Threading/IDispatcher.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The hop onto a send pipeline's thread: the rest of the pipeline runs in a task that holds the
// payload and a copy of the sink, never the filter. With dispatch, a payload that arrives on the
// dispatcher's own thread passes on at once; otherwise every payload is queued. Any thread may call it.
class DispatchingRtcpPayloadFilter final : public RtcpPayloadFilter {
public:
    DispatchingRtcpPayloadFilter(std::shared_ptr<threading::IDispatcher> dispatcher, bool performDispatchInsteadOfPost);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const bool performDispatchInsteadOfPost_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
