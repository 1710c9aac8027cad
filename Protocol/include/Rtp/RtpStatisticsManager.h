#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Protocol/Rtp/RtpStatistics.h"
#include "Protocol/Rtp/StatisticsType.h"

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtp {

// The RTP statistics of every stream key, per direction; shared by the receive and send paths and
// the RTCP reports.
template <typename K, typename Hash = std::hash<K>>
class RtpStatisticsManager : public std::enable_shared_from_this<RtpStatisticsManager<K, Hash>> {
public:
    // The statistics of the key, made when there are none; the disposable removes them again. An
    // empty pointer when they existed already.
    std::unique_ptr<disposable::IDisposable> CreateIfNotExist(StatisticsType type, const K& key) {
        if (!Table(type).Insert(key, std::make_shared<RtpStatistics>())) {
            return nullptr;
        }
        std::weak_ptr<RtpStatisticsManager> weak = this->shared_from_this();
        return disposableFactory_.CreateAnyDisposable([weak, type, key] {
            if (const auto manager = weak.lock()) {
                manager->Table(type).RemoveMapping(key);
            }
        });
    }

    bool TryGetStatistics(StatisticsType type, const K& key, std::shared_ptr<RtpStatistics>* statistics) const {
        *statistics = Table(type).ValueFor(key, nullptr);
        return *statistics != nullptr;
    }

private:
    using TableType = container::ThreadsafeLookupTable<K, std::shared_ptr<RtpStatistics>, Hash>;

    TableType& Table(StatisticsType type) const {
        const auto slot = static_cast<size_t>(type);
        if (slot >= tables_.size()) {
            throw std::out_of_range("no statistics table for this type");
        }
        return tables_[slot];
    }

    const disposable::DisposableFactory disposableFactory_;
    mutable std::array<TableType, 2> tables_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
