#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Protocol/Rtcp/TemporaryMaximumMediaStreamBitRateRequest.h"

#include <boost/multi_index/composite_key.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/optional.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The latest receiver report and the latest TMMBR of one receiver of a sent stream, each with the
// steady time at which it was added. Holds at least one of the two; never changed in place.
struct ReceiverReportsRecord {
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    struct TimedReceiverReport {
        ReceiverReport report;
        TimePoint receiverReportTime;
    };
    struct TimedTmmbr {
        TemporaryMaximumMediaStreamBitRateRequest request;
        TimePoint tmmbrTime;
    };

    uint32_t subscriptionStreamId = 0;
    uint32_t senderSsrc = 0;
    boost::optional<TimedReceiverReport> receiverReport;
    boost::optional<TimedTmmbr> tmmbr;

    static constexpr uint64_t kNoBitRate = UINT64_MAX;

    // The report's available bandwidth; kNoBitRate without one.
    uint64_t GetAvailableBandwidth() const;
    // The report's last round-trip time; -1 us without statistics.
    std::chrono::microseconds GetLastRoundTripTime() const;
    // The report's average round-trip time in microseconds; -1.0 without statistics.
    double GetAverageRoundTripTime() const;
    // Last minus average round-trip time in microseconds; 0.0 without statistics.
    double GetDeviationOfLastRoundTripTimeFromAverageRoundTripTime() const;
    // That difference in standard deviations, never fewer than 10 ms; 0.0 without statistics.
    double GetStdDevOfLastRoundTripTimeFromAverageRoundTripTime() const;
    // The request's bit rate; kNoBitRate without one.
    uint64_t GetTemporaryMaximumMediaBitRate() const;
    // The earlier of the two times (the record expires when either part is old); the epoch when empty.
    TimePoint GetLastUpdate() const;
};

// Receivers' reports and TMMBRs of one sent stream, kept per receiver and offered in eight orders.
// Among equal keys the most recently updated record comes last.
class IRtcpReceiverReportAndTmmbrManager {
public:
    struct BySubscriptionStreamIdAndSsrc {};
    struct ByAvailableBandwidth {};
    struct ByLastRoundTripTime {};
    struct ByAverageRoundTripTime {};
    struct ByDeviationOfLastRoundTripTimeFromAverageRoundTripTime {};
    struct ByStdDevOfLastRoundTripTimeFromAverageRoundTripTime {};
    struct ByTemporaryMaximumMediaBitRate {};
    struct ByLastUpdate {};

    using ReceiverReports = boost::multi_index_container<
        ReceiverReportsRecord,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<
                boost::multi_index::tag<BySubscriptionStreamIdAndSsrc>,
                boost::multi_index::composite_key<
                    ReceiverReportsRecord,
                    boost::multi_index::member<ReceiverReportsRecord, uint32_t,
                                               &ReceiverReportsRecord::subscriptionStreamId>,
                    boost::multi_index::member<ReceiverReportsRecord, uint32_t, &ReceiverReportsRecord::senderSsrc>>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByAvailableBandwidth>,
                boost::multi_index::const_mem_fun<ReceiverReportsRecord, uint64_t,
                                                  &ReceiverReportsRecord::GetAvailableBandwidth>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByLastRoundTripTime>,
                boost::multi_index::const_mem_fun<ReceiverReportsRecord, std::chrono::microseconds,
                                                  &ReceiverReportsRecord::GetLastRoundTripTime>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByAverageRoundTripTime>,
                boost::multi_index::const_mem_fun<ReceiverReportsRecord, double,
                                                  &ReceiverReportsRecord::GetAverageRoundTripTime>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByDeviationOfLastRoundTripTimeFromAverageRoundTripTime>,
                boost::multi_index::const_mem_fun<
                    ReceiverReportsRecord, double,
                    &ReceiverReportsRecord::GetDeviationOfLastRoundTripTimeFromAverageRoundTripTime>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByStdDevOfLastRoundTripTimeFromAverageRoundTripTime>,
                boost::multi_index::const_mem_fun<
                    ReceiverReportsRecord, double,
                    &ReceiverReportsRecord::GetStdDevOfLastRoundTripTimeFromAverageRoundTripTime>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByTemporaryMaximumMediaBitRate>,
                boost::multi_index::const_mem_fun<ReceiverReportsRecord, uint64_t,
                                                  &ReceiverReportsRecord::GetTemporaryMaximumMediaBitRate>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByLastUpdate>,
                boost::multi_index::const_mem_fun<ReceiverReportsRecord, ReceiverReportsRecord::TimePoint,
                                                  &ReceiverReportsRecord::GetLastUpdate>>>>;

    virtual ~IRtcpReceiverReportAndTmmbrManager() = default;

    // Becomes the receiver's report part; a report for another media SSRC or without round-trip
    // statistics is dropped.
    virtual void AddReceiverReport(const ReceiverReport& report) = 0;
    // Becomes the receiver's request part.
    virtual void AddTmmbr(const TemporaryMaximumMediaStreamBitRateRequest& request) = 0;
    // Drops every part added before the threshold; the number of records that lost a part.
    virtual size_t Expire(const ReceiverReportsRecord::TimePoint& threshold) = 0;
    // True when the receiver had a record.
    virtual bool RemoveEntry(uint32_t subscriptionStreamId, uint32_t senderSsrc) = 0;
    // Changes with every later call of the others.
    virtual const ReceiverReports& GetReports() const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
