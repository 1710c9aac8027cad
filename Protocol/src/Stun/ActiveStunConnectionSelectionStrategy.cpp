#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"

#include "Common/Logging/LogStatement.h"

#include <algorithm>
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
    const StunMessageTime now = timeProvider_->GetSteadyClockTimePoint();
    const StunConnectionCollection::Index& index = collection_->GetAddressPairToStunConnection();
    if (!IsChoiceCurrent(index, now)) {
        Choose(index, now);
    }
    // While a choice holds, so do the priorities it was drawn from.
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
        if (rankedChoice_ != nullptr) {
            stream << **rankedChoice_;
        } else {
            stream << "NULL";
        }
        stream << "]";
    });
    if (choice_ == nullptr) {
        connection->reset();
        return false;
    }
    if (*connection != *choice_) {
        *connection = *choice_;
    }
    if (lastSelectedStunConnection_ != *choice_) {
        if (lastSelectedStunConnection_ != nullptr) {
            lastSelectedStunConnection_->SetSelected(false, now);
        }
        lastSelectedStunConnection_ = *choice_;
        lastSelectedStunConnection_->SetSelected(true, now);
    }
    return true;
}

bool ActiveStunConnectionSelectionStrategy::IsChoiceCurrent(const StunConnectionCollection::Index& index,
                                                            const StunMessageTime& now) const {
    if (!choiceMade_ || collection_->GetGeneration() != choiceGeneration_ || now < choiceTime_ ||
        now >= choiceStableUntil_) {
        return false;
    }
    return SumStateVersions(index) == choiceStateVersions_;
}

void ActiveStunConnectionSelectionStrategy::Choose(const StunConnectionCollection::Index& index,
                                                   const StunMessageTime& now) {
    // Taken before the selection marks change, so that the next call ranks again with them.
    choiceMade_ = true;
    choiceGeneration_ = collection_->GetGeneration();
    choiceStateVersions_ = SumStateVersions(index);
    choiceTime_ = now;
    choiceStableUntil_ = StunMessageTime::max();
    for (const auto& entry : index) {
        choiceStableUntil_ = std::min(choiceStableUntil_, entry.second->GetStateStableUntil(now));
        const StunMessageTime pong = entry.second->GetLastIncomingPongTime();
        if (now - pong <= kPongLimit) {
            choiceStableUntil_ = std::min(choiceStableUntil_, pong + kPongLimit + StunMessageDuration(1));
        }
    }
    Rank(index, now);
    choice_ = rankedChoice_;
    if (choice_ == nullptr) {
        for (const auto& entry : index) {
            if (entry.second->GetCredentials(StunLocalRemoteType::kLocal).disabled) {
                choice_ = &entry.second;
                break;
            }
        }
    }
}

void ActiveStunConnectionSelectionStrategy::Rank(const StunConnectionCollection::Index& index,
                                                 const StunMessageTime& now) {
    bool anyConnectionIsNew = false;
    for (const auto& entry : index) {
        if (entry.second->IsNew(now)) {
            anyConnectionIsNew = true;
            break;
        }
    }
    ranking_.clear();
    uint64_t best = StunConnectionPriorityCalculator::kUnranked;
    rankedChoice_ = nullptr;
    for (const auto& entry : index) {
        const uint64_t priority = calculator_->CalculatePriority(*entry.second, anyConnectionIsNew, now);
        ranking_.emplace_back(entry.second.get(), priority);
        if (priority < best && now - entry.second->GetLastIncomingPongTime() <= kPongLimit) {
            rankedChoice_ = &entry.second;
            best = priority;
        }
    }
}

uint64_t ActiveStunConnectionSelectionStrategy::SumStateVersions(const StunConnectionCollection::Index& index) {
    // Every version only grows, so the sum stays the same only while each one does.
    uint64_t sum = 0;
    for (const auto& entry : index) {
        sum += entry.second->GetStateVersion();
    }
    return sum;
}

void ActiveStunConnectionSelectionStrategy::Print(std::ostream* stream) const {
    *stream << "ActiveStunConnectionSelectionStrategy[" << *collection_ << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
