/*
 * Checks how the facade wrappers turn a callback made by a core object into a call of the
 * application's function: once per core call, on the thread the core used, with the status
 * translated and core objects wrapped. Mock core objects save the callback that a wrapper hands
 * them, and the tests then fire it by hand, from a separate thread where the thread matters. One
 * table covers methods with differing callback shapes, another the publish-to-channel overloads,
 * and loops run the same checks over their entries. A call has to be started before it is fired,
 * since the saved callback is empty until then.
 */
#include "Sdk/Facade/TavrinChannelExpressWrapper.h"
#include "Sdk/Facade/TavrinChatMessageWrapper.h"
#include "Sdk/Facade/TavrinExpressPublisherWrapper.h"
#include "Sdk/Facade/TavrinKovraExpressWrapper.h"
#include "Sdk/Facade/TavrinKovraWrapper.h"
#include "Sdk/Facade/TavrinMediaStreamWrapper.h"
#include "Sdk/Facade/TavrinMemberWrapper.h"
#include "Sdk/Facade/TavrinPublisherWrapper.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"
#include "Sdk/Facade/TavrinRoomChatServiceWrapper.h"
#include "Sdk/Facade/TavrinRoomServiceWrapper.h"
#include "Sdk/Facade/TavrinRoomWrapper.h"

#include "Common/Logging/LogLevel.h"
#include "Facade/TavrinPublishToChannelOptionsWrapper.h"
#include "FacadeCoreMocks.h"
#include "SdkTest/MockKovra.h"
#include "SdkTest/MockMediaStream.h"
#include "SdkTest/MockPublisher.h"
#include "SdkTest/MockRenderer.h"
#include "SdkTest/RecordedLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using ::testing::_;
using ::testing::An;
using ::testing::Eq;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SaveArg;

// What reached the application: one entry per call of its function.
struct FacadeDelivered {
    // The vectors grow together in Record, so one index describes the same call in each of them.
    // There is no lock: the tests read them after joining the thread that fired, or fire on their
    // own thread.
    std::vector<std::thread::id> threads;
    std::vector<std::shared_ptr<void>> objects;
    std::vector<int64_t> statuses;

    // Runs inside the application's function, so get_id() names the thread on which the wrapper
    // made the call. The object is held as shared_ptr<void> so that one recorder serves unrelated
    // wrapper types. Holding it also keeps a later wrapper from reusing the address of an earlier
    // one, which the comparison of two deliveries relies on.
    void Record(int64_t status, std::shared_ptr<void> object) {
        threads.push_back(std::this_thread::get_id());
        statuses.push_back(status);
        objects.push_back(std::move(object));
    }
};

// One wrapper method over a mock core object: `start` makes the call and keeps the core's callback;
// `fire` calls that callback as the core would, with the given status and a present or empty object,
// and returns the core object it handed over (null for an empty one).
struct FacadeDeliveryCase {
    const char* name;
    // The recorder is captured by reference in the function given to the wrapper, so it has to
    // outlive each later `fire` of the same case.
    std::function<void(FacadeDelivered& delivered)> start;
    std::function<std::shared_ptr<void>(common::RequestStatus status, bool present)> fire;
    // Whether the application's object is a wrapper over the core object handed over (else a value).
    std::function<std::shared_ptr<void>(const std::shared_ptr<void>& delivered)> coreOf;
};

// Stays quiet about methods that have no expectation, but a method with an EXPECT_CALL still fails
// on arguments that do not match. Returning the plain mock type lets `present ?
// FacadeNiceMock<...>() : nullptr` settle on one shared_ptr type.
template <typename Mock>
std::shared_ptr<Mock> FacadeNiceMock() {
    return std::make_shared<NiceMock<Mock>>();
}

