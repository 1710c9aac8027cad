#include "Common/Network/SuccessiveDispatchStrategy.h"

#include "Common/System/Checks.h"
#include "Network/DispatchStrategyUtilities.h"

namespace tavrin {
namespace network {

SuccessiveDispatchStrategy::SuccessiveDispatchStrategy(const std::shared_ptr<random::IRandomFloatGenerator>& generator,
                                                       float dropRate, uint32_t dropCount)
    : generator_(generator), dropRate_(dropRate), dropCount_(dropCount) {
    DispatchStrategyUtilities::CheckRate(dropRate_, "Drop rate");
    // A chain of no packets has no meaning; the chain arithmetic below needs at least one.
    TAVRIN_CHECK(dropCount_ >= 1, "Drop count [" << dropCount_ << "] needs to be at least 1");
    TAVRIN_CHECK(generator_ != nullptr, "A loss strategy needs a random generator");
}

void SuccessiveDispatchStrategy::Print(std::ostream* stream) const {
    *stream << "SuccessiveDispatchStrategy[dropRate_=" << dropRate_ << ", dropCount_=" << dropCount_ << "]";
}

bool SuccessiveDispatchStrategy::ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>&,
                                                      std::chrono::microseconds*) {
    if (remainingPasses_ > 0) {
        --remainingPasses_;
        return true;
    }
    if (remainingDrops_ > 0) {
        --remainingDrops_;
        if (remainingDrops_ == 0) {
            remainingPasses_ = dropCount_;
        }
        return false;
    }
    if (generator_->GenerateRandomNumber() < dropRate_) {
        remainingDrops_ = dropCount_ - 1;
        return false;
    }
    return true;
}

}  // namespace network
}  // namespace tavrin
