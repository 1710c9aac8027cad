#pragma once

#include "Protocol/BitRate/IBitRateStrategy.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {

// A chain of strategies run in order over one shared proposal; the first veto ends the run, so the
// links behind it do not advance at that event. An empty chain vetoes.
class BitRateCompositeStrategy : public IBitRateStrategy {
public:
    BitRateCompositeStrategy(std::initializer_list<std::shared_ptr<IBitRateStrategy>> strategies)
        : strategies_(strategies) {}
    explicit BitRateCompositeStrategy(std::vector<std::shared_ptr<IBitRateStrategy>> strategies)
        : strategies_(std::move(strategies)) {}

    bool TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t senderSsrc, const BitRateSummary& summary,
                          const BitRateValue& current, BitRateSource* source, uint64_t* bitRate) override;

private:
    const std::vector<std::shared_ptr<IBitRateStrategy>> strategies_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
