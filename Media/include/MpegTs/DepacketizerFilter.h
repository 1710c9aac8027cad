#pragma once

#include "Media/MpegTs/Parsing/Packet.h"
#include "Media/MpegTs/Parsing/PresentationTimestampRolloverCounter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace mpegts {
class PsiTracker;
namespace parsing {
class PacketReader;
}  // namespace parsing

// Turns the transport packets (one per payload) of the first elementary stream the PMT lists back into
// one payload per PES packet, with that stream's type and protocol and the PES time stamp extended into
// one continuous 90 kHz count. Control payloads pass; an end of stream first ends the PES being collected,
// a time-stamp sequence start is held back and sent, on the stream's time line, before the next PES.
//
// A PES packet is collected up to maximalPacketizedElementaryStreamPacketSize bytes of elementary stream
// data: a sender that never ends a unit cannot grow memory without end. Past the bound the unit is dropped
// with a throttled warning, its further packets are skipped, and the next unit start is read normally.
class DepacketizerFilter final : public pipeline::ISharedPayloadFilter {
public:
    // Four times the largest H.264 level 5.2 access unit at 1080p rates, far above any audio frame.
    static constexpr size_t kMaximalPacketizedElementaryStreamPacketSize = 8 * 1024 * 1024;

    DepacketizerFilter(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, const pipeline::PayloadIdentifier& payloadIdentifier,
        size_t maximalPacketizedElementaryStreamPacketSize = kMaximalPacketizedElementaryStreamPacketSize);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& next) override;
    void Print(std::ostream* stream) const override;

    // From any thread: the PES fragments collected so far are dropped when the next payload comes.
    void ClearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload();

private:
    void SendAndClearAccumulatedPacketizedElementaryStreamFragments(const pipeline::SharedPayloadSinkHandler& next);
    void ProcessProgramMappingTablePacket(const parsing::Packet& packet);
    void AppendFragment(const parsing::Packet& packet, const std::shared_ptr<const memory::IBuffer>& data);
    void ClearAccumulatedFragments();

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const parsing::PacketReader> packetReader_;
    const std::shared_ptr<PsiTracker> psiTracker_;
    const pipeline::PayloadIdentifier payloadIdentifier_;
    boost::optional<uint16_t> elementaryStreamPacketId_;
    boost::optional<pipeline::MediaType> mediaType_;
    boost::optional<pipeline::MediaProtocol> mediaProtocol_;
    const size_t maximalPacketizedElementaryStreamPacketSize_;
    // The elementary stream bytes of the unit being collected, copied from each packet as it comes, so
    // that no packet is held until its unit ends. The storage is kept for the next unit.
    std::vector<uint8_t> accumulatedPacketizedElementaryStreamBytes_;
    // Packets collected into the unit; one may add no bytes.
    size_t accumulatedPacketizedElementaryStreamFragments_ = 0;
    // The presentation time stamp of the first collected packet whose PES header has one.
    boost::optional<uint64_t> accumulatedTimeStamp_;
    // The unit being received went past the bound: its packets are skipped up to the next unit start.
    bool skippingOversizedUnit_ = false;
    uint64_t droppedOversizedUnits_ = 0;
    uint64_t sequenceNumber_ = 0;
    bool lastPacketInSegmentReceived_ = false;
    // The payload being filtered was handed over: so are the units it ends.
    bool handOverUnits_ = false;
    boost::optional<std::chrono::microseconds> previousTimeStamp_;
    uint64_t numberOfConsecutiveZeroTimeStamps_ = 0;
    parsing::PresentationTimestampRolloverCounter presentationTimestampRolloverCounter_;
    std::shared_ptr<pipeline::Payload> pendingTimeStampSequenceStartPayload_;
    std::atomic<bool> clearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload_{false};
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
