#pragma once

#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IRtcpStatisticsRetriever.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Updaters are only added and live as long as the retriever. Confined to the RTCP handling's thread
// (checked, log only).
class RtcpStatisticsRetriever final : public IRtcpStatisticsRetriever, public system::IPrintable {
public:
    RtcpStatisticsRetriever() = default;
    // With its updaters before it is shared: the thread that made it need not be the one that
    // uses it (a send pipeline is built where its handshake completes and runs on its dispatcher).
    explicit RtcpStatisticsRetriever(const std::vector<std::shared_ptr<IRtcpStatisticsUpdater>>& updaters);

    void AddStatistics(const std::vector<std::shared_ptr<IRtcpStatisticsUpdater>>& updaters);
    void Visit(const IRtcpStatisticsUpdater::PayloadTypeKey& key,
               const std::function<void(const std::shared_ptr<IRtcpStatisticsUpdater>&)>& function) const override;
    // The updaters, each with its own printer, separated by ", ".
    void Print(std::ostream* stream) const override;

private:
    mutable threading::ThreadAsserter threadAsserter_;
    std::unordered_multimap<IRtcpStatisticsUpdater::PayloadTypeKey, std::shared_ptr<IRtcpStatisticsUpdater>,
                            IRtcpStatisticsUpdater::PayloadTypeKeyHash>
        updaters_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