// Each block builds its own core mock, wrapper and callback slot, and the case's lambdas keep them
// alive after this function returns: `start` holds the wrapper, `fire` the slot. SaveArg stores
// just a raw pointer to the slot, so the slot must live in a shared_ptr captured by `fire`; a
// plain local would be gone by the time the callback is saved.
std::vector<FacadeDeliveryCase> FacadeDeliveryCases() {
    std::vector<FacadeDeliveryCase> cases;
    {
        auto core = FacadeNiceMock<sdk::test::MockKovra>();
        auto wrapper = std::make_shared<TavrinKovraWrapper>(core);
        auto kept = std::make_shared<tavrin::kovra::Kovra::SubscribeCallback>();
        // The callback is the second argument of Subscribe, hence index 1. WillRepeatedly alone
        // also accepts zero calls, so a wrapper that did not forward the call would leave the slot
        // empty without failing at this expectation.
        EXPECT_CALL(*core, Subscribe("token", _, _)).WillRepeatedly(SaveArg<1>(kept.get()));
        cases.push_back({"SessionSubscribe",
                         [wrapper](FacadeDelivered& delivered) {
                             wrapper->subscribe(
                                 std::string("token"),
                                 [&delivered](const TavrinKovraWrapper::Self& session, TavrinRequestStatus status,
                                              const std::shared_ptr<TavrinMediaStreamWrapper>& stream) {
                                     // The session is checked for presence alone; the recorder
                                     // takes the stream, whose wrapping the tests compare.
                                     EXPECT_NE(session, nullptr);
                                     delivered.Record(static_cast<int64_t>(status), stream);
                                 });
                         },
                         [core, kept](common::RequestStatus status, bool present) -> std::shared_ptr<void> {
                             // A new mock for each fire, so the object returned here belongs to
                             // this one delivery and can be matched with the wrapper that came out
                             // of it.
                             auto stream = present ? FacadeNiceMock<sdk::test::MockMediaStream>() : nullptr;
                             (*kept)(core, status, stream);
                             return stream;
                         },
                         [](const std::shared_ptr<void>& object) -> std::shared_ptr<void> {
                             // The result of mediaStream() has to be dereferenced to reach the
                             // core pointer. The cast back from void is valid because the recorder
                             // was given a shared_ptr to this same wrapper type; it must name the
                             // exact type that was recorded.
                             return *std::static_pointer_cast<TavrinMediaStreamWrapper>(object)->mediaStream();
                         }});
    }
    {
        auto core = FacadeNiceMock<FacadeMockRoomService>();
        auto wrapper = std::make_shared<TavrinRoomServiceWrapper>(core);
        auto kept = std::make_shared<room::RoomService::JoinRoomCallback>();
        // The callback comes third here, hence index 2. The two arguments before it must match, or
        // the call fails and the slot is not filled.
        EXPECT_CALL(*core, JoinRoom("", "alias", _)).WillRepeatedly(SaveArg<2>(kept.get()));
        cases.push_back({"RoomServiceJoinRoom",
                         [wrapper](FacadeDelivered& delivered) {
                             wrapper->joinRoom(
                                 std::nullopt, std::string("alias"),
                                 [&delivered](const TavrinRoomServiceWrapper::Self& service, TavrinRequestStatus status,
                                              const std::shared_ptr<TavrinRoomWrapper>& room) {
                                     EXPECT_NE(service, nullptr);
                                     delivered.Record(static_cast<int64_t>(status), room);
                                 });
                         },
                         [core, kept](common::RequestStatus status, bool present) -> std::shared_ptr<void> {
                             auto room = present ? FacadeNiceMock<FacadeMockRoom>() : nullptr;
                             (*kept)(core, status, room);
                             return room;
                         },
                         [](const std::shared_ptr<void>& object) -> std::shared_ptr<void> {
                             return std::static_pointer_cast<TavrinRoomWrapper>(object)->wrappedRoom();
                         }});
    }
    {
        auto core = FacadeNiceMock<FacadeMockRoomChatService>();
        auto wrapper = std::make_shared<TavrinRoomChatServiceWrapper>(core);
        auto kept = std::make_shared<chat::RoomChatService::GetMessagesCallback>();
        // The wrapper is called with 7 and the core must see 7u; the callback is the fourth
        // argument, hence index 3.
        EXPECT_CALL(*core, GetMessages(7u, "after", "", _)).WillRepeatedly(SaveArg<3>(kept.get()));
        cases.push_back({"ChatGetMessages",
                         [wrapper](FacadeDelivered& delivered) {
                             wrapper->getMessages(
                                 7, std::string("after"), std::string(""),
                                 [&delivered](const std::shared_ptr<TavrinRoomChatServiceWrapper>& service,
                                              const std::vector<std::shared_ptr<TavrinChatMessageWrapper>>& messages,
                                              TavrinRequestStatus status) {
                                     EXPECT_NE(service, nullptr);
                                     EXPECT_LE(messages.size(), 1u);
                                     // A list is reduced to one object so that the common checks
                                     // apply to it: with present=false the core sends an empty
                                     // list, and null is recorded just as for an empty pointer.
                                     delivered.Record(static_cast<int64_t>(status),
                                                      messages.empty() ? nullptr : messages[0]);
                                 });
                         },
                         [core, kept](common::RequestStatus status, bool present) -> std::shared_ptr<void> {
                             std::vector<std::shared_ptr<chat::ChatMessage>> messages;
                             // Held as the interface type, so the address returned as void is that
                             // of the chat::ChatMessage part, the same pointer that goes into the
                             // list.
                             std::shared_ptr<chat::ChatMessage> message;
                             if (present) {
                                 message = std::make_shared<NiceMock<FacadeMockChatMessage>>();
                                 messages.push_back(message);
                             }
                             (*kept)(core, messages, status);
                             return message;
                         },
                         [](const std::shared_ptr<void>& object) -> std::shared_ptr<void> {
                             return std::static_pointer_cast<TavrinChatMessageWrapper>(object)->wrappedChatMessage();
                         }});
    }
    {
        auto core = FacadeNiceMock<FacadeMockMember>();
        auto wrapper = std::make_shared<TavrinMemberWrapper>(core);
        auto kept = std::make_shared<room::Member::CommitCallback>();
        EXPECT_CALL(*core, CommitChanges(_)).WillRepeatedly(SaveArg<0>(kept.get()));
        // This callback carries a text in place of a core object and has no self argument.
        // `present` is therefore ignored, null is recorded, and the null coreOf makes the first
        // test skip its object checks.
        cases.push_back({"MemberCommitChanges",
                         [wrapper](FacadeDelivered& delivered) {
                             wrapper->commitChanges([&delivered](TavrinRequestStatus status, const TavrinString& text) {
                                 EXPECT_EQ(text, std::string("message"));
                                 delivered.Record(static_cast<int64_t>(status), nullptr);
                             });
                         },
                         [kept](common::RequestStatus status, bool) -> std::shared_ptr<void> {
                             (*kept)(status, "message");
                             return nullptr;
                         },
                         nullptr});
    }
    return cases;
}

