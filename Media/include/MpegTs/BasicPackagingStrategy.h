#pragma once

#include "Media/MpegTs/IPackagingStrategy.h"
#include "Media/MpegTs/Parsing/AdaptationField.h"
#include "Media/MpegTs/Parsing/Packet.h"

#include "Common/Memory/IBuffer.h"

#include <chrono>
#include <cstdint>
#include <functional>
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

// One payload is one complete frame (VP8 video, Opus or AAC audio) and becomes one PES packet, cut into
// transport packets; PTS and PCR count from the first payload's time stamp.
class BasicPackagingStrategy final : public IPackagingStrategy {
public:
    BasicPackagingStrategy(uint16_t packetId, parsing::psi::pmt::ElementaryStream streamType,
                           const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                           const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    bool IsSupportedFormat(const std::shared_ptr<const pipeline::Payload>& payload) override;
    void Packetize(const std::shared_ptr<const pipeline::Payload>& payload, const PacketSink& sink) override;
    uint16_t GetPacketId() const override { return packetId_; }
    parsing::psi::pmt::ElementaryStream GetElementaryStream() const override { return streamType_; }

private:
    void SendPacket(parsing::Packet&& packet);
    // The adaptation field in front of the last n bytes of a PES packet, filling the packet to 188 bytes.
    parsing::AdaptationField CreateAdaptationFieldForLastPacketInGroupToPacket(size_t n) const;
    parsing::PacketHeader CreateHeader(bool payloadUnitStart, bool adaptationFieldPresent) const;

    const uint16_t packetId_;
    const parsing::psi::pmt::ElementaryStream streamType_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const uint8_t streamId_ = 0xC0;
    boost::optional<std::chrono::microseconds> initialPlaybackTime_;
    std::chrono::microseconds playbackTime_{0};
    uint8_t continuityCounter_ = 0;
    std::function<void(const std::shared_ptr<const memory::IBuffer>&)> packetSink_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
