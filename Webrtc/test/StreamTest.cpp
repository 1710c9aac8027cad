/*
 * Drives streams through googletest cases and checks what their listeners record. A core (Stream)
 * holds the description and state, and one origin and its subscriptions sit on top of it, so an
 * event published at one end travels through the shared core to handlers at the others. A typical
 * case builds the ends from services_, registers lambdas that write to local vectors or counters,
 * publishes or changes something, and compares the record straight away, which relies on delivery
 * finishing before the publishing call returns. Registration handles are locals declared after the
 * data their lambdas write to, so they are destroyed first.
 */
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Stream.h"
#include "StreamOrigin.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::rtcp::KeyFrameRequest;
using protocol::rtp::StreamIdentifier;

// Goes through operator<<, so the tests that use it pin the exact text a type writes to a log or
// stream.
template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Builds a listener that appends a copy of each event to the given vector. The lambda keeps the
// raw pointer, so the vector must outlive the registration.
template <typename T>
StreamListener<T> Into(std::vector<T>* events) {
    return [events](const T& event) {
        events->push_back(event);
        return true;
    };
}

// Googletest constructs a new fixture for each test, so services_ and the identifiers it hands out
// start afresh and no listener carries over from one test to the next.
class StreamTest : public ::testing::Test {
protected:
    // Constructs the core directly instead of through streamFactory, so a test can choose its
    // identifier and start from a description without media.
    std::shared_ptr<Stream> MakeCore(const std::shared_ptr<protocol::sdp::Sdp>& sdp, uint32_t id = 3) {
        return std::make_shared<Stream>(StreamIdentifier(id), sdp, services_.eventHandlerFactory,
                                        services_.disposableFactory);
    }

    StreamTestServices services_;
};

TEST_F(StreamTest, CoreStateFollowsTheDescriptionAndClosedIsFinal) {
    auto core = MakeCore(services_.NoMediaSdp());
    EXPECT_EQ(core->GetState(), StreamStateType::kGathering);
    std::vector<StreamStateType> states;
    std::vector<StreamStateType> seenFromListener;
    // Records the announced state and the state read back inside the callback side by side. The
    // two lists match at the end only if the core stores its new state before it tells its
    // listeners.
    auto registration = core->RegisterOnStateChangeHandler([&](const StreamStateType& state) {
        states.push_back(state);
        // The core's lock is free while state listeners run.
        seenFromListener.push_back(core->GetState());
        return true;
    });

    // The first description moves the core from gathering to complete; the repeat leaves it
    // complete, so one entry is expected, not two.
    core->SetSdp(services_.AudioSdp());
    core->SetSdp(services_.AudioSdp());
    EXPECT_EQ(states, std::vector<StreamStateType>{StreamStateType::kComplete});
    // Complete is not final: a description built with 0 takes the core back to gathering.
    core->SetSdp(services_.AudioSdp(0));
    EXPECT_EQ(core->GetState(), StreamStateType::kGathering);

    const auto twoSections = services_.TwoSectionSdp();
    try {
        core->SetSdp(twoSections);
        // Reached only if SetSdp did not throw. The try block is used in place of EXPECT_THROW so
        // that the message can be checked too.
        ADD_FAILURE() << "two media sections were accepted";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), ::testing::HasSubstr("We expect a stream to have one media"));
    }
    // The rejected description is stored although the call threw, while the state stays as it was.
    // A caller that catches the exception must not assume the old description is still there.
    EXPECT_EQ(core->GetSdp(), twoSections);
    EXPECT_EQ(core->GetState(), StreamStateType::kGathering);

    // The second Close announces nothing, so kClosed appears once in the list below. A description
    // set afterwards is still stored but can no longer move the state.
    core->Close();
    core->Close();
    const auto valid = services_.AudioSdp();
    core->SetSdp(valid);
    EXPECT_EQ(core->GetSdp(), valid);
    EXPECT_EQ(core->GetState(), StreamStateType::kClosed);
    EXPECT_EQ(states, (std::vector<StreamStateType>{StreamStateType::kComplete, StreamStateType::kGathering,
                                                    StreamStateType::kClosed}));
    EXPECT_EQ(seenFromListener, states);
}