class FacadeDeliveryTest : public ::testing::Test {};

// Fires three times per case: twice with an object and kOk, once empty with kGone. The recorder
// must then hold three entries with the core thread's id, statuses 200, 200 and 410, and, where
// the method delivers objects, two different wrappers followed by null.
TEST_F(FacadeDeliveryTest, EachCoreCallReachesTheFunctionOnceOnTheCoresThreadWithNewWrappers) {
    for (const auto& delivery : FacadeDeliveryCases()) {
        SCOPED_TRACE(delivery.name);
        FacadeDelivered delivered;
        delivery.start(delivered);
        // A wrapper that called the function from within the starting call would already have left
        // an entry here.
        ASSERT_TRUE(delivered.threads.empty()) << "nothing answers before the core does";

        std::shared_ptr<void> handed;
        std::thread::id coreThread;
        // Firing from a thread other than the test's makes the two ids differ, so a delivery moved
        // to the test's thread, or to a third one, would show.
        std::thread core([&] {
            coreThread = std::this_thread::get_id();
            // Just the first core object is kept, to be matched with objects[0]; the second fire
            // hands over another one.
            handed = delivery.fire(common::RequestStatus::kOk, true);
            delivery.fire(common::RequestStatus::kOk, true);
            delivery.fire(common::RequestStatus::kGone, false);
        });
        // After join() the thread's writes to `delivered`, `handed` and `coreThread` can be read
        // without a lock. Deliveries must be complete by now: one still queued elsewhere would be
        // missing from the count below.
        core.join();

        ASSERT_EQ(delivered.threads.size(), 3u);
        EXPECT_EQ(delivered.threads, std::vector<std::thread::id>(3, coreThread));
        EXPECT_EQ(delivered.statuses, (std::vector<int64_t>{200, 200, 410}));
        if (delivery.coreOf) {
            ASSERT_NE(delivered.objects[0], nullptr);
            ASSERT_NE(delivered.objects[1], nullptr);
            EXPECT_NE(delivered.objects[0], delivered.objects[1]) << "a new wrapper per delivery";
            // Both sides are shared_ptr<void>, so plain addresses are compared. That works while
            // the core interface sits at the start of its mock; an interface base at an offset
            // would compare unequal even for the right object.
            EXPECT_EQ(delivery.coreOf(delivered.objects[0]), handed);
            EXPECT_EQ(delivered.objects[2], nullptr) << "an empty core pointer arrives as null";
        }
    }
}

