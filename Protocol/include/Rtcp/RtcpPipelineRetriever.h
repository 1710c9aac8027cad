#pragma once

#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Where the send pipeline of a receiving leg is published once it exists, for the leg's adapter to
// find. Both operations run on the pipeline's thread, which it checks (log only).
class RtcpPipelineRetriever final : public system::IPrintable {
public:
    using Pipeline = pipeline::IPayloadPipeline2<const std::shared_ptr<pipeline::Payload>&>;

    // True when a pipeline is stored; *pipeline is the stored one, empty when there is none.
    bool TryGetPipeline(std::shared_ptr<Pipeline>* pipeline) const;
    void SetPipeline(const std::shared_ptr<Pipeline>& pipeline);

    void Print(std::ostream* stream) const override;

private:
    mutable threading::ThreadAsserter threadAsserter_;
    std::shared_ptr<Pipeline> pipeline_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