TEST_F(StreamTest, CreatingAStreamFromTwoMediaSectionsFails) {
    EXPECT_THROW(services_.streamFactory->CreateStreamOrigin(services_.TwoSectionSdp()), system::TavrinException);
    // The core itself accepts a description without media, as the test above shows; here it is the
    // creation of a subscription from it that throws.
    EXPECT_THROW(
        MakeCore(services_.NoMediaSdp())->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none),
        system::TavrinException);
}

TEST_F(StreamTest, CloseDisposesTheCoreFirstThenTheOriginAndTakesNewDisposablesAgain) {
    auto core = MakeCore(services_.AudioSdp());
    // The origin is given 99 while its core carries the default 3, so the identifier check below
    // can tell which of the two is reported.
    StreamOrigin origin(services_.subscriptionFactory, services_.disposableFactory, StreamIdentifier(99), core);
    std::vector<std::string> disposed;
    // Each disposable appends its name when it is disposed, so the vector records the order as
    // well as the fact. The name is kept as a pointer, which is fine for the string literals
    // passed here.
    auto disposable = [&](const char* name) {
        return services_.disposableFactory->CreateAnyDisposable([&disposed, name] { disposed.push_back(name); });
    };
    origin.AddDisposable(disposable("origin"));
    core->AddDisposable(disposable("core"));
    // The origin's disposable was added first, yet the core's comes out first, so the order
    // follows the layers and not the calls to AddDisposable. The second Close must not dispose
    // either again.
    origin.Close();
    origin.Close();
    EXPECT_EQ(disposed, (std::vector<std::string>{"core", "origin"}));
    EXPECT_EQ(origin.GetStreamId(), StreamIdentifier(3)) << "the origin reports its core's identifier";

    // An origin that is already closed still accepts a disposable, which must have been disposed
    // by the time the next Close returns.
    origin.AddDisposable(disposable("late"));
    origin.Close();
    EXPECT_EQ(disposed.back(), "late");
}

TEST_F(StreamTest, OriginSubscriptionAndCorePrintTheirIdentifiersAndState) {
    auto origin = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin);
    // The identifiers rest on the creation order in a fresh fixture: the origin takes 1 and the
    // subscription created next takes 2, while still reporting stream 1.
    EXPECT_EQ(Printed(*origin), "StreamOrigin[StreamId=1, StreamState=kComplete, StreamMuteState=unmuted]");
    EXPECT_EQ(Printed(*subscription), "StreamSubscription[SubscriptionId=2, StreamId=1, Stream=Stream[Id=1]]");
    // Values outside the enumerators must print as a marked number rather than fail or print
    // nothing, here 7, 2 and 9.
    EXPECT_EQ(Printed(static_cast<StreamStateType>(7)), "[Unknown tavrin::webrtc::StreamStateType=7]");
    EXPECT_EQ(Printed(static_cast<StreamMuteState>(2)), "[Unknown tavrin::webrtc::StreamMuteState=2]");
    EXPECT_EQ(Printed(static_cast<StreamDataState>(9)), "[Unknown tavrin::webrtc::StreamDataState=9]");
    EXPECT_EQ(Printed(StreamDataState::kData), "data");
}

// Which ends of one stream hear an event published on one of them.
struct RoutingCase {
    // Selects the branch in Run both for registering and for publishing, so the text must match
    // one of the names there exactly.
    const char* event;
    const char* publisher;  // "origin" or "a"
    // Expected result at each end: true means heard exactly once, false means not at all.
    bool origin;
    bool a;
    bool b;
};

// Holds one origin with two subscriptions, so a case can tell the publishing subscription apart
// from its sibling.
class StreamRoutingTest : public StreamTest {
protected:
    void SetUp() override {
        origin_ = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
        a_ = services_.streamFactory->CreateStreamSubscription(origin_);
        b_ = services_.streamFactory->CreateStreamSubscription(origin_);
    }