// 201 is cast into the core's enum to get a status that the facade cannot translate. The failed
// conversion has to end inside the wrapper: no call of the function, no exception for the core,
// one error record, and a callback that still works afterwards.
TEST_F(FacadeDeliveryTest, AStatusWithoutPublicCounterpartSkipsThatDeliveryAndThrowsNothingIntoTheCore) {
    for (const auto& delivery : FacadeDeliveryCases()) {
        SCOPED_TRACE(delivery.name);
        FacadeDelivered delivered;
        delivery.start(delivered);
        sdk::test::RecordedLog log("ApiObjC");

        // Fired on the test's own thread, where EXPECT_NO_THROW can see an exception that leaves
        // the wrapper. The object is present, so the status alone accounts for the skip.
        EXPECT_NO_THROW(delivery.fire(static_cast<common::RequestStatus>(201), true));
        EXPECT_TRUE(delivered.threads.empty());
        const auto records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, logging::LogLevel::Error);
        EXPECT_THAT(records[0].message, ::testing::HasSubstr("skipping a delivery whose conversion failed"));

        // The next delivery goes through.
        delivery.fire(common::RequestStatus::kOk, true);
        // One entry and not two: the skipped delivery is lost for good, not postponed until the
        // next one.
        EXPECT_EQ(delivered.threads.size(), 1u);
    }
}

