#pragma once

#include "Media/MpegTs/Parsing/Packet.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStream.h"

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Memory/Buffer.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <chrono>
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
class PsiTracker;
namespace parsing {
class PacketReader;
}  // namespace parsing

// Merges an H.264 and an AAC transport stream (one packet per payload, PIDs 32 and 33) into one program:
// their own PAT and PMT are dropped, the muxer's PAT and a PMT of both streams (PCR PID 33) go before
// the first packet and every 40 packets, PTS and PCR of PES starts count from the first forwarded
// payload's time stamp, and audio waits for the first video key frame. Applied by one thread.
class MuxerFilter final : public pipeline::ISharedPayloadFilter, public std::enable_shared_from_this<MuxerFilter> {
public:
    MuxerFilter(const std::shared_ptr<logging::Logger>& logger,
                const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                const pipeline::PayloadIdentifier& payloadIdentifier);
    ~MuxerFilter() override;

    // At most two streams, one per type; may run on another thread than ApplyFilter.
    bool TryRegisterElementaryStream(parsing::psi::pmt::ElementaryStream streamType, uint16_t packetId);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void UpdateAndSendElementaryStreamPacket(parsing::Packet&& packet,
                                             const std::shared_ptr<pipeline::Payload>& payload,
                                             const pipeline::SharedPayloadSinkHandler& sink);
    std::shared_ptr<pipeline::Payload> CreatePayload(std::shared_ptr<memory::Buffer>&& data,
                                                     const std::shared_ptr<pipeline::Payload>& model);

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const pipeline::PayloadIdentifier payloadIdentifier_;
    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<parsing::PacketReader> packetReader_;
    const std::shared_ptr<PsiTracker> psiTracker_;
    boost::optional<std::chrono::microseconds> initialTimestamp_;
    container::ThreadsafeLookupTable<parsing::psi::pmt::ElementaryStream, uint16_t> registeredElementaryStreams_;
    uint64_t sequenceNumber_ = 0;
    uint8_t programSpecificInformationContinuityCounter_ = 0;
    uint64_t elementaryStreamPacketCounter_ = 0;
    bool needToSendControlPackets_ = true;
    bool firstKeyframeReceived_ = false;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