    // Registers a counter on each end for the event and publishes it once from the publisher.
    void Run(const RoutingCase& c) {
        // Indexed by end: 0 is the origin, 1 is subscription a, 2 is subscription b.
        int heard[3] = {0, 0, 0};
        // Declared after heard, so the handles are destroyed before the counters they refer to.
        // They also end with each Run, which matters because the table reuses the same three
        // streams for all its cases.
        std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
        // The inner lambda takes its argument as const auto&, so one counter fits handlers of
        // every event type used below.
        auto count = [&heard](int end) {
            return [&heard, end](const auto&) {
                ++heard[end];
                return true;
            };
        };
        IStream* ends[3] = {origin_.get(), a_.get(), b_.get()};
        const std::string event = c.event;
        for (int end = 0; end < 3; ++end) {
            IStream& stream = *ends[end];
            // Expected to be null for the origin. Branches for events that only a subscription can
            // observe test it and skip that end.
            auto* subscription = dynamic_cast<IStreamSubscription*>(ends[end]);
            if (event == "receiver report") {
                registrations.push_back(end == 0 ? origin_->RegisterReceiverReportHandler(count(end))
                                                 : subscription->RegisterReceiverReportHandler(count(end)));
            } else if (event == "key frame") {
                registrations.push_back(stream.RegisterKeyFrameRequestObserver(count(end)));
            } else if (event == "resend") {
                // An end that is skipped keeps a count of 0, so false for the origin here means it
                // has no such observer. The 0 expected at b is a real routing check, since b is
                // registered and must not hear a's request.
                if (subscription != nullptr) {
                    registrations.push_back(subscription->RegisterResendPacketRequestObserver(count(end)));
                }
            } else if (event == "tmmbr") {
                registrations.push_back(stream.RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(count(end)));
            } else if (event == "tmmbn") {
                registrations.push_back(
                    stream.RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(count(end)));
            } else if (event == "rtp") {
                if (subscription != nullptr) {
                    registrations.push_back(subscription->RegisterRtpMessageHandler(count(end), "test"));
                }
            } else if (event == "nack") {
                // The reverse case: only the origin registers, so both subscriptions stay at 0.
                if (end == 0) {
                    registrations.push_back(origin_->RegisterNackObserver(count(end)));
                }
            } else if (event == "bye") {
                if (subscription != nullptr) {
                    registrations.push_back(subscription->RegisterByeHandler(count(end)));
                }
            } else if (event == "sender report") {
                registrations.push_back(stream.RegisterSenderReportHandler(count(end)));
            } else if (event == "new frame") {
                registrations.push_back(stream.RegisterNewFrameObserver(count(end)));
            } else if (event == "data state") {
                registrations.push_back(stream.RegisterStreamDataStateChangeObserver(count(end)));
            } else if (event == "override") {
                registrations.push_back(stream.RegisterBitRateOverrideObserver(count(end)));
            } else {
                // FAIL returns from Run alone, before anything is published; the loop over the
                // table goes on with the next case.
                FAIL() << "unknown event " << event;
            }
        }
        const bool fromOrigin = std::string(c.publisher) == "origin";
        // Used by the events that either end can publish: tmmbr, tmmbn, data state and override.
        // The other branches publish from a fixed end, and for them the table's publisher only
        // appears in the failure text.
        IStream& publisher = fromOrigin ? static_cast<IStream&>(*origin_) : static_cast<IStream&>(*a_);
        if (event == "receiver report") {
            a_->PublishReceiverReport(protocol::rtcp::ReceiverReport{});
        } else if (event == "key frame") {
            a_->PublishKeyFrameRequest(KeyFrameRequest{boost::none, 1234});
        } else if (event == "resend") {
            a_->PublishResendPacketRequest(protocol::rtp::ResendPacketRequest{1, 1234, 7});
        } else if (event == "tmmbr") {
            publisher.PublishTemporaryMaximumMediaStreamBitRate({2, 1, 1234, 300000, 40});
        } else if (event == "tmmbn") {
            publisher.PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({});
        } else if (event == "rtp") {
            origin_->PublishRtpMessage(pipeline::PayloadBuilder().BuildPayload());
        } else if (event == "nack") {
            origin_->PublishNack(protocol::rtp::Nack{1234, {5}});
        } else if (event == "bye") {
            // The counters never look at their argument, so a null message is enough to test the
            // routing; the same holds for the sender report.
            origin_->PublishBye(nullptr);
        } else if (event == "sender report") {
            origin_->PublishSenderReport(nullptr);
        } else if (event == "new frame") {
            origin_->PublishNewFrame({1234, 9});
        } else if (event == "data state") {
            publisher.PublishStreamDataStateChange(StreamDataState::kData);
        } else if (event == "override") {
            publisher.PublishBitRateOverride({uint64_t{500000}});
        }
        // Compares exact counts, so an event delivered twice to one end fails just as a lost one
        // does.
        EXPECT_EQ(heard[0], c.origin ? 1 : 0) << c.event << " from " << c.publisher << " at the origin";
        EXPECT_EQ(heard[1], c.a ? 1 : 0) << c.event << " from " << c.publisher << " at subscription a";
        EXPECT_EQ(heard[2], c.b ? 1 : 0) << c.event << " from " << c.publisher << " at subscription b";
    }

