#include "BitRate/BitRateCompositeStrategy.h"
#include "BitRate/BitRateController.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/BitRate/CompositeBitRateControllerEventHandler.h"
#include "ProtocolTest/FakeBitRateCalculationEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {
namespace {

constexpr uint64_t kUnlimitedTmmbr = 4294934528u;
using Data = IBitRateCalculationEvent::BitRateCalculationData;

struct Decision {
    BitRateSource source;
    uint64_t bitsPerSecond;
    bool operator==(const Decision& other) const {
        return source == other.source && bitsPerSecond == other.bitsPerSecond;
    }
};

std::ostream& operator<<(std::ostream& stream, const Decision& decision) {
    return stream << decision.source << "/" << decision.bitsPerSecond;
}

class RecordingHandler : public IBitRateControllerEventHandler {
public:
    void HandleBitRateChange(const BitRateSource& source, uint64_t bitsPerSecond) override {
        decisions.push_back({source, bitsPerSecond});
        if (fail) {
            throw std::runtime_error("handler failed");
        }
    }
    std::vector<Decision> decisions;
    bool fail = false;
};

// Proposes the scripted value of each call, counting the calls it saw; `veto` makes it refuse.
class ScriptedStrategy : public IBitRateStrategy {
public:
    explicit ScriptedStrategy(std::function<bool(const BitRateValue&, BitRateSource*, uint64_t*)> rule)
        : rule_(std::move(rule)) {}
    bool TryUpdateBitRate(const std::chrono::microseconds&, uint32_t, const BitRateSummary&,
                          const BitRateValue& current, BitRateSource* source, uint64_t* bitRate) override {
        ++calls;
        seen.push_back(current);
        return rule_(current, source, bitRate);
    }
    size_t calls = 0;
    std::vector<BitRateValue> seen;

private:
    std::function<bool(const BitRateValue&, BitRateSource*, uint64_t*)> rule_;
};

class BitRateControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<BitRateController> Create(BitRateController::StrategyFactory factory) {
        return BitRateController::CreateBitRateController(500000, kUnlimitedTmmbr, clock_, std::move(factory), event_,
                                                          handler_);
    }

    // A chain that proposes `proposals` in turn (0 = veto), one fresh chain per build.
    BitRateController::StrategyFactory Scripted(std::vector<uint64_t> proposals) {
        return [this, proposals]() {
            auto strategy = std::make_shared<ScriptedStrategy>(
                [proposals, index = size_t{0}](const BitRateValue&, BitRateSource* source, uint64_t* bitRate) mutable {
                    const uint64_t proposal = proposals[std::min(index++, proposals.size() - 1)];
                    if (proposal == 0) {
                        return false;
                    }
                    *source = BitRateSource::AvailableBandwidth;
                    *bitRate = proposal;
                    return true;
                });
            chains_.push_back(strategy);
            return strategy;
        };
    }

    static Data WithTmmbr(uint64_t bitsPerSecond, int64_t receivedAt) {
        Data data;
        data.Summary.MaximalTemporaryBitRate = {std::chrono::microseconds(receivedAt), bitsPerSecond};
        return data;
    }

    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(5000000);
    std::shared_ptr<tavrin::protocol::test::FakeBitRateCalculationEvent> event_ =
        std::make_shared<tavrin::protocol::test::FakeBitRateCalculationEvent>();
    std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
    std::vector<std::shared_ptr<ScriptedStrategy>> chains_;
};

TEST_F(BitRateControllerTest, ReportsEveryAcceptedDecisionAndNothingOnAVeto) {
    const auto controller = Create(Scripted({300000, 0, 300000, 400000}));
    EXPECT_EQ(controller->GetCurrentBitRate().BitsPerSecond, 500000u);
    EXPECT_EQ(controller->GetCurrentBitRate().Timestamp.count(), 5000000);

    const std::vector<int64_t> advances = {1000, 2000, 3000, 4000};
    for (const int64_t advance : advances) {
        clock_->Advance(std::chrono::microseconds(advance));
        event_->Trigger(Data());
    }
    // The same value twice is reported twice; the veto leaves value and time stamp alone.
    EXPECT_EQ(handler_->decisions, (std::vector<Decision>{{BitRateSource::AvailableBandwidth, 300000},
                                                          {BitRateSource::AvailableBandwidth, 300000},
                                                          {BitRateSource::AvailableBandwidth, 400000}}));
    ASSERT_EQ(chains_.size(), 1u);
    const std::vector<BitRateValue>& seen = chains_[0]->seen;
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].Timestamp.count(), 5001000);
    EXPECT_EQ(seen[2].Timestamp.count(), 5001000);  // after the veto: still the first decision's time
    EXPECT_EQ(seen[3].Timestamp.count(), 5006000);
    EXPECT_EQ(controller->GetCurrentBitRate().Timestamp.count(), 5010000);
}

