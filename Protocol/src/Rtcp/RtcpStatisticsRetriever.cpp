#include "Rtcp/RtcpStatisticsRetriever.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpStatisticsRetriever::RtcpStatisticsRetriever(const std::vector<std::shared_ptr<IRtcpStatisticsUpdater>>& updaters) {
    for (const auto& updater : updaters) {
        updaters_.emplace(updater->GetPayloadTypeKey(), updater);
    }
}

void RtcpStatisticsRetriever::AddStatistics(const std::vector<std::shared_ptr<IRtcpStatisticsUpdater>>& updaters) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "add statistics");
    for (const auto& updater : updaters) {
        updaters_.emplace(updater->GetPayloadTypeKey(), updater);
    }
}

void RtcpStatisticsRetriever::Visit(
    const IRtcpStatisticsUpdater::PayloadTypeKey& key,
    const std::function<void(const std::shared_ptr<IRtcpStatisticsUpdater>&)>& function) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "visit");
    const auto range = updaters_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        function(it->second);
    }
}

void RtcpStatisticsRetriever::Print(std::ostream* stream) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "print");
    const char* separator = "";
    for (const auto& entry : updaters_) {
        *stream << separator;
        entry.second->Print(stream);
        separator = ", ";
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
