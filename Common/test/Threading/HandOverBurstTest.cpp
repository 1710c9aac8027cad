/*
 * Checks bursts, during which receivers put off their hand-over and are told once at the end.
 * Inside a Scope, Defer registers a receiver and returns true; when the outermost Scope ends, or
 * Flush is called, each registered receiver that still exists gets OnHandOverBurstEnd, in order of
 * registration. A false result means the caller must act at once. The recorders write to one
 * shared log, so the tests can compare both who was told and in which order.
 */
#include "Common/Threading/HandOverBurst.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace threading {
namespace {

// Records each end of burst it is told of, in a log shared by several receivers.
class HandOverBurstRecorder : public HandOverBurst::IReceiver,
                              public std::enable_shared_from_this<HandOverBurstRecorder> {
public:
    HandOverBurstRecorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

    // The flag is cleared before Defer is called, so a further notification could not repeat the
    // hand-over endlessly. The suffix in the log records which answer Defer gave.
    void OnHandOverBurstEnd() override {
        log_->push_back(name_);
        if (handOverAgainWhenTold_) {
            handOverAgainWhenTold_ = false;
            log_->push_back(name_ + (HandOverBurst::Defer(*this) ? " deferred again" : " at once"));
        }
    }
    // weak_from_this yields a usable pointer only if a shared_ptr owns the object, so recorders
    // have to be created through Make.
    std::weak_ptr<HandOverBurst::IReceiver> GetWeakHandOverReceiver() override { return weak_from_this(); }

    bool handOverAgainWhenTold_ = false;

private:
    const std::string name_;
    std::vector<std::string>* const log_;
};

class HandOverBurstTest : public ::testing::Test {
protected:
    std::shared_ptr<HandOverBurstRecorder> Make(const std::string& name) {
        return std::make_shared<HandOverBurstRecorder>(name, &log_);
    }

    std::vector<std::string> log_;
};

TEST_F(HandOverBurstTest, OutsideABurstNothingIsDeferred) {
    const auto receiver = Make("a");
    EXPECT_FALSE(HandOverBurst::Defer(*receiver));
    // Without a burst there is nobody to tell, and the call does nothing.
    HandOverBurst::Flush();
    EXPECT_TRUE(log_.empty());
}

TEST_F(HandOverBurstTest, EachReceiverIsToldOnceWhenTheOutermostScopeEnds) {
    const auto a = Make("a");
    const auto b = Make("b");
    {
        const HandOverBurst::Scope outer;
        EXPECT_TRUE(HandOverBurst::Defer(*a));
        {
            const HandOverBurst::Scope inner;
            EXPECT_TRUE(HandOverBurst::Defer(*b));
            // `a` is already registered by the outer scope. Registering again still returns true
            // but adds no second entry and does not change its place, so the log reads a, b.
            EXPECT_TRUE(HandOverBurst::Defer(*a));
        }
        EXPECT_TRUE(log_.empty()) << "an inner scope does not end the burst";
        EXPECT_TRUE(HandOverBurst::Defer(*b));
    }
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
    // The burst is over: a new one starts empty.
    log_.clear();
    { const HandOverBurst::Scope next; }
    EXPECT_TRUE(log_.empty());
}

TEST_F(HandOverBurstTest, FlushTellsTheReceiversSoFarAndTheBurstGoesOn) {
    const auto a = Make("a");
    const auto b = Make("b");
    {
        const HandOverBurst::Scope burst;
        EXPECT_TRUE(HandOverBurst::Defer(*a));
        HandOverBurst::Flush();
        EXPECT_EQ(log_, std::vector<std::string>{"a"});
        EXPECT_TRUE(HandOverBurst::Defer(*b));
        EXPECT_TRUE(HandOverBurst::Defer(*a)) << "registered afresh after the flush";
    }
    // The first "a" comes from the flush; the end of the burst then adds "b" and "a", in the order
    // in which they registered afterwards.
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(HandOverBurstTest, AReceiverGoneBeforeTheEndIsNotTold) {
    auto gone = Make("gone");
    const auto kept = Make("kept");
    {
        const HandOverBurst::Scope burst;
        EXPECT_TRUE(HandOverBurst::Defer(*gone));
        EXPECT_TRUE(HandOverBurst::Defer(*kept));
        // The burst does not keep its receivers alive: this drops the last reference, and only
        // "kept" is told.
        gone.reset();
    }
    EXPECT_EQ(log_, std::vector<std::string>{"kept"});
}

TEST_F(HandOverBurstTest, ReceiversBeyondTheLimitActAtOnce) {
    std::vector<std::shared_ptr<HandOverBurstRecorder>> receivers;
    // The `<=` creates one receiver more than the limit, to be the one that is turned away.
    for (size_t index = 0; index <= HandOverBurst::kMaxReceivers; ++index) {
        receivers.push_back(Make(std::to_string(index)));
    }
    {
        const HandOverBurst::Scope burst;
        for (size_t index = 0; index < HandOverBurst::kMaxReceivers; ++index) {
            EXPECT_TRUE(HandOverBurst::Defer(*receivers[index]));
        }
        EXPECT_FALSE(HandOverBurst::Defer(*receivers.back()));
        EXPECT_TRUE(HandOverBurst::Defer(*receivers.front())) << "one already registered still defers";
    }
    // The receiver that was turned away is not told at the end, so the log holds exactly the
    // limit.
    EXPECT_EQ(log_.size(), HandOverBurst::kMaxReceivers);
}

TEST_F(HandOverBurstTest, WhatAReceiverHandsOverWhileToldAtTheEndIsNotLeftDeferred) {
    const auto a = Make("a");
    a->handOverAgainWhenTold_ = true;
    {
        const HandOverBurst::Scope burst;
        EXPECT_TRUE(HandOverBurst::Defer(*a));
    }
    // When told, `a` tries to defer again, gets false because the burst is ending, and logs "a at
    // once".
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "a at once"}));
    { const HandOverBurst::Scope next; }
    EXPECT_EQ(log_.size(), 2U) << "nothing was left over for a later burst";
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