TEST_F(BitRateControllerTest, AnUnlimitedTmmbrRebuildsTheChainOncePerRecord) {
    struct Step {
        const char* name;
        uint64_t tmmbr;
        int64_t receivedAt;
        size_t chainsAfter;
    };
    const Step steps[] = {
        {"no TMMBR (no limit)", 4294967295u, 100, 1},         {"limiting TMMBR", 200000, 200, 1},
        {"unlimited TMMBR", kUnlimitedTmmbr, 300, 2},         {"same record again", kUnlimitedTmmbr, 300, 2},
        {"a later unlimited TMMBR", kUnlimitedTmmbr, 400, 3}, {"an older record", kUnlimitedTmmbr, 350, 3},
    };
    const auto controller = Create(Scripted({250000}));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        event_->Trigger(WithTmmbr(step.tmmbr, step.receivedAt));
        EXPECT_EQ(chains_.size(), step.chainsAfter);
        EXPECT_EQ(chains_.back()->calls > 0, true);  // the fresh chain decides the same event
    }
    EXPECT_EQ(handler_->decisions.size(), 6u);
}

TEST_F(BitRateControllerTest, CompositeRunsInOrderOverOneProposalAndStopsAtTheFirstVeto) {
    std::vector<std::string> order;
    auto link = [&order](const char* name, bool pass, uint64_t factor) {
        return std::make_shared<ScriptedStrategy>(
            [&order, name, pass, factor](const BitRateValue&, BitRateSource* source, uint64_t* bitRate) {
                order.push_back(name);
                *bitRate = *bitRate * factor + 1;
                *source = BitRateSource::Tmmbr;
                return pass;
            });
    };
    BitRateSource source = BitRateSource::None;
    uint64_t bitRate = 1;
    BitRateCompositeStrategy passing{link("a", true, 2), link("b", true, 10)};
    EXPECT_TRUE(passing.TryUpdateBitRate({}, 0, {}, {}, &source, &bitRate));
    EXPECT_EQ(bitRate, 31u);  // (1 * 2 + 1) * 10 + 1: each link sees the one before
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));

    order.clear();
    BitRateCompositeStrategy vetoing{link("a", false, 2), link("b", true, 10)};
    EXPECT_FALSE(vetoing.TryUpdateBitRate({}, 0, {}, {}, &source, &bitRate));
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));

    BitRateCompositeStrategy empty{};
    EXPECT_FALSE(empty.TryUpdateBitRate({}, 0, {}, {}, &source, &bitRate));
}

TEST_F(BitRateControllerTest, CompositeHandlerTellsEachHandlerInOrder) {
    const auto first = std::make_shared<RecordingHandler>();
    const auto second = std::make_shared<RecordingHandler>();
    CompositeBitRateControllerEventHandler composite{first, second};
    composite.HandleBitRateChange(BitRateSource::Override, 123);
    EXPECT_EQ(first->decisions, (std::vector<Decision>{{BitRateSource::Override, 123}}));
    EXPECT_EQ(second->decisions, first->decisions);
    first->fail = true;
    EXPECT_THROW(composite.HandleBitRateChange(BitRateSource::Override, 7), std::runtime_error);
    EXPECT_EQ(second->decisions.size(), 1u);
}

// The event calls under its own lock: a throwing link or handler must not escape into it.
TEST_F(BitRateControllerTest, FailuresOfStrategiesAndHandlersStayInTheController) {
    bool throwNow = true;
    const auto controller = Create([&throwNow]() -> std::shared_ptr<IBitRateStrategy> {
        return std::make_shared<ScriptedStrategy>(
            [&throwNow](const BitRateValue&, BitRateSource* source, uint64_t* bitRate) {
                if (throwNow) {
                    throw std::runtime_error("strategy failed");
                }
                *source = BitRateSource::Override;
                *bitRate = 1000;
                return true;
            });
    });
    EXPECT_NO_THROW(event_->Trigger(Data()));
    EXPECT_TRUE(handler_->decisions.empty());
    EXPECT_EQ(controller->GetCurrentBitRate().BitsPerSecond, 500000u);

    throwNow = false;
    handler_->fail = true;
    EXPECT_NO_THROW(event_->Trigger(Data()));
    EXPECT_EQ(controller->GetCurrentBitRate().BitsPerSecond, 1000u);
    EXPECT_EQ(handler_->decisions.size(), 1u);
}

TEST_F(BitRateControllerTest, ARejectedFactoryOrAGoneControllerEndsTheRegistration) {
    EXPECT_THROW(Create(BitRateController::StrategyFactory()), std::bad_function_call);
    EXPECT_EQ(event_->LiveListenerCount(), 0u);

    auto controller = Create(Scripted({1000}));
    EXPECT_EQ(event_->LiveListenerCount(), 1u);
    controller.reset();
    event_->Trigger(Data());
    EXPECT_EQ(event_->LiveListenerCount(), 0u);
    EXPECT_TRUE(handler_->decisions.empty());
}

TEST(BitRateSourceTest, PrintsNamesAndUnknownValues) {
    std::ostringstream stream;
    stream << BitRateSource::ExcessiveRoundTripTime << " " << static_cast<BitRateSource>(4) << " "
           << BitRateValue{std::chrono::microseconds(12), 34} << " " << std::optional<BitRateValue>();
    EXPECT_EQ(stream.str(),
              "ExcessiveRoundTripTime [Unknown tavrin::protocol::bitrate::BitRateSource=4] "
              "BitRateValue[Timestamp=@12us, BitsPerSecond=34] N/A");
}

}  // namespace
}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