    std::shared_ptr<IStreamOrigin> origin_;
    std::shared_ptr<IStreamSubscription> a_;
    std::shared_ptr<IStreamSubscription> b_;
};

TEST_F(StreamRoutingTest, EveryEventReachesTheEndsItIsMeantFor) {
    // For example, the resend row is published by a and expects 0, 1, 0: the request comes back to
    // a's own observer and does not reach b.
    const RoutingCase cases[] = {
        {"receiver report", "a", true, true, true},    {"key frame", "a", true, true, true},
        {"resend", "a", false, true, false},           {"tmmbr", "a", true, true, true},
        {"tmmbr", "origin", true, true, true},         {"tmmbn", "a", true, true, true},
        {"tmmbn", "origin", true, true, true},         {"rtp", "origin", false, true, true},
        {"nack", "origin", true, false, false},        {"bye", "origin", false, true, true},
        {"sender report", "origin", true, true, true}, {"new frame", "origin", true, true, true},
        {"data state", "a", true, true, true},         {"override", "origin", true, true, true},
    };
    for (const auto& c : cases) {
        Run(c);
    }
}

// A handed-over payload reaches a lone subscriber still handed over, so that it may change it where it
// lies; subscribers that share it each see it as published, not rewritable.
TEST_F(StreamTest, AHandedOverPayloadStaysHandedOverOnlyForALoneSubscriber) {
    const auto core = MakeCore(services_.NoMediaSdp());
    std::vector<bool> rewritable;
    // Asks during the delivery itself, because whether the payload may be rewritten depends on how
    // many listeners are registered at that moment.
    const auto listener = [&rewritable](const std::shared_ptr<pipeline::Payload>& payload) {
        rewritable.push_back(pipeline::PayloadRewriter::CanRewrite(payload));
        return true;
    };
    const auto publish = [&core](bool handOver) {
        // Each call builds a new payload, so the mark set by HandOver cannot leak from one publish
        // to the next. This local still refers to the payload while the listener runs, and a lone
        // listener may rewrite it even so.
        const auto payload = pipeline::PayloadBuilder().BuildPayload();
        if (handOver) {
            pipeline::PayloadRewriter::HandOver(payload);
        }
        core->PublishRtpMessage(payload);
    };
    // With no listener registered, publishing is harmless and records nothing.
    publish(true);
    EXPECT_TRUE(rewritable.empty());

    auto first = core->RegisterRtpMessageHandler(listener, "first");
    publish(true);
    publish(false);
    // The entries follow the two publishes: handed over gives true, not handed over gives false.
    EXPECT_EQ(rewritable, (std::vector<bool>{true, false}));

    rewritable.clear();
    auto second = core->RegisterRtpMessageHandler(listener, "second");
    publish(true);
    // One publish gives two entries, and both are false: not even the last listener in line may
    // rewrite a shared payload.
    EXPECT_EQ(rewritable, (std::vector<bool>{false, false}));

    rewritable.clear();
    // Once the first listener is gone the second is alone, and the next handed-over payload is
    // rewritable again.
    first->Dispose();
    publish(true);
    EXPECT_EQ(rewritable, (std::vector<bool>{true}));
}