// A function registered this way stays set and serves repeated events until it is replaced or
// cleared, unlike the callbacks above that are passed along with a request.
TEST_F(FacadeDeliveryTest, RegisteredFunctionsReceiveANewWrapperOverTheSameCoreAndAnEmptyOneClearsThem) {
    auto publisher = std::make_shared<NiceMock<sdk::test::MockPublisher>>();
    tavrin::kovra::Publisher::PublisherEndedCallback ended;
    // Each call of the setter overwrites `ended`, so this variable mirrors what the core publisher
    // holds at the moment. The test uses it both to fire the event and to see the clearing.
    EXPECT_CALL(*publisher, SetPublisherEndedCallback(_)).WillRepeatedly(SaveArg<0>(&ended));
    const auto wrapper = std::make_shared<TavrinPublisherWrapper>(publisher);

    std::vector<std::shared_ptr<TavrinPublisherWrapper>> received;
    std::vector<TavrinString> descriptions;
    wrapper->setPublisherEndedCallback([&](const std::shared_ptr<TavrinPublisherWrapper>& endedPublisher,
                                           TavrinStreamEndedReason, const TavrinString& description) {
        received.push_back(endedPublisher);
        descriptions.push_back(description);
    });
    ASSERT_TRUE(ended);
    ended(publisher, tavrin::kovra::StreamEndedReason::Ended, "over");
    // The byte 0xFF never occurs in UTF-8, so this text cannot be converted. Unlike an unknown
    // status, that does not cost the delivery: the function is still called, with the description
    // absent.
    ended(publisher, tavrin::kovra::StreamEndedReason::Ended, std::string("\xff\xfe"));

    ASSERT_EQ(received.size(), 2u);
    // The function receives a wrapper other than the one it was registered on, so application code
    // cannot recognise a publisher by its wrapper's address. What stays the same is the core
    // publisher underneath.
    EXPECT_NE(received[0], wrapper);
    EXPECT_NE(received[0], received[1]);
    EXPECT_EQ(*received[0]->publisher(), publisher);
    EXPECT_EQ(descriptions[0], std::string("over"));
    EXPECT_EQ(descriptions[1], std::nullopt) << "a description that is not UTF-8 arrives absent";

    // `ended` held a callable until now. Finding it empty afterwards shows that null reaches the
    // core as an empty function, not as a callable wrapped around nothing.
    wrapper->setPublisherEndedCallback(nullptr);
    EXPECT_FALSE(ended);
}

// Core options of the SDK's own making, passed through untouched.
class FacadeDeliveryPublishToChannelOptions : public express::PublishToChannelOptions {};

// What one publish-to-channel form delivered; objects its function does not take stay null.
struct FacadeChannelPublished {
    // The forms fill this struct by position, so the order of the members matters: a form without
    // a room service writes nullptr in third place, one without a preview in last place.
    std::thread::id thread;
    int64_t status = 0;
    std::shared_ptr<TavrinRoomServiceWrapper> roomService;
    std::shared_ptr<TavrinExpressPublisherWrapper> publisher;
    std::shared_ptr<TavrinRendererWrapper> preview;
};

using FacadeChannelPublishFire = std::function<void(common::RequestStatus, const std::shared_ptr<room::RoomService>&,
                                                    const std::shared_ptr<express::ExpressPublisher>&,
                                                    const std::shared_ptr<tavrin::kovra::Renderer>&)>;

// The test offers the same objects to each form through one `fire` signature. The two flags say
// which of them the form's function can receive besides the publisher, which each form delivers.
struct FacadeChannelPublishForm {
    const char* name;
    bool roomService;
    bool preview;
    // Expects the core call with these options, makes the wrapper's call and returns what fires the core's
    // callback (with the objects of its signature).
    std::function<FacadeChannelPublishFire(FacadeMockChannelExpress&, TavrinChannelExpressWrapper&,
                                           const std::shared_ptr<const express::PublishToChannelOptions>&,
                                           std::vector<FacadeChannelPublished>&)>
        start;
};

