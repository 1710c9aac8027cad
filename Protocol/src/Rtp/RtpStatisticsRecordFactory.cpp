#include "Rtp/RtpStatisticsRecordFactory.h"

#include "Common/System/Checks.h"
#include "Rtp/RoundToUnsigned.h"

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

bool IsRtp(const pipeline::Payload& payload) {
    return payload.GetMediaType() == pipeline::MediaType::kRtp || payload.GetMediaType() == pipeline::MediaType::kSrtp;
}

}  // namespace

RtpStatisticsRecordFactory::RtpStatisticsRecordFactory(uint32_t clockRate) : clockRate_(clockRate) {
    TAVRIN_CHECK(clockRate_ != 0, "A clock rate of 0 cannot time RTP statistics");
}

uint64_t RtpStatisticsRecordFactory::ArrivalInClockUnits(const pipeline::Payload& payload) const {
    return RoundToUnsigned(static_cast<double>(payload.GetLocalTimeStamp().count()) * clockRate_ / 1000000.0);
}

std::shared_ptr<RtpStatisticsRecord> RtpStatisticsRecordFactory::CreateInitialRtpStatisticsRecord(
    const std::shared_ptr<pipeline::Payload>& payload) const {
    return std::make_shared<RtpStatisticsRecord>(InitialRecord(*payload));
}

std::shared_ptr<RtpStatisticsRecord> RtpStatisticsRecordFactory::CreateRtpStatisticsRecord(
    const RtpStatisticsRecord& previous, const std::shared_ptr<pipeline::Payload>& payload) const {
    return std::make_shared<RtpStatisticsRecord>(NextRecord(previous, *payload));
}

RtpStatisticsRecord RtpStatisticsRecordFactory::InitialRecord(const pipeline::Payload& payload) const {
    TAVRIN_CHECK(IsRtp(payload), "Initial Rtp Statistic should only be created from an RTP Packet, but a ["
                                     << payload.GetMediaType() << "] packet was passed in.");
    RtpStatisticsRecord seed;
    seed.transit = ArrivalInClockUnits(payload) - payload.GetRtpTimeStamp();
    seed.firstSequenceNumber = payload.GetSequenceNumber();
    seed.highestSequenceNumber = payload.GetSequenceNumber();
    return Next(seed, payload);
}

RtpStatisticsRecord RtpStatisticsRecordFactory::NextRecord(const RtpStatisticsRecord& previous,
                                                           const pipeline::Payload& payload) const {
    TAVRIN_CHECK(IsRtp(payload), "Rtp Statistic should only be created from an RTP Packet, but a ["
                                     << payload.GetMediaType() << "] packet was passed in.");
    return Next(previous, payload);
}

RtpStatisticsRecord RtpStatisticsRecordFactory::Next(const RtpStatisticsRecord& previous,
                                                     const pipeline::Payload& payload) const {
    RtpStatisticsRecord record;
    const uint64_t sequenceNumber = payload.GetSequenceNumber();
    record.transit = ArrivalInClockUnits(payload) - payload.GetRtpTimeStamp();
    const auto difference = static_cast<int64_t>(record.transit - previous.transit);
    const uint64_t magnitude =
        difference < 0 ? uint64_t{0} - static_cast<uint64_t>(difference) : static_cast<uint64_t>(difference);
    // J + (16|D| - J + 8) / 16 in 32-bit two's complement: the RFC 3550 jitter in 1/16 units, rounded.
    const auto scaledDifference = static_cast<uint32_t>(static_cast<uint32_t>(magnitude) * 16u);
    const auto step =
        static_cast<int32_t>(static_cast<uint32_t>(scaledDifference - previous.interarrivalJitterScaled + 8u));
    record.interarrivalJitterScaled = previous.interarrivalJitterScaled + static_cast<uint32_t>(step >> 4);
    // At most 2^28 * 10^6, far inside both ranges.
    const uint64_t jitterMicroseconds =
        RoundToUnsigned(static_cast<double>(record.interarrivalJitterScaled >> 4) * 1000000.0 / clockRate_);
    record.interarrivalJitterMilliseconds = static_cast<int64_t>(jitterMicroseconds) / 1000;
    record.packetCount = previous.packetCount + 1;
    record.highestSequenceNumber = std::max(previous.highestSequenceNumber, sequenceNumber);
    record.firstSequenceNumber = previous.firstSequenceNumber;
    record.expectedPacketCount = record.highestSequenceNumber - record.firstSequenceNumber + 1;
    record.packetCountBeforeFirstSequenceNumber =
        previous.packetCountBeforeFirstSequenceNumber +
        (record.packetCount > 1 && sequenceNumber <= record.firstSequenceNumber ? 1 : 0);
    const pipeline::rtp::RtpPayloadInfo& info = payload.GetPayloadInfo().GetRtpInfo();
    const uint64_t size =
        payload.HasMediaDataAsBuffer2() ? payload.GetBuffer2().GetTotalSize() : payload.GetMediaData()->GetSize();
    const uint64_t overhead = uint64_t{info.headerSize} + info.extensionHeaderSize + info.footerSize;
    // A packet shorter than its own header adds nothing rather than wrapping the count.
    record.octetCount = previous.octetCount + (size > overhead ? size - overhead : 0);
    record.lastMediaTimeStamp = payload.GetTimeStamp().count();
    record.lastLocalTimeStamp = payload.GetLocalTimeStamp().count();
    return record;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
