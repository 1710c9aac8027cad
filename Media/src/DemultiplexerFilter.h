#pragma once

#include "Media/IDemultiplexerProcessingFilterBuilder.h"

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <cstddef>
#include <memory>
#include <tuple>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class AncillaryDataManager;
class AncillaryDataManagerFactory;
namespace mpegts {
namespace parsing {
class PacketReader;
}  // namespace parsing
}  // namespace mpegts

// Splits a mixed stream into one processing pipeline per elementary stream, made on demand by the
// builder and keyed by identifier, media type and protocol; every pipeline's output goes to the sink
// the demultiplexer is applied with. Other payloads go to the pipelines of their stream; control
// payloads to every pipeline and then once to the sink. SCTE-35 ad markers go to the ancillary-data
// pipe, never on. Safe for calls from several threads.
class DemultiplexerFilter final : public pipeline::ISharedPayloadFilter {
public:
    using Key = std::tuple<pipeline::PayloadIdentifier, pipeline::MediaType, pipeline::MediaProtocol>;
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    using Pipeline = std::shared_ptr<pipeline::ISharedPayloadFilter>;

    static constexpr std::chrono::seconds kWarningInterval{2};

    DemultiplexerFilter(const std::shared_ptr<IDemultiplexerProcessingFilterBuilder>& builder,
                        const std::shared_ptr<AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
                        const std::shared_ptr<mpegts::parsing::PacketReader>& packetReader,
                        const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    // The pipeline of the key, made first when there is none; null when the builder made none, and then
    // asked again at the next lookup.
    Pipeline GetOrCreateProcessingFilter(const Key& key);
    // A control payload to every pipeline, then to the sink once: when the last pipeline has passed
    // it on or let go of its sink. What the pipelines pass on themselves is discarded.
    void ApplyToAllPipelinesThenSinkHandler(pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink) const;
    // The payload to every pipeline of its identifier, whatever their type and protocol.
    void ApplyToAllPipelinesWithMatchingSsrc(pipeline::SharedPayloadFlow payload,
                                             const pipeline::SharedPayloadSinkHandler& sink) const;

private:
    void CreatePipelineFromControlPayload(pipeline::SharedPayloadFlow payload);
    void WriteAdMarkers(pipeline::SharedPayloadFlow payload) const;

    const std::shared_ptr<IDemultiplexerProcessingFilterBuilder> builder_;
    const std::shared_ptr<AncillaryDataManagerFactory> ancillaryDataManagerFactory_;
    const std::shared_ptr<mpegts::parsing::PacketReader> packetReader_;
    const std::shared_ptr<logging::Logger> logger_;
    const boost::optional<std::shared_ptr<AncillaryDataManager>> ancillaryDataManager_;
    container::ThreadsafeLookupTable<Key, Pipeline, KeyHash> processingFilters_;
};

}  // namespace media
}  // namespace tavrin
