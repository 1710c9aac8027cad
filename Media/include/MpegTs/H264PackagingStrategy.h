#pragma once

#include "Media/MpegTs/IPackagingStrategy.h"
#include "Media/MpegTs/Parsing/Packet.h"
#include "Media/Video/H264NalUnitType.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace video {
class H264AnnexBParsingIteratorFactory;
class H264BitStreamParser;
}  // namespace video
namespace mpegts {

// One payload is one H.264 NAL unit in Annex B form; the NAL units of one access unit leave together as
// one PES packet. An access unit goes when the next one starts (1-frame latency) or, once a key frame
// has shown access units of one slice, as soon as its slice is there (low latency).
class H264PackagingStrategy final : public IPackagingStrategy {
public:
    enum class LatencyMode : uint32_t {
        kUndecided = 0,
        kOneFrame = 1,
        kLowLatency = 2,
    };

    H264PackagingStrategy(
        uint16_t packetId, const std::shared_ptr<video::H264BitStreamParser>& h264BitStreamParser,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const video::H264AnnexBParsingIteratorFactory>& annexBParsingIteratorFactory);

    void Print(std::ostream* stream) const override;
    bool IsSupportedFormat(const std::shared_ptr<const pipeline::Payload>& payload) override;
    void Packetize(const std::shared_ptr<const pipeline::Payload>& payload, const PacketSink& sink) override;
    uint16_t GetPacketId() const override { return packetId_; }
    parsing::psi::pmt::ElementaryStream GetElementaryStream() const override {
        return parsing::psi::pmt::ElementaryStream::kH264;
    }

private:
    boost::optional<video::H264NalUnitType> GetNalUnitType(
        const std::shared_ptr<const pipeline::Payload>& payload) const;
    void PacketizeLowLatency(const std::shared_ptr<const pipeline::Payload>& payload, const PacketSink& sink);
    void SendPendingAccessUnit(const PacketSink& sink, std::chrono::microseconds nextAccessUnitTime);
    void UpdateTimes(std::chrono::microseconds timeStamp);
    void ChooseLatencyMode();

    const uint16_t packetId_;
    const std::shared_ptr<video::H264BitStreamParser> h264BitStreamParser_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const video::H264AnnexBParsingIteratorFactory> annexBParsingIteratorFactory_;
    const uint8_t streamId_ = 0xE0;
    boost::optional<std::chrono::microseconds> initialPresentationTime_;
    boost::optional<std::chrono::microseconds> accessUnitInterval_;
    LatencyMode latencyMode_ = LatencyMode::kUndecided;
    bool discardUntilAccessUnitStart_ = false;
    uint8_t continuityCounter_ = 0;
    std::vector<std::shared_ptr<const pipeline::Payload>> pendingAccessUnit_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