TEST_F(StreamTest, ListenerDisposedDuringADeliveryIsNotCalledByIt) {
    auto origin = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin);
    int secondCalls = 0;
    // Declared before the first listener, whose lambda refers to it, and filled in only
    // afterwards. Nothing may be published in between, as the lambda would dereference a null
    // pointer.
    std::unique_ptr<disposable::IDisposable> second;
    auto first = origin->RegisterKeyFrameRequestObserver([&](const KeyFrameRequest&) {
        // Relies on listeners being called in the order of registration; otherwise the second
        // would count once before it is disposed. The second publish runs this again, so a
        // repeated Dispose must do no harm.
        second->Dispose();
        return true;
    });
    second = origin->RegisterKeyFrameRequestObserver([&](const KeyFrameRequest&) {
        ++secondCalls;
        return true;
    });
    subscription->PublishKeyFrameRequest({boost::none, 1});
    subscription->PublishKeyFrameRequest({boost::none, 1});
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(StreamTest, SubscriptionFollowsTheCoreUntilClosedAndClosingOneClosesTheStream) {
    auto origin = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto a = services_.streamFactory->CreateStreamSubscription(origin);
    auto b = services_.streamFactory->CreateStreamSubscription(origin);
    // The core is already complete at this point, but a subscription keeps a state of its own and
    // does not copy the core's when it is created.
    EXPECT_EQ(a->GetState(), StreamStateType::kGathering) << "a new subscription starts gathering";
    EXPECT_EQ(a->GetMuteState(), StreamMuteState::kUnmuted);

    std::vector<StreamStateType> originStates, aStates, bStates;
    auto r0 = origin->RegisterOnStateChangeHandler(Into(&originStates));
    auto r1 = a->RegisterOnStateChangeHandler(Into(&aStates));
    auto r2 = b->RegisterOnStateChangeHandler(Into(&bStates));
    // The core goes from complete to gathering, which the origin announces and the subscriptions,
    // still gathering, do not. The next description makes the core complete, and that is the first
    // change they report.
    origin->SetSdp(services_.AudioSdp(0));
    origin->SetSdp(services_.AudioSdp(77));
    EXPECT_EQ(bStates, std::vector<StreamStateType>{StreamStateType::kComplete})
        << "the first relayed change equals the subscription's own state and is not announced";

    // Closing a closes the core, and through it the origin and b. The repeated Close and the later
    // description must add nothing, which the full lists below confirm.
    a->Close();
    a->Close();
    origin->SetSdp(services_.AudioSdp(0));
    EXPECT_EQ(origin->GetState(), StreamStateType::kClosed);
    EXPECT_EQ(b->GetState(), StreamStateType::kClosed);
    EXPECT_EQ(originStates, (std::vector<StreamStateType>{StreamStateType::kGathering, StreamStateType::kComplete,
                                                          StreamStateType::kClosed}));
    EXPECT_EQ(aStates, (std::vector<StreamStateType>{StreamStateType::kComplete, StreamStateType::kClosed}));
    EXPECT_EQ(bStates, (std::vector<StreamStateType>{StreamStateType::kComplete, StreamStateType::kClosed}));
}

