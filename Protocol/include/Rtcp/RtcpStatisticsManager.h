#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Protocol/Rtcp/RtcpReceiverReportStatistics.h"
#include "Protocol/Rtcp/RtcpSenderReportStatistics.h"
#include "Protocol/Rtp/StatisticsType.h"

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The RTCP statistics holders of every stream key, per direction and kind.
template <typename K, typename Hash = std::hash<K>>
class RtcpStatisticsManager {
public:
    // False when the key had a holder of that kind already.
    bool TryAddSenderReportStatistics(rtp::StatisticsType type, const K& key,
                                      const std::shared_ptr<RtcpSenderReportStatistics>& statistics) {
        return Table(senderReports_, type).Insert(key, statistics);
    }
    bool TryAddReceiverReportStatistics(rtp::StatisticsType type, const K& key,
                                        const std::shared_ptr<RtcpReceiverReportStatistics>& statistics) {
        return Table(receiverReports_, type).Insert(key, statistics);
    }
    void RemoveStatistics(rtp::StatisticsType type, const K& key) {
        Table(senderReports_, type).RemoveMapping(key);
        Table(receiverReports_, type).RemoveMapping(key);
    }

    bool TryGetSenderReportStatistics(rtp::StatisticsType type, const K& key,
                                      std::shared_ptr<RtcpSenderReportStatistics>* statistics) const {
        *statistics = Table(senderReports_, type).ValueFor(key, nullptr);
        return *statistics != nullptr;
    }
    bool TryGetReceiverReportStatistics(rtp::StatisticsType type, const K& key,
                                        std::shared_ptr<RtcpReceiverReportStatistics>* statistics) const {
        *statistics = Table(receiverReports_, type).ValueFor(key, nullptr);
        return *statistics != nullptr;
    }

private:
    template <typename V>
    using Tables = std::array<container::ThreadsafeLookupTable<K, std::shared_ptr<V>, Hash>, 2>;

    template <typename V>
    static container::ThreadsafeLookupTable<K, std::shared_ptr<V>, Hash>& Table(Tables<V>& tables,
                                                                                rtp::StatisticsType type) {
        const auto slot = static_cast<size_t>(type);
        if (slot >= tables.size()) {
            throw std::out_of_range("no statistics table for this type");
        }
        return tables[slot];
    }

    mutable Tables<RtcpSenderReportStatistics> senderReports_;
    mutable Tables<RtcpReceiverReportStatistics> receiverReports_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
