/*
 * Builds pipelines that put RTP headers back in front of payloads and publish the result to a
 * given message source. Create checks the services and returns the private Factory, which makes
 * one message writer and hands it, with the buffer factory, to each pipeline. The two filters are
 * made anew on every call.
 */
#include "Protocol/Rtp/RtpForwardingPipelineFactory.h"

#include "Pipeline/PayloadPipelineFactory2.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"
#include "Rtp/RtpHeaderPrependingFilter.h"
#include "Rtp/RtpMessageSourcePublishingFilter.h"

#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

class Factory final : public RtpForwardingPipelineFactory {
public:
    explicit Factory(const Services& services)
        : bufferFactory_(services.bufferFactory),
          writer_(parsing::RtpMessageWriterFactory(services.bufferFactory).CreateRtpWriter()),
          pipelines_(services.logger) {}

    std::shared_ptr<Pipeline> CreateForwardingPipeline(
        const std::shared_ptr<IRtpMessageSource>& destination) const override {
        if (destination == nullptr) {
            throw std::invalid_argument("A forwarding pipeline needs a destination");
        }
        auto builder = pipelines_.CreatePayloadPipelineBuilder(nullptr);
        // Filters run in the order they are added: the header must be in place before the next
        // filter publishes the packet to the destination.
        builder->AddFilter(std::make_shared<RtpHeaderPrependingFilter>(bufferFactory_, writer_));
        builder->AddFilter(std::make_shared<RtpMessageSourcePublishingFilter>(destination));
        return builder->BuildPayloadPipeline();
    }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const parsing::IRtpMessageWriter> writer_;
    const pipeline::PayloadPipelineFactory2<Flow> pipelines_;
};

}  // namespace

std::shared_ptr<const RtpForwardingPipelineFactory> RtpForwardingPipelineFactory::Create(const Services& services) {
    // Checked before the Factory exists, because its constructor uses the buffer factory at once
    // to make the writer.
    if (!services.bufferFactory || !services.logger) {
        throw std::invalid_argument("RtpForwardingPipelineFactory needs every service");
    }
    return std::make_shared<Factory>(services);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
