#pragma once

#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStream.h"

#include "Common/System/IPrintable.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
namespace mpegts {

// Turns the media payloads of one elementary stream into the transport packets of one PID, one
// serialised 188-byte packet per output payload. Used on one thread; not thread-safe.
class IPackagingStrategy : public system::IPrintable {
public:
    using PacketSink = std::function<void(const std::shared_ptr<pipeline::Payload>&)>;

    ~IPackagingStrategy() override = default;

    virtual bool IsSupportedFormat(const std::shared_ptr<const pipeline::Payload>& payload) = 0;
    // Calls sink once per packet, in packet order, before it returns; sink is not kept.
    virtual void Packetize(const std::shared_ptr<const pipeline::Payload>& payload, const PacketSink& sink) = 0;
    virtual uint16_t GetPacketId() const = 0;
    virtual parsing::psi::pmt::ElementaryStream GetElementaryStream() const = 0;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
