#pragma once

#include "Protocol/Rtp/RtpStatisticsRecord.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace rtp {

// The current counts of one RTP stream, written by the packet counting and read by the RTCP reports
// from other threads.
class RtpStatistics {
public:
    // The latest record and the one it replaced (empty after the first); both immutable.
    struct PreviousAndCurrentRtpStatisticsRecord {
        std::shared_ptr<const RtpStatisticsRecord> Previous;
        std::shared_ptr<const RtpStatisticsRecord> Current;
    };

    // Publishes a copy of the record, in storage of the records and pairs no reader holds any more,
    // so that a stream counted packet after packet allocates nothing once it runs.
    void SetStatisticsRecord(const RtpStatisticsRecord& record);
    // Publishes the record; the former current one becomes the previous one.
    void SetStatisticsRecord(const std::shared_ptr<const RtpStatisticsRecord>& record);

    // A copy of the current record; false while no packet has been counted.
    bool TryGetStatisticsRecord(std::shared_ptr<RtpStatisticsRecord>* record) const;
    // The current record itself, shared; false, untouched, while no packet has been counted.
    bool TryGetCurrentRecord(std::shared_ptr<const RtpStatisticsRecord>* record) const;
    // The published pair; null while no packet has been counted.
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> GetPreviousAndCurrent() const;

private:
    void Publish(std::shared_ptr<const RtpStatisticsRecord> record, bool owned);

    // Held for one pointer copy or one publication.
    mutable std::mutex mutex_;
    std::shared_ptr<PreviousAndCurrentRtpStatisticsRecord> records_;
    // A pair and a record no one else holds, for the next publication.
    std::shared_ptr<PreviousAndCurrentRtpStatisticsRecord> sparePair_;
    std::shared_ptr<RtpStatisticsRecord> spareRecord_;
    // Whether the published records are this object's own copies (a caller's record may be const).
    bool currentOwned_ = false;
    bool previousOwned_ = false;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
