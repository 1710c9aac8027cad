#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <memory>

namespace tavrin {
namespace media {

// Makes the processing pipeline of one elementary stream of a demultiplexed stream. The pipeline
// passes its results to the sink with which it is applied.
class IDemultiplexerProcessingFilterBuilder {
public:
    virtual ~IDemultiplexerProcessingFilterBuilder() = default;

    virtual std::shared_ptr<pipeline::ISharedPayloadFilter> Create(const pipeline::PayloadIdentifier& identifier,
                                                                   const pipeline::MediaType& mediaType,
                                                                   const pipeline::MediaProtocol& protocol) const = 0;
};

}  // namespace media
}  // namespace tavrin
