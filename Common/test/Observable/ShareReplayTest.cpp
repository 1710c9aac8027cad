/*
 * Checks an observable that shares one source subscription among its subscribers and replays the
 * latest state to those who join later. The first subscriber opens the connection and the last one
 * to leave closes it, which also forgets the remembered value. Two recorders show what an early
 * and a late subscriber receive, while the source's counts show when it is subscribed.
 */
#include "ObservableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace observable {
namespace test {
namespace {

class ShareReplayTest : public testing::Test {
protected:
    Services services_;
    CountingSource source_{services_};
    // Built from source_, so it has to be declared after it.
    std::shared_ptr<IntObservable> shared_ = source_.Observable()->ShareReplayLatestWhileConnected();
    Recorder a_;
    Recorder b_;
};

TEST_F(ShareReplayTest, SubscribesTheSourceOncePerConnection) {
    Disposable a = shared_->Subscribe(a_.Subscriber());
    Disposable b = shared_->Subscribe(b_.Subscriber());
    EXPECT_EQ(source_.Total(), 1);
    EXPECT_EQ(source_.Live(), 1);
    a.reset();
    EXPECT_EQ(source_.Live(), 1);
    b.reset();
    EXPECT_EQ(source_.Live(), 0);
    Disposable c = shared_->Subscribe(a_.Subscriber());
    EXPECT_EQ(source_.Total(), 2) << "a new connection subscribes again";
}

TEST_F(ShareReplayTest, LateSubscriberStartsFromTheLatestValue) {
    Disposable a = shared_->Subscribe(a_.Subscriber());
    source_.Subject()->OnNext(1);
    source_.Subject()->OnNext(2);
    // Joins after 1 and 2: it receives only the 2 at once, then shares the live 3 with the first
    // subscriber.
    Disposable b = shared_->Subscribe(b_.Subscriber());
    EXPECT_EQ(b_.Text(), "2");
    source_.Subject()->OnNext(3);
    EXPECT_EQ(a_.Text(), "1 2 3");
    EXPECT_EQ(b_.Text(), "2 3");
}

TEST_F(ShareReplayTest, NewConnectionRemembersNothing) {
    Disposable a = shared_->Subscribe(a_.Subscriber());
    source_.Subject()->OnNext(5);
    // The only subscriber leaves, which ends the connection, so the 5 must not reach the next one.
    a.reset();
    Disposable b = shared_->Subscribe(b_.Subscriber());
    EXPECT_EQ(b_.Text(), "");
    source_.Subject()->OnNext(6);
    EXPECT_EQ(b_.Text(), "6");
}

TEST_F(ShareReplayTest, TerminalEventIsReplayedWithoutResubscribing) {
    Disposable a = shared_->Subscribe(a_.Subscriber());
    source_.Subject()->OnNext(1);
    source_.Subject()->OnCompleted();
    Disposable b = shared_->Subscribe(b_.Subscriber());
    EXPECT_EQ(a_.Text(), "1 |");
    // After a completion only the completion is replayed, not the 1 before it, and the source is
    // not subscribed again.
    EXPECT_EQ(b_.Text(), "|");
    EXPECT_EQ(source_.Total(), 1);
}

// The behavior subject emits 7 while it is being subscribed, before the shared Subscribe has
// returned. The first subscriber must already be registered by then, or it would miss the value.
TEST_F(ShareReplayTest, ValueEmittedDuringTheSourcesSubscribeReachesTheFirstSubscriber) {
    auto behavior = services_.factory->CreateBehaviorSubject<int, std::string>(7);
    auto shared = behavior->ShareReplayLatestWhileConnected();
    Disposable a = shared->Subscribe(a_.Subscriber());
    EXPECT_EQ(a_.Text(), "7");
}

TEST_F(ShareReplayTest, DisposeStopsOneSubscriberAtOnce) {
    Disposable a = shared_->Subscribe(a_.Subscriber());
    Disposable b = shared_->Subscribe(b_.Subscriber());
    source_.Subject()->OnNext(1);
    b->Dispose();
    source_.Subject()->OnNext(2);
    EXPECT_EQ(a_.Text(), "1 2");
    EXPECT_EQ(b_.Text(), "1");
}

TEST_F(ShareReplayTest, DestroyingTheObservableEndsTheSourceSubscription) {
    Disposable a = shared_->Subscribe(a_.Subscriber());
    // A subscriber's handle does not keep the connection alive. The handle is still held here and
    // is released only afterwards, which must work without the observable.
    shared_.reset();
    EXPECT_EQ(source_.Live(), 0);
    source_.Subject()->OnNext(1);
    EXPECT_EQ(a_.Text(), "");
    a.reset();
}

}  // namespace
}  // namespace test
}  // namespace observable
}  // namespace tavrin
