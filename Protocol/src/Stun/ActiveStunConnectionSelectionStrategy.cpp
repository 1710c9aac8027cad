#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"

#include "Common/Logging/LogStatement.h"

#include <chrono>
#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr std::chrono::seconds kLogThrottle{2};

// Streams what a function writes: the ranking line is composed only when the throttle lets it through.
template <typename Function>
struct StreamWriter {
    Function write;
};

template <typename Function>
std::ostream& operator<<(std::ostream& stream, const StreamWriter<Function>& writer) {
    writer.write(stream);
    return stream;
}

template <typename Function>
StreamWriter<Function> Writing(Function&& write) {
    return StreamWriter<Function>{std::forward<Function>(write)};
}

}  // namespace

ActiveStunConnectionSelectionStrategy::ActiveStunConnectionSelectionStrategy(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const StunConnectionPriorityCalculator>& calculator,
    const std::shared_ptr<StunConnectionCollection>& collection, const std::shared_ptr<logging::Logger>& logger)
    : timeProvider_(timeProvider), calculator_(calculator), collection_(collection), logger_(logger) {}

bool ActiveStunConnectionSelectionStrategy::TryGetActiveStunConnection(const sdp::SdpCandidateAttributeComponentIdType&,
                                                                       std::shared_ptr<StunConnection>* connection) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    connection->reset();
    const StunMessageTime now = timeProvider_->GetSteadyClockTimePoint();
    const auto& index = collection_->GetAddressPairToStunConnection();
    bool anyConnectionIsNew = false;
    for (const auto& entry : index) {
        if (entry.second->IsNew(now)) {
            anyConnectionIsNew = true;
            break;
        }
    }
    ranking_.clear();
    uint64_t best = StunConnectionPriorityCalculator::kUnranked;
    const std::shared_ptr<StunConnection>* chosen = nullptr;
    for (const auto& entry : index) {
        const uint64_t priority = calculator_->CalculatePriority(*entry.second, anyConnectionIsNew, now);
        ranking_.emplace_back(entry.second.get(), priority);
        if (priority < best && now - entry.second->GetLastIncomingPongTime() <= kPongLimit) {
            chosen = &entry.second;
            best = priority;
        }
    }
    TAVRIN_LOG_THROTTLED(logger_, Info, kLogThrottle) << Writing([&](std::ostream& stream) {
        stream << "Priorities [";
        bool first = true;
        for (const auto& ranked : ranking_) {
            if (!first) {
                stream << ";";
            }
            first = false;
            const auto& remote = ranked.first->GetLocalSocketIdAndRemoteAddress().GetRemoteAddress();
            stream << "SocketId=" << network::GetCompactName(ranked.first->GetSocketId())
                   << ", Port=" << remote->GetPort() << ", Priority=" << ranked.second << ", TimeSinceLastIncomingPong="
                   << (now - ranked.first->GetLastIncomingPongTime()).count() / 1000000 << "s";
        }
        stream << "] with selected connection [";
        if (chosen != nullptr) {
            stream << **chosen;
        } else {
            stream << "NULL";
        }
        stream << "]";
    });
    if (chosen == nullptr) {
        for (const auto& entry : index) {
            if (entry.second->GetCredentials(StunLocalRemoteType::kLocal).disabled) {
                chosen = &entry.second;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    *connection = *chosen;
    if (lastSelectedStunConnection_ != *chosen) {
        if (lastSelectedStunConnection_ != nullptr) {
            lastSelectedStunConnection_->SetSelected(false, now);
        }
        lastSelectedStunConnection_ = *chosen;
        lastSelectedStunConnection_->SetSelected(true, now);
    }
    return true;
}

void ActiveStunConnectionSelectionStrategy::Print(std::ostream* stream) const {
    *stream << "ActiveStunConnectionSelectionStrategy[" << *collection_ << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
