#pragma once

#include "Media/MpegTs/IPackagingStrategy.h"
#include "Media/MpegTs/Parsing/Packet.h"

#include "Pipeline/PayloadFlows.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace mpegts {

// Turns the payloads of one elementary stream into a single-program transport stream, one 188-byte
// packet per output payload: a PAT and PMT pair (program 1, PMT on PID 35) goes before the first packet,
// again after every 40 elementary stream packets and before every packet of a key frame. Output
// payloads are numbered in output order.
class PacketizerFilter final : public pipeline::ISharedPayloadFilter,
                               public std::enable_shared_from_this<PacketizerFilter> {
public:
    PacketizerFilter(std::unique_ptr<IPackagingStrategy> strategy, const std::shared_ptr<logging::Logger>& logger,
                     const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void SendElementaryStreamPacket(const std::shared_ptr<pipeline::Payload>& packet,
                                    const pipeline::SharedPayloadSinkHandler& sink);
    boost::optional<std::shared_ptr<pipeline::Payload>> TryCreatePayload(
        const std::shared_ptr<pipeline::Payload>& model, parsing::Packet&& packet);

    const std::unique_ptr<IPackagingStrategy> strategy_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    uint64_t sequenceNumber_ = 0;
    uint8_t programSpecificInformationContinuityCounter_ = 0;
    size_t elementaryStreamPacketCounter_ = 0;
    bool needToSendControlPackets_ = true;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
