/*
 * Pairs a compact number for each RTCP statistics series with its text. The enumerator's value is
 * used directly as an index into the text table, so the two lists are tied together by position
 * alone. A new series needs an entry at the same place in both.
 */
#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Names of the RTCP statistics time series.
enum class RtcpStatisticsSeriesNameType : uint16_t {
    // Numbering starts at 0 and runs without gaps, because each value is a table index.
    TargetBitRate = 0,
    TargetBitRateLimitationReason = 1,
    TargetBitRateLimitationSource = 2,
    // Values 3 to 8 carry the same names, in the same order, as the series of the receiver-report
    // converter.
    FractionLost = 3,
    CumulativeNumberOfPacketsLost = 4,
    ExtendedHighestSequenceNumberReceived = 5,
    InterArrivalJitter = 6,
    LastSenderReport = 7,
    DelaySinceLastSenderReport = 8,
    PictureLossIndication = 9,
    NackCount = 10,
    RetransmissionRequestCount = 11,
    TmmbrCount = 12,
    TemporaryMaximumMediaStreamBitRate = 13,
    SenderReportCount = 14,
    ReceiverReportCount = 15,
};

// The series name; "Unknown" for any other value.
inline const char* RtcpStatisticsSeriesNameText(RtcpStatisticsSeriesNameType type) {
    // The table has static storage, so returned pointers stay valid and callers must not free
    // them. Its size is deduced, so the compiler accepts a missing or misplaced text.
    static const char* const kTexts[] = {"TargetBitRate",
                                         "TargetBitRateLimitationReason",
                                         "TargetBitRateLimitationSource",
                                         "FractionLost",
                                         "CumulativeNumberOfPacketsLost",
                                         "ExtendedHighestSequenceNumberReceived",
                                         "InterArrivalJitter",
                                         "LastSenderReport",
                                         "DelaySinceLastSenderReport",
                                         "PictureLossIndication",
                                         "NackCount",
                                         "RetransmissionRequestCount",
                                         "TmmbrCount",
                                         "TemporaryMaximumMediaStreamBitRate",
                                         "SenderReportCount",
                                         "ReceiverReportCount"};
    const auto index = static_cast<uint16_t>(type);
    // The index is unsigned, so one upper bound is enough: 15 gives "ReceiverReportCount", while
    // 16 is already outside the table.
    return index < sizeof(kTexts) / sizeof(kTexts[0]) ? kTexts[index] : "Unknown";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