// The core has one overloaded PublishToChannel, told apart by the callback's type, while the
// wrapper has a method name per form. Each entry pairs the two and adapts the common `fire` to its
// callback by dropping the arguments which that callback lacks.
std::vector<FacadeChannelPublishForm> FacadeChannelPublishForms() {
    using Core = express::ChannelExpress;
    using Options = std::shared_ptr<const express::PublishToChannelOptions>;
    using Published = std::vector<FacadeChannelPublished>;
    // Puts a facade wrapper around the given core options. Eq(coreOptions) in the expectations
    // compares pointers, so the core must get this very object back and not a copy of it.
    const auto wrap = [](const Options& coreOptions) {
        return std::make_shared<TavrinPublishToChannelOptionsWrapper>(coreOptions);
    };
    return {
        {"publishToChannel", false, false,
         [wrap](FacadeMockChannelExpress& core, TavrinChannelExpressWrapper& wrapper, const Options& coreOptions,
                Published& published) -> FacadeChannelPublishFire {
             auto kept = std::make_shared<Core::ShortPublishCallback>();
             // An<...>() picks the overload, which a bare `_` would leave ambiguous. WillOnce
             // requires exactly one call, and the returned lambda captures `kept` so that the
             // callback is still there when the test fires it.
             EXPECT_CALL(core, PublishToChannel(Eq(coreOptions), An<const Core::ShortPublishCallback&>()))
                 .WillOnce(SaveArg<1>(kept.get()));
             wrapper.publishToChannel(
                 wrap(coreOptions), [&published](TavrinRequestStatus status,
                                                 const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher) {
                     published.push_back(
                         {std::this_thread::get_id(), static_cast<int64_t>(status), nullptr, publisher, nullptr});
                 });
             return
                 [kept](auto status, const auto&, const auto& publisher, const auto&) { (*kept)(status, publisher); };
         }},
        {"publishToChannelWithPreview", false, true,
         [wrap](FacadeMockChannelExpress& core, TavrinChannelExpressWrapper& wrapper, const Options& coreOptions,
                Published& published) -> FacadeChannelPublishFire {
             auto kept = std::make_shared<Core::ShortPublishWithPreviewCallback>();
             EXPECT_CALL(core, PublishToChannel(Eq(coreOptions), An<const Core::ShortPublishWithPreviewCallback&>()))
                 .WillOnce(SaveArg<1>(kept.get()));
             wrapper.publishToChannelWithPreview(
                 wrap(coreOptions), [&published](TavrinRequestStatus status,
                                                 const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher,
                                                 const std::shared_ptr<TavrinRendererWrapper>& preview) {
                     published.push_back(
                         {std::this_thread::get_id(), static_cast<int64_t>(status), nullptr, publisher, preview});
                 });
             // The room service parameter stays unnamed because this callback has no place for it;
             // publisher and preview go through as given, null included.
             return [kept](auto status, const auto&, const auto& publisher, const auto& preview) {
                 (*kept)(status, publisher, preview);
             };
         }},
        {"publishToChannel:withCallback:", true, false,
         [wrap](FacadeMockChannelExpress& core, TavrinChannelExpressWrapper& wrapper, const Options& coreOptions,
                Published& published) -> FacadeChannelPublishFire {
             // In the forms with a room service, it comes before the publisher in both the core's
             // and the application's callback.
             auto kept = std::make_shared<Core::PublishCallback>();
             EXPECT_CALL(core, PublishToChannel(Eq(coreOptions), An<const Core::PublishCallback&>()))
                 .WillOnce(SaveArg<1>(kept.get()));
             wrapper.publishToChannelWithCallback(
                 wrap(coreOptions),
                 [&published](TavrinRequestStatus status, const std::shared_ptr<TavrinRoomServiceWrapper>& roomService,
                              const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher) {
                     published.push_back(
                         {std::this_thread::get_id(), static_cast<int64_t>(status), roomService, publisher, nullptr});
                 });
             return [kept](auto status, const auto& roomService, const auto& publisher, const auto&) {
                 (*kept)(status, roomService, publisher);
             };
         }},
        {"publishToChannel:withPreviewCallback:", true, true,
         [wrap](FacadeMockChannelExpress& core, TavrinChannelExpressWrapper& wrapper, const Options& coreOptions,
                Published& published) -> FacadeChannelPublishFire {
             auto kept = std::make_shared<Core::PublishWithPreviewCallback>();
             EXPECT_CALL(core, PublishToChannel(Eq(coreOptions), An<const Core::PublishWithPreviewCallback&>()))
                 .WillOnce(SaveArg<1>(kept.get()));
             wrapper.publishToChannelWithPreviewCallback(
                 wrap(coreOptions),
                 [&published](TavrinRequestStatus status, const std::shared_ptr<TavrinRoomServiceWrapper>& roomService,
                              const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher,
                              const std::shared_ptr<TavrinRendererWrapper>& preview) {
                     published.push_back(
                         {std::this_thread::get_id(), static_cast<int64_t>(status), roomService, publisher, preview});
                 });
             // Nothing is dropped here. In the test's second delivery this callback gets a
             // publisher between two null pointers, so the wrapper has to decide for each object
             // separately whether to wrap it.
             return [kept](auto status, const auto& roomService, const auto& publisher, const auto& preview) {
                 (*kept)(status, roomService, publisher, preview);
             };
         }},
    };
}

