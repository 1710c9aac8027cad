#pragma once

#include "Common/System/IPrintable.h"
#include "Common/Threading/IDispatcher.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Decides when the send pipeline of a receiving leg can be built and with which end pieces, and
// tells the leg's head the SSRC of every incoming stream.
class IRtcpDestinationOriginPipelineHeadInitialization : public system::IPrintable {
public:
    using Filter = pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&>;
    // The pieces that end the pipeline: the DTLS context retriever, the pipeline's dispatcher with
    // the filter that hops onto it, the filters before and after the pipeline's own stages.
    using PipelineInitializationCallback = std::function<void(
        const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<Filter>& dispatchingFilter,
        std::initializer_list<std::shared_ptr<Filter>> firstFilters,
        std::initializer_list<std::shared_ptr<Filter>> secondFilters)>;
    using NewSsrcHandler = std::function<void(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                                              rtp::parsing::RtpSsrc ssrc, uint64_t mediaIndex)>;

    ~IRtcpDestinationOriginPipelineHeadInitialization() override = default;

    virtual void InitializeOriginPipelineHead(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                                              const PipelineInitializationCallback& callback) = 0;
    virtual void ProvideNewSsrcHandler(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                                       const NewSsrcHandler& handler) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