TEST_F(StreamTest, MuteStatesCombineTheOriginsFlagWithEachSubscriptionsOwn) {
    auto origin = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto a = services_.streamFactory->CreateStreamSubscription(origin);
    auto b = services_.streamFactory->CreateStreamSubscription(origin);
    std::vector<StreamMuteState> originHeard, aHeard, bHeard;
    auto r0 = origin->RegisterStreamMuteStateObserver(Into(&originHeard));
    auto r1 = a->RegisterStreamMuteStateObserver(Into(&aHeard));
    auto r2 = b->RegisterStreamMuteStateObserver(Into(&bHeard));
    // A subscription's effective state is muted if either its own flag or the origin's is set; the
    // steps below walk through the combinations.
    const auto muted = StreamMuteState::kMuted;
    const auto unmuted = StreamMuteState::kUnmuted;

    a->SetMuteState(unmuted);
    EXPECT_TRUE(aHeard.empty()) << "the current flag announces nothing";
    a->SetMuteState(muted);
    EXPECT_EQ(aHeard, std::vector<StreamMuteState>{muted});
    EXPECT_TRUE(originHeard.empty() && bHeard.empty()) << "a subscription's flag is its own";
    EXPECT_EQ(origin->GetMuteState(), unmuted);

    origin->SetMuteState(muted);
    origin->SetMuteState(muted);
    EXPECT_EQ(originHeard, std::vector<StreamMuteState>{muted});
    // The second entry comes from the origin's change, although a was already muted by its own
    // flag. Listeners must therefore expect the same state twice in a row.
    EXPECT_EQ(aHeard, (std::vector<StreamMuteState>{muted, muted}));
    EXPECT_EQ(bHeard, std::vector<StreamMuteState>{muted});

    // Clears only a's own flag. The origin's flag is still set, so the effective state remains
    // muted until the origin clears it too.
    a->SetMuteState(unmuted);
    EXPECT_EQ(aHeard.back(), muted) << "the origin still mutes it";
    EXPECT_EQ(a->GetMuteState(), muted);
    origin->SetMuteState(unmuted);
    EXPECT_EQ(a->GetMuteState(), unmuted);
    EXPECT_EQ(bHeard.back(), unmuted);
}

TEST_F(StreamTest, SubscriptionsKeepTheirDescriptionAndPassASnippetOn) {
    auto origin = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp(1));
    auto plain = services_.streamFactory->CreateStreamSubscription(origin);
    const auto snippet = services_.AudioSdp(5);
    // A description passed in here replaces the origin's for this subscription.
    auto withSnippet = origin->CreateStreamSubscription(boost::none, boost::uuids::uuid{}, boost::none, snippet);
    // Created from a subscription and without a description of its own, so it takes over the
    // snippet and not the core's description.
    auto fromSnippet = withSnippet->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    // Taken before the origin's description is replaced, as plain must go on returning this one
    // afterwards.
    const auto original = origin->GetSdp();
    origin->SetSdp(services_.AudioSdp(2));
    EXPECT_EQ(plain->GetSdp(), original);
    EXPECT_EQ(withSnippet->GetSdp(), snippet);
    EXPECT_EQ(fromSnippet->GetSdp(), snippet);
    EXPECT_EQ(fromSnippet->GetStreamId(), origin->GetStreamId());
}

TEST_F(StreamTest, NeitherEndKeepsTheOtherAlive) {
    auto origin = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin);
    std::vector<KeyFrameRequest> heard;
    auto registration = subscription->RegisterKeyFrameRequestObserver(Into(&heard));

    std::weak_ptr<IStreamOrigin> weakOrigin = origin;
    // The subscription is still alive here, so the weak pointer expires only if the subscription
    // holds no owning reference to the origin.
    origin.reset();
    EXPECT_TRUE(weakOrigin.expired());
    subscription->PublishKeyFrameRequest({boost::none, 8});
    EXPECT_EQ(heard.size(), 1U) << "the subscription keeps the core";
    EXPECT_EQ(subscription->GetState(), StreamStateType::kGathering) << "destroying the origin does not close";

    std::weak_ptr<IStreamSubscription> weakSubscription = subscription;
    // The registration handle is still held, so this also shows that a handle does not keep its
    // subscription alive. The handle is destroyed later, when the subscription is already gone.
    subscription.reset();
    EXPECT_TRUE(weakSubscription.expired());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
