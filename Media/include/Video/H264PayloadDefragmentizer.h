#pragma once

#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

class H264BitStreamParser;
class H264StapASubNalUnitsVisitor;

// Turns received H.264 RTP payloads back into one NAL unit per payload: single NAL unit packets go
// on, each STAP-A unit becomes a payload, FU-A fragments are joined with their header byte rebuilt.
// A lost FU-A fragment drops its NAL unit, leaves a gap of one in the output numbering and sends one
// key-frame request per broken NAL unit. Never throws on what the network sends.
class H264PayloadDefragmentizer final : public pipeline::ISharedPayloadFilter {
public:
    H264PayloadDefragmentizer(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                              const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                              const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                              const std::shared_ptr<logging::Logger>& logger,
                              const std::shared_ptr<const H264BitStreamParser>& parser,
                              const std::shared_ptr<const H264StapASubNalUnitsVisitor>& stapAVisitor);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void HandleStapAPacket(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink);
    void HandleFuAPacket(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink);
    void SendAccumulatedPayload(const pipeline::SharedPayloadSinkHandler& sink);
    void DropShortPayload(pipeline::SharedPayloadFlow payload) const;

    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const H264BitStreamParser> parser_;
    const std::shared_ptr<const H264StapASubNalUnitsVisitor> stapAVisitor_;
    boost::optional<uint64_t> inputSequenceNumber_;
    uint64_t outputSequenceNumber_ = 0;
    bool isMissingFragmentDetected_ = false;
    bool needKeyFrame_ = true;
    std::vector<std::shared_ptr<pipeline::Payload>> currentFragmentPayloads_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