// Each form hands the core its own options and overload, and wraps every object the core hands back on
// its own: a present publisher beside an empty room service and preview, and nothing at all on a failure.
TEST_F(FacadeDeliveryTest, ChannelPublishFormsReachTheirOwnCoreOverloadAndWrapEachObjectOnItsOwn) {
    for (const auto& form : FacadeChannelPublishForms()) {
        SCOPED_TRACE(form.name);
        // The other overloads have no expectation, so StrictMock turns a call that lands on one of
        // them into a failure; a NiceMock would let it pass in silence.
        const auto core = std::make_shared<::testing::StrictMock<FacadeMockChannelExpress>>();
        TavrinChannelExpressWrapper wrapper(core);
        const std::shared_ptr<const express::PublishToChannelOptions> coreOptions =
            std::make_shared<FacadeDeliveryPublishToChannelOptions>();
        std::vector<FacadeChannelPublished> published;
        const FacadeChannelPublishFire fire = form.start(*core, wrapper, coreOptions, published);
        ASSERT_TRUE(published.empty()) << "nothing answers before the core does";

        const std::shared_ptr<room::RoomService> roomService = FacadeNiceMock<FacadeMockRoomService>();
        const std::shared_ptr<express::ExpressPublisher> publisher = FacadeNiceMock<FacadeMockExpressPublisher>();
        const std::shared_ptr<tavrin::kovra::Renderer> preview = FacadeNiceMock<sdk::test::MockRenderer>();
        std::thread::id coreThread;
        std::thread coreCalls([&] {
            coreThread = std::this_thread::get_id();
            // The three deliveries are everything present, a publisher alone, and a failure
            // without objects. The same publisher is passed twice, so two different publisher
            // wrappers can only come from wrapping it anew.
            fire(common::RequestStatus::kOk, roomService, publisher, preview);
            fire(common::RequestStatus::kOk, nullptr, publisher, nullptr);
            fire(common::RequestStatus::kGone, nullptr, nullptr, nullptr);
        });
        // Joining first allows `published` and `coreThread` to be read here without a lock.
        coreCalls.join();

        ASSERT_EQ(published.size(), 3u);
        for (const auto& delivery : published) {
            EXPECT_EQ(delivery.thread, coreThread);
        }
        EXPECT_EQ(published[0].status, 200);
        EXPECT_EQ(published[1].status, 200);
        EXPECT_EQ(published[2].status, 410);

        ASSERT_NE(published[0].publisher, nullptr);
        EXPECT_EQ(*published[0].publisher->expressPublisher(), publisher);
        // Presence has to equal the flag: publishToChannel records no room service although the
        // core side was offered one, while publishToChannel:withCallback: must deliver it.
        EXPECT_EQ(published[0].roomService != nullptr, form.roomService);
        if (form.roomService) {
            EXPECT_EQ(published[0].roomService->wrappedRoomService(), roomService);
        }
        EXPECT_EQ(published[0].preview != nullptr, form.preview);

        ASSERT_NE(published[1].publisher, nullptr);
        EXPECT_NE(published[1].publisher, published[0].publisher) << "a new wrapper per delivery";
        EXPECT_EQ(*published[1].publisher->expressPublisher(), publisher);
        // In a form that takes these objects, null shows that an empty core pointer was not
        // wrapped; in the others it is the recorder's own filler.
        EXPECT_EQ(published[1].roomService, nullptr);
        EXPECT_EQ(published[1].preview, nullptr);

        EXPECT_EQ(published[2].roomService, nullptr);
        EXPECT_EQ(published[2].publisher, nullptr);
        EXPECT_EQ(published[2].preview, nullptr);
    }
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
