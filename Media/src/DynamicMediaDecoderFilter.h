#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace tavrin {
namespace media {

// Sends each audio or video payload to the decoder of its media protocol, made on demand by the
// creator's function; other payloads go to every decoder made so far. Calls may overlap (a control
// payload rendered from the application's thread meets media on the delivering one): they pass one at
// a time.
class DynamicMediaDecoderFilter final : public pipeline::ISharedPayloadFilter {
public:
    using Decoder = std::shared_ptr<pipeline::ISharedPayloadFilter>;
    // None: no decoder exists for the protocol, and none is asked for again.
    using DecoderCreatingFunction =
        std::function<std::optional<Decoder>(pipeline::MediaProtocol, const pipeline::SharedPayloadSinkHandler&)>;

    DynamicMediaDecoderFilter(const std::shared_ptr<logging::Logger>& logger,
                              const DecoderCreatingFunction& createDecoder);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    void ApplyToAllPipelines(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) const;

private:
    using Decoders = std::unordered_map<pipeline::MediaProtocol, std::optional<Decoder>>;

    const std::shared_ptr<logging::Logger> logger_;
    const DecoderCreatingFunction createDecoder_;
    mutable std::recursive_mutex mutex_;
    Decoders decoders_;
    // Nodes of the map stay put, so consecutive payloads of one protocol skip the lookup.
    Decoders::value_type* lastEntry_ = nullptr;
};

}  // namespace media
}  // namespace tavrin
