#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposable.h"
#include "Protocol/Rtcp/RtcpNackStatistics.h"
#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatistics.h"
#include "Protocol/Rtcp/RtcpReceiverReportStatistics.h"
#include "Protocol/Rtcp/RtcpSenderReportStatistics.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"
#include "Protocol/Rtp/StatisticsType.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The RTCP statistics holders of every stream key, per direction and kind: NACKs, sender reports,
// receiver reports and extended receiver reports (round-trip time, loss rate, available bandwidth). The
// tables lock per bucket and each holder guards its record, so any thread may read while the RTCP
// handling writes. Keys come only from CreateIfNotExist and the TryAdd operations, that is from the
// streams the connection set up; reports about other SSRCs find no holder.
template <typename K, typename Hash = std::hash<K>>
class RtcpStatisticsManager : public std::enable_shared_from_this<RtcpStatisticsManager<K, Hash>> {
public:
    // Makes sure the key has a record of each kind for the direction. The result removes exactly the
    // records this call made (records that existed before stay and are not part of it), when it is
    // disposed or destroyed. Needs the manager owned by a shared pointer.
    std::unique_ptr<disposable::IDisposable> CreateIfNotExist(rtp::StatisticsType type, const K& key) {
        const auto self = this->shared_from_this();
        auto result = std::make_unique<disposable::DisposableList>();
        if (TryAddNackStatistics(type, key, std::make_shared<RtcpNackStatistics>())) {
            result->AddDisposable(
                std::make_unique<Removal>([self, type, key] { self->RemoveNackStatistics(type, key); }));
        }
        if (TryAddSenderReportStatistics(type, key, std::make_shared<RtcpSenderReportStatistics>())) {
            result->AddDisposable(std::make_unique<Removal>(
                [self, type, key] { self->Table(self->senderReports_, type).RemoveMapping(key); }));
        }
        if (TryAddReceiverReportStatistics(type, key, std::make_shared<RtcpReceiverReportStatistics>())) {
            result->AddDisposable(std::make_unique<Removal>(
                [self, type, key] { self->Table(self->receiverReports_, type).RemoveMapping(key); }));
        }
        if (TryAddReceiverReportExtendedStatistics(type, key,
                                                   std::make_shared<RtcpReceiverReportExtendedStatistics>())) {
            result->AddDisposable(std::make_unique<Removal>(
                [self, type, key] { self->Table(self->extendedReceiverReports_, type).RemoveMapping(key); }));
        }
        return result;
    }

    // False when the key had a holder of that kind already.
    bool TryAddNackStatistics(rtp::StatisticsType type, const K& key,
                              const std::shared_ptr<RtcpNackStatistics>& statistics) {
        return Table(nacks_, type).Insert(key, statistics);
    }
    bool TryAddSenderReportStatistics(rtp::StatisticsType type, const K& key,
                                      const std::shared_ptr<RtcpSenderReportStatistics>& statistics) {
        return Table(senderReports_, type).Insert(key, statistics);
    }
    bool TryAddReceiverReportStatistics(rtp::StatisticsType type, const K& key,
                                        const std::shared_ptr<RtcpReceiverReportStatistics>& statistics) {
        return Table(receiverReports_, type).Insert(key, statistics);
    }
    bool TryAddReceiverReportExtendedStatistics(
        rtp::StatisticsType type, const K& key,
        const std::shared_ptr<RtcpReceiverReportExtendedStatistics>& statistics) {
        return Table(extendedReceiverReports_, type).Insert(key, statistics);
    }
    void RemoveNackStatistics(rtp::StatisticsType type, const K& key) { Table(nacks_, type).RemoveMapping(key); }
    void RemoveStatistics(rtp::StatisticsType type, const K& key) {
        Table(nacks_, type).RemoveMapping(key);
        Table(senderReports_, type).RemoveMapping(key);
        Table(receiverReports_, type).RemoveMapping(key);
        Table(extendedReceiverReports_, type).RemoveMapping(key);
    }

    bool TryGetNackStatistics(rtp::StatisticsType type, const K& key,
                              std::shared_ptr<RtcpNackStatistics>* statistics) const {
        *statistics = Table(nacks_, type).ValueFor(key, nullptr);
        return *statistics != nullptr;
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
    bool TryGetReceiverReportExtendedStatistics(
        rtp::StatisticsType type, const K& key,
        std::shared_ptr<RtcpReceiverReportExtendedStatistics>* statistics) const {
        *statistics = Table(extendedReceiverReports_, type).ValueFor(key, nullptr);
        return *statistics != nullptr;
    }

private:
    // Runs its function once, at the first Dispose of it or a clone, or else when destroyed.
    class Removal final : public disposable::IDisposable {
    public:
        explicit Removal(std::function<void()> remove)
            : state_(std::make_shared<State>(std::move(remove))), original_(true) {}
        ~Removal() override {
            if (original_) {
                Dispose();
            }
        }
        std::unique_ptr<disposable::IDisposable> Clone() const override {
            return std::unique_ptr<disposable::IDisposable>(new Removal(state_));
        }
        void Dispose() override { std::call_once(state_->once, state_->remove); }

    private:
        struct State {
            explicit State(std::function<void()> function) : remove(std::move(function)) {}
            std::function<void()> remove;
            std::once_flag once;
        };
        explicit Removal(std::shared_ptr<State> state) : state_(std::move(state)), original_(false) {}
        const std::shared_ptr<State> state_;
        const bool original_;
    };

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

    mutable Tables<RtcpNackStatistics> nacks_;
    mutable Tables<RtcpSenderReportStatistics> senderReports_;
    mutable Tables<RtcpReceiverReportStatistics> receiverReports_;
    mutable Tables<RtcpReceiverReportExtendedStatistics> extendedReceiverReports_;
};

using RtcpOriginStatisticsManager =
    RtcpStatisticsManager<rtp::RtpOriginStatisticsLookupKey, rtp::RtpOriginStatisticsLookupKeyHash>;
using RtcpSubscriptionStatisticsManager =
    RtcpStatisticsManager<rtp::RtpSubscriptionStatisticsLookupKey, rtp::RtpSubscriptionStatisticsLookupKeyHash>;

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
