#include "Rtp/RtpStatisticsRecordFactory.h"

#include "Common/System/Checks.h"
#include "Rtp/RoundToUnsigned.h"

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

constexpr uint64_t kMicrosecondsPerSecond = 1000000;
// Whole numbers below 2^52 are exact in a double.
constexpr unsigned kExactDoubleBits = 52;
// The whole clock units of a 32-bit jitter in sixteenths (below 2^28) times 10^6 are below 2^48.
constexpr unsigned kJitterProductBits = 48;

// ceil(log2(clockRate)).
unsigned CeilLog2(uint32_t clockRate) {
    unsigned bits = 0;
    while (bits < 32 && (uint64_t{1} << bits) < clockRate) {
        ++bits;
    }
    return bits;
}

// ceil(2^shift / clockRate), clockRate at least 1.
uint64_t CeilingReciprocal(uint32_t clockRate, unsigned shift) {
    const unsigned __int128 power = static_cast<unsigned __int128>(1) << shift;
    return static_cast<uint64_t>((power + clockRate - 1) / clockRate);
}

// The quotient of a whole number by the divisor, rounded half up: what RoundToUnsigned makes of
// their double quotient for every dividend below 2^52. From there the double can lie within half
// a unit in the last place of the half way point, which for a dividend below 2^52 it never does
// (it lies at least 1 / (2 * divisor) away).
uint64_t RoundedQuotient(uint64_t dividend, uint64_t quotient, uint64_t divisor) {
    const uint64_t remainder = dividend - quotient * divisor;
    return quotient + (2 * remainder >= divisor ? 1 : 0);
}

bool IsRtp(const pipeline::Payload& payload) {
    return payload.GetMediaType() == pipeline::MediaType::kRtp || payload.GetMediaType() == pipeline::MediaType::kSrtp;
}

}  // namespace

RtpStatisticsRecordFactory::RtpStatisticsRecordFactory(uint32_t clockRate)
    : clockRate_(clockRate),
      largestExactArrival_(clockRate != 0 ? static_cast<int64_t>(((uint64_t{1} << kExactDoubleBits) - 1) / clockRate)
                                          : 0),
      jitterShift_(kJitterProductBits + CeilLog2(clockRate)),
      jitterReciprocal_(clockRate != 0 ? CeilingReciprocal(clockRate, jitterShift_) : 0) {
    TAVRIN_CHECK(clockRate_ != 0, "A clock rate of 0 cannot time RTP statistics");
}

uint64_t RtpStatisticsRecordFactory::ArrivalInClockUnits(const pipeline::Payload& payload) const {
    const int64_t local = payload.GetLocalTimeStamp().count();
    if (local >= 0 && local <= largestExactArrival_) {
        // Below 2^52 the product is exact and the rounded quotient the same as the double one.
        const uint64_t product = static_cast<uint64_t>(local) * clockRate_;
        return RoundedQuotient(product, product / kMicrosecondsPerSecond, kMicrosecondsPerSecond);
    }
    return RoundToUnsigned(static_cast<double>(local) * clockRate_ / 1000000.0);
}

int64_t RtpStatisticsRecordFactory::JitterMilliseconds(uint32_t interarrivalJitterScaled) const {
    // round(units * 10^6 / clockRate) / 1000, the product below 2^48: exact in integers.
    const uint64_t product = uint64_t{interarrivalJitterScaled >> 4} * kMicrosecondsPerSecond;
    const auto quotient =
        static_cast<uint64_t>((static_cast<unsigned __int128>(product) * jitterReciprocal_) >> jitterShift_);
    return static_cast<int64_t>(RoundedQuotient(product, quotient, clockRate_)) / 1000;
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
    record.interarrivalJitterMilliseconds = JitterMilliseconds(record.interarrivalJitterScaled);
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
