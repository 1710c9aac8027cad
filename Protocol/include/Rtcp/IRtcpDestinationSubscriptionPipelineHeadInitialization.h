#pragma once

#include "Common/System/IPrintable.h"
#include "Common/Threading/IDispatcher.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscription.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"

#include <functional>
#include <initializer_list>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Decides when the send pipelines of a sending leg can be built and with which end pieces.
class IRtcpDestinationSubscriptionPipelineHeadInitialization : public system::IPrintable {
public:
    using Filter = pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&>;
    // The pieces that end the pipelines: the DTLS context retriever, the pipelines' dispatcher with
    // the filter that hops onto it, the filters before and after the pipelines' own stages.
    using PipelineInitializationCallback = std::function<void(
        const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<Filter>& dispatchingFilter,
        std::initializer_list<std::shared_ptr<Filter>> firstFilters,
        std::initializer_list<std::shared_ptr<Filter>> secondFilters)>;

    ~IRtcpDestinationSubscriptionPipelineHeadInitialization() override = default;

    virtual void InitializeSubscriptionPipelineHead(
        const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const PipelineInitializationCallback& callback) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
