#include "Api/Kovra/LoggingKovra.h"
#include "Api/Kovra/LoggingMediaStream.h"
#include "Api/Kovra/LoggingPublisher.h"
#include "Api/Kovra/LoggingUserMediaStream.h"

#include "LoggingDecoratorFixture.h"
#include "SdkTest/MockKovra.h"
#include "SdkTest/MockPublisher.h"
#include "SdkTest/MockUserMediaStream.h"

#include "CommonTest/CapturingLogSink.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using tavrin::common::RequestStatus;
using tavrin::kovra::Kovra;
using tavrin::kovra::MediaStream;
using tavrin::kovra::MediaType;
using tavrin::kovra::Publisher;
using tavrin::kovra::SourceDeviceInfo;
using tavrin::kovra::UserMediaStream;
using tavrin::sdk::api::ITransparentDecorator;
using tavrin::sdk::api::TransparentDecoratorHelper;
using tavrin::sdk::api::kovra::LoggingKovra;
using tavrin::sdk::api::kovra::LoggingMediaStream;
using tavrin::sdk::api::kovra::LoggingPublisher;
using tavrin::sdk::api::kovra::LoggingUserMediaStream;
using tavrin::sdk::test::Decline;
using tavrin::sdk::test::DeclinedRecords;
using tavrin::sdk::test::InertObservable;
using tavrin::sdk::test::MockKovra;
using tavrin::sdk::test::MockMediaStream;
using tavrin::sdk::test::MockPublisher;
using tavrin::sdk::test::MockUserMediaStream;
using tavrin::sdk::test::PointerText;
using tavrin::sdk::test::PrintableMediaStream;
using tavrin::sdk::test::RecordedLog;
using tavrin::sdk::test::RecordText;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SaveArg;

class LoggingKovraTest : public tavrin::sdk::test::LoggingDecoratorFixture {
public:
    LoggingKovraTest() { ON_CALL(*inner_, GetSessionId()).WillByDefault(Return("session-1")); }

    // The session printer's text for the inner session.
    std::string InnerText() const { return "Kovra[Pointer=" + PointerText(inner_.get()) + ", SessionId=session-1]"; }

    std::shared_ptr<NiceMock<MockKovra>> inner_ = std::make_shared<NiceMock<MockKovra>>();
    std::shared_ptr<LoggingKovra> decorator_ = std::make_shared<LoggingKovra>(inner_, logger_);
};

using PlainCall = tavrin::sdk::test::ForwardedCall<LoggingKovraTest>;

TEST_F(LoggingKovraTest, ForwardsEachCallBetweenAnEntryAndAnExitRecordInTheOperationsScope) {
    tavrin::kovra::UserMediaOptions userMediaOptions;
    userMediaOptions.video.enabled = false;
    const std::string userMediaOptionsText = RecordText(userMediaOptions);
    const std::vector<PlainCall> calls = {
        {"GetSessionId",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, GetSessionId()).WillOnce(Invoke([&test] {
                 test.RecordInnerScope();
                 return "session-7";
             }));
             EXPECT_EQ(test.decorator_->GetSessionId(), "session-7");
         },
         "Kovra::GetSessionId", "+", "= > [session-7]"},
        {"GetSessionIdEmpty",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, GetSessionId()).WillOnce(Invoke([&test] {
                 test.RecordInnerScope();
                 return "";
             }));
             EXPECT_EQ(test.decorator_->GetSessionId(), "");
         },
         "Kovra::GetSessionId", "+", "= > []"},
        {"GetObservableSessionId",
         [](LoggingKovraTest& test) {
             const std::shared_ptr<tavrin::common::Observable<std::string>> observable =
                 std::make_shared<InertObservable<std::string>>();
             EXPECT_CALL(*test.inner_, GetObservableSessionId()).WillOnce(Invoke([&test, observable] {
                 test.RecordInnerScope();
                 return observable;
             }));
             EXPECT_EQ(test.decorator_->GetObservableSessionId(), observable);
         },
         "Kovra::GetObservableSessionId", "+", "= > [true]"},
        {"GetObservableSessionIdNone",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, GetObservableSessionId()).WillOnce(Invoke([&test] {
                 test.RecordInnerScope();
                 return nullptr;
             }));
             EXPECT_EQ(test.decorator_->GetObservableSessionId(), nullptr);
         },
         "Kovra::GetObservableSessionId", "+", "= > [false]"},
        {"GetObservableIsIdleStatus",
         [](LoggingKovraTest& test) {
             const std::shared_ptr<tavrin::common::Observable<bool>> observable =
                 std::make_shared<InertObservable<bool>>();
             EXPECT_CALL(*test.inner_, GetObservableIsIdleStatus()).WillOnce(Invoke([&test, observable] {
                 test.RecordInnerScope();
                 return observable;
             }));
             EXPECT_EQ(test.decorator_->GetObservableIsIdleStatus(), observable);
         },
         "Kovra::GetObservableIsIdleStatus", "+", "= > [true]"},
        {"Initialize",
         [](LoggingKovraTest& test) {
             tavrin::kovra::KovraInitializeOptions options;
             options.ConfigureLogging = false;
             options.StreamingSourceMapping = {"^rtmp://(.*)$", "srt://$1"};
             options.ConnectionTimeout = std::chrono::seconds(30);
             EXPECT_CALL(*test.inner_, Initialize(_))
                 .WillOnce(Invoke([&test](const tavrin::kovra::KovraInitializeOptions& given) {
                     test.RecordInnerScope();
                     EXPECT_EQ(given.StreamingSourceMapping.Replacement, "srt://$1");
                     EXPECT_EQ(given.ConnectionTimeout, std::chrono::seconds(30));
                 }));
             test.decorator_->Initialize(options);
         },
         "Kovra::Initialize",
         "+ options=[KovraInitializeOptions=[EnableProcessTerminationSignalHandling=true, ConfigureLogging=false, "
         "StreamingSourceMapping=StreamingSourceMapping[PatternToReplace=^rtmp://(.*)$, Replacement=srt://$1], "
         "ConnectionTimeout=30s]]",
         "="},
        {"Shutdown",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, Shutdown()).WillOnce(Invoke([&test] { test.RecordInnerScope(); }));
             test.decorator_->Shutdown();
         },
         "Kovra::Shutdown", "+", "="},
        {"Stop",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, Stop()).WillOnce(Invoke([&test] { test.RecordInnerScope(); }));
             test.decorator_->Stop();
         },
         "Kovra::Stop", "+", "="},
        {"EnumerateVideoSourceDevices",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, EnumerateSourceDevices(_, MediaType::Video))
                 .WillOnce(Invoke([&test](const Kovra::EnumerateSourceDevicesCallback& callback, const MediaType&) {
                     test.RecordInnerScope();
                     EXPECT_FALSE(callback);
                 }));
             test.decorator_->EnumerateSourceDevices(nullptr, MediaType::Video);
         },
         "Kovra::EnumerateSourceDevices", "+ callback = [false], mediaType=[Video]", "="},
        {"EnumerateAudioSourceDevices",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, EnumerateSourceDevices(_, MediaType::Audio))
                 .WillOnce(Invoke([&test](const Kovra::EnumerateSourceDevicesCallback&, const MediaType&) {
                     test.RecordInnerScope();
                 }));
             test.decorator_->EnumerateSourceDevices(nullptr, MediaType::Audio);
         },
         "Kovra::EnumerateSourceDevices", "+ callback = [false], mediaType=[Audio]", "="},
        {"EnumerateSourceDevicesOfAnUnknownType",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, EnumerateSourceDevices(_, static_cast<MediaType>(7)))
                 .WillOnce(Invoke([&test](const Kovra::EnumerateSourceDevicesCallback&, const MediaType&) {
                     test.RecordInnerScope();
                 }));
             test.decorator_->EnumerateSourceDevices(nullptr, static_cast<MediaType>(7));
         },
         "Kovra::EnumerateSourceDevices", "+ callback = [false], mediaType=[]", "="},
        {"GetUserMedia",
         [userMediaOptions](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, GetUserMedia(_, _))
                 .WillOnce(Invoke(
                     [&test](const tavrin::kovra::UserMediaOptions& given, const Kovra::UserMediaCallback& callback) {
                         test.RecordInnerScope();
                         EXPECT_FALSE(given.video.enabled);
                         EXPECT_FALSE(callback);
                     }));
             test.decorator_->GetUserMedia(userMediaOptions, nullptr);
         },
         "Kovra::GetUserMedia", "+ options=[" + userMediaOptionsText + "], callback=[false]", "="},
        {"PublishWithoutTags",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, Publish("token-1", std::shared_ptr<MediaStream>(), _, _))
                 .WillOnce(
                     Invoke([&test](const std::string&, const std::shared_ptr<MediaStream>&,
                                    const Kovra::PublishCallback& callback, const std::vector<std::string>& tags) {
                         test.RecordInnerScope();
                         EXPECT_FALSE(callback);
                         EXPECT_TRUE(tags.empty());
                     }));
             test.decorator_->Publish("token-1", std::shared_ptr<MediaStream>(), nullptr, {});
         },
         "Kovra::Publish",
         "+ streamToken=[***], mediaStreamToPublish=[MediaStream[Pointer=" + PointerText(nullptr) +
             "]], callback=[false], tags=[]",
         "="},
        {"PublishWithTwoTags",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, Publish("token-1", std::shared_ptr<MediaStream>(), _,
                                               std::vector<std::string>{"first", "second tag"}))
                 .WillOnce(Invoke([&test](const std::string&, const std::shared_ptr<MediaStream>&,
                                          const Kovra::PublishCallback&,
                                          const std::vector<std::string>&) { test.RecordInnerScope(); }));
             test.decorator_->Publish("token-1", std::shared_ptr<MediaStream>(), nullptr, {"first", "second tag"});
         },
         "Kovra::Publish",
         "+ streamToken=[***], mediaStreamToPublish=[MediaStream[Pointer=" + PointerText(nullptr) +
             "]], callback=[false], tags=[first, second tag]",
         "="},
        {"PublishFromUri",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, Publish("token-1", std::string("rtmp://source/live"), _,
                                               std::vector<std::string>{"a=1", "b=2"}))
                 .WillOnce(Invoke([&test](const std::string&, const std::string&,
                                          const Kovra::PublishCallback& callback, const std::vector<std::string>&) {
                     test.RecordInnerScope();
                     EXPECT_FALSE(callback);
                 }));
             test.decorator_->Publish("token-1", std::string("rtmp://source/live"), nullptr, {"a=1", "b=2"});
         },
         "Kovra::Publish",
         "+ streamToken=[***], connectUri=[rtmp://source/live], callback=[false], connectOptions=[a=1, b=2]", "="},
        {"PublishDetached",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, PublishDetached("token-1", "rtmp://source/live", _, std::vector<std::string>()))
                 .WillOnce(Invoke([&test](const std::string&, const std::string&,
                                          const Kovra::PublishCallback& callback, const std::vector<std::string>&) {
                     test.RecordInnerScope();
                     EXPECT_FALSE(callback);
                 }));
             test.decorator_->PublishDetached("token-1", "rtmp://source/live", nullptr, {});
         },
         "Kovra::PublishDetached",
         "+ streamToken=[***], connectUri=[rtmp://source/live], callback=[false], connectOptions=[]", "="},
        {"PublishWithCredentialsInTheUri",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, PublishDetached("token-1", "rtmp://user:secret@example.com:1935/live?key=1", _,
                                                       std::vector<std::string>()))
                 .WillOnce(Invoke([&test](const std::string&, const std::string&, const Kovra::PublishCallback&,
                                          const std::vector<std::string>&) { test.RecordInnerScope(); }));
             test.decorator_->PublishDetached("token-1", "rtmp://user:secret@example.com:1935/live?key=1", nullptr, {});
         },
         "Kovra::PublishDetached",
         "+ streamToken=[***], connectUri=[rtmp://***@example.com:1935/live?key=1], callback=[false], "
         "connectOptions=[]",
         "="},
        {"Subscribe",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, Subscribe("token-1", _, _))
                 .WillOnce(Invoke([&test](const std::string&, const Kovra::SubscribeCallback& callback,
                                          const tavrin::kovra::SubscribeOptions& options) {
                     test.RecordInnerScope();
                     EXPECT_FALSE(callback);
                     EXPECT_EQ(options.OriginStreamId, "origin-7");
                 }));
             test.decorator_->Subscribe("token-1", nullptr, tavrin::kovra::SubscribeOptions{"origin-7"});
         },
         "Kovra::Subscribe",
         "+ streamToken=[***], callback=[false], options=[SubscribeOptions[OriginStreamId=origin-7]]", "="},
        {"CollectLogMessages",
         [](LoggingKovraTest& test) {
             EXPECT_CALL(*test.inner_, CollectLogMessages(_))
                 .WillOnce(Invoke([&test](const Kovra::LogMessageCollectionCallback& callback) {
                     test.RecordInnerScope();
                     EXPECT_FALSE(callback);
                 }));
             test.decorator_->CollectLogMessages(nullptr);
         },
         "Kovra::CollectLogMessages", "+ callback=[false]", "="},
    };
    ExpectEachCallForwarded(calls, *inner_);
}

TEST_F(LoggingKovraTest, StartHidesTheTokenWhateverItIsAndPassesItOnUnchanged) {
    for (const std::string& token : {std::string(), std::string("tok-A1b2C3"), std::string("]***[")}) {
        for (const bool withCallbacks : {false, true}) {
            SCOPED_TRACE(token + (withCallbacks ? " with callbacks" : " without callbacks"));
            log_.Clear();
            EXPECT_CALL(*inner_, Start(token, _, _, _))
                .WillOnce(Invoke([&](const std::string&, const Kovra::AuthenticationCallback& authentication,
                                     const Kovra::OnlineCallback& online, const Kovra::OfflineCallback& offline) {
                    RecordInnerScope();
                    EXPECT_EQ(static_cast<bool>(authentication), withCallbacks);
                    EXPECT_EQ(static_cast<bool>(online), withCallbacks);
                    EXPECT_EQ(static_cast<bool>(offline), withCallbacks);
                }));
            if (withCallbacks) {
                decorator_->Start(
                    token, [](const std::shared_ptr<Kovra>&, RequestStatus, const std::string&) {},
                    [](const std::shared_ptr<Kovra>&) {}, [](const std::shared_ptr<Kovra>&) {});
            } else {
                decorator_->Start(token, nullptr, nullptr, nullptr);
            }
            const std::string set = withCallbacks ? "true" : "false";
            ExpectRecords({{"Kovra::Start", "+ authenticationToken=[***], authenticationCallback=[" + set +
                                                "], onlineCallback=[" + set + "], offlineCallback=[" + set + "]"},
                           {"Kovra::Start", "="}});
            EXPECT_EQ(innerScope_, "Kovra::Start");
            ::testing::Mock::VerifyAndClearExpectations(inner_.get());
        }
    }
}

// What the application's callback received.
struct Delivery {
    int calls = 0;
    size_t recordsAtCall = 0;
    std::shared_ptr<Kovra> kovra;
    // The publisher, user-media stream or media stream handed out with the session, if any.
    std::shared_ptr<void> object;
};

struct WrapperCase {
    const char* name;
    // Calls the operation with an application callback that fills the delivery, then has the inner session
    // invoke what it was given.
    std::function<void(LoggingKovraTest& test, Delivery* delivery)> run;
    std::string scope;
    std::string entry;
    // Checks what the application received besides the session.
    std::function<void(const Delivery& delivery)> check;
};

TEST_F(LoggingKovraTest, CallbackWrappersHandTheApplicationDecoratedObjectsBetweenTheirRecords) {
    const auto publisher = std::make_shared<NiceMock<MockPublisher>>();
    ON_CALL(*publisher, GetStreamId()).WillByDefault(Return("stream-1"));
    ON_CALL(*publisher, HasEnded()).WillByDefault(Return(true));
    const auto localStream = std::make_shared<PrintableMediaStream>();
    const auto userMedia = std::make_shared<NiceMock<MockUserMediaStream>>();
    ON_CALL(*userMedia, GetMediaStream()).WillByDefault(Return(localStream));
    const auto remoteStream = std::make_shared<PrintableMediaStream>();
    const std::string publisherText =
        "Publisher[Pointer=" + PointerText(publisher.get()) + ", StreamId=stream-1, Ended=true]";
    const std::string inner = InnerText();

    auto record = [](LoggingKovraTest& test, Delivery* delivery) {
        ++delivery->calls;
        delivery->recordsAtCall = test.log_.Records().size();
    };
    auto expectPublisher = [publisher](const Delivery& delivery) {
        const auto* decorated = static_cast<const Publisher*>(delivery.object.get());
        const auto* logging = dynamic_cast<const LoggingPublisher*>(decorated);
        ASSERT_NE(logging, nullptr);
        EXPECT_EQ(logging->GetInner(), publisher);
    };
    auto publishCallback = [record](LoggingKovraTest& test, Delivery* delivery) -> Kovra::PublishCallback {
        return [&test, delivery, record](const std::shared_ptr<Kovra>& kovra, RequestStatus status,
                                         const std::shared_ptr<Publisher>& given) {
            record(test, delivery);
            EXPECT_EQ(status, RequestStatus::kOk);
            delivery->kovra = kovra;
            delivery->object = given;
        };
    };

    const std::vector<WrapperCase> cases = {
        {"Authentication",
         [record](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::AuthenticationCallback given;
             EXPECT_CALL(*test.inner_, Start(_, _, _, _)).WillOnce(SaveArg<1>(&given));
             test.decorator_->Start(
                 "token",
                 [&test, delivery, record](const std::shared_ptr<Kovra>& kovra, RequestStatus status,
                                           const std::string& sessionId) {
                     record(test, delivery);
                     EXPECT_EQ(status, RequestStatus::kUnauthorized);
                     EXPECT_EQ(sessionId, "session-9");
                     delivery->kovra = kovra;
                 },
                 nullptr, nullptr);
             test.log_.Clear();
             given(test.inner_, RequestStatus::kUnauthorized, "session-9");
         },
         "Kovra::Start.AuthenticationCallback", "+ kovra=[" + inner + "], status=[unauthorized], sessionId=[session-9]",
         [](const Delivery&) {}},
        {"Online",
         [record](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::OnlineCallback given;
             EXPECT_CALL(*test.inner_, Start(_, _, _, _)).WillOnce(SaveArg<2>(&given));
             test.decorator_->Start(
                 "token", nullptr,
                 [&test, delivery, record](const std::shared_ptr<Kovra>& kovra) {
                     record(test, delivery);
                     delivery->kovra = kovra;
                 },
                 nullptr);
             test.log_.Clear();
             given(test.inner_);
         },
         "Kovra::Start.OnlineCallback", "+ kovra=[" + inner + "]", [](const Delivery&) {}},
        {"Offline",
         [record](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::OfflineCallback given;
             EXPECT_CALL(*test.inner_, Start(_, _, _, _)).WillOnce(SaveArg<3>(&given));
             test.decorator_->Start("token", nullptr, nullptr,
                                    [&test, delivery, record](const std::shared_ptr<Kovra>& kovra) {
                                        record(test, delivery);
                                        delivery->kovra = kovra;
                                    });
             test.log_.Clear();
             given(test.inner_);
         },
         "Kovra::Start.OfflineCallback", "+ kovra=[" + inner + "]", [](const Delivery&) {}},
        {"EnumerateSourceDevices",
         [record](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::EnumerateSourceDevicesCallback given;
             EXPECT_CALL(*test.inner_, EnumerateSourceDevices(_, _)).WillOnce(SaveArg<0>(&given));
             test.decorator_->EnumerateSourceDevices(
                 [&test, delivery, record](const std::shared_ptr<Kovra>& kovra,
                                           const std::vector<SourceDeviceInfo>& devices) {
                     record(test, delivery);
                     EXPECT_EQ(devices.size(), 2u);
                     delivery->kovra = kovra;
                 },
                 MediaType::Video);
             test.log_.Clear();
             given(test.inner_, {{"cam-1", "Front", MediaType::Video, tavrin::kovra::SourceDeviceType::Physical,
                                  tavrin::kovra::FacingMode::User},
                                 {"mic-1", "Mic", MediaType::Audio, tavrin::kovra::SourceDeviceType::Synthetic,
                                  tavrin::kovra::FacingMode::Undefined}});
         },
         "Kovra::EnumerateSourceDevicesCallback",
         "+ kovra=[" + inner +
             "], devices=[SourceDeviceInfo[id=cam-1, name=Front, mediaType=Video, deviceType=Physical, "
             "facingMode=User], SourceDeviceInfo[id=mic-1, name=Mic, mediaType=Audio, deviceType=Synthetic, "
             "facingMode=Undefined]]",
         [](const Delivery&) {}},
        {"EnumerateNoSourceDevices",
         [record](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::EnumerateSourceDevicesCallback given;
             EXPECT_CALL(*test.inner_, EnumerateSourceDevices(_, _)).WillOnce(SaveArg<0>(&given));
             test.decorator_->EnumerateSourceDevices(
                 [&test, delivery, record](const std::shared_ptr<Kovra>& kovra, const std::vector<SourceDeviceInfo>&) {
                     record(test, delivery);
                     delivery->kovra = kovra;
                 },
                 MediaType::Audio);
             test.log_.Clear();
             given(test.inner_, {});
         },
         "Kovra::EnumerateSourceDevicesCallback", "+ kovra=[" + inner + "], devices=[]", [](const Delivery&) {}},
        {"GetUserMedia",
         [record, userMedia](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::UserMediaCallback given;
             EXPECT_CALL(*test.inner_, GetUserMedia(_, _)).WillOnce(SaveArg<1>(&given));
             test.decorator_->GetUserMedia(
                 tavrin::kovra::UserMediaOptions(),
                 [&test, delivery, record](const std::shared_ptr<Kovra>& kovra, RequestStatus status,
                                           const std::shared_ptr<UserMediaStream>& stream) {
                     record(test, delivery);
                     EXPECT_EQ(status, RequestStatus::kOk);
                     delivery->kovra = kovra;
                     delivery->object = stream;
                 });
             test.log_.Clear();
             given(test.inner_, RequestStatus::kOk, userMedia);
         },
         "Kovra::GetUserMedia.UserMediaCallback",
         "+ kovra=[" + inner + "], status=[ok], userMediaStream=[UserMediaStream[Pointer=" +
             PointerText(userMedia.get()) + ", MediaStream=" + localStream->OwnText() + "]]",
         [userMedia](const Delivery& delivery) {
             const auto* logging = dynamic_cast<const LoggingUserMediaStream*>(
                 static_cast<const UserMediaStream*>(delivery.object.get()));
             ASSERT_NE(logging, nullptr);
             EXPECT_EQ(logging->GetInner(), userMedia);
         }},
        {"PublishStream",
         [publishCallback, publisher](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::PublishCallback given;
             EXPECT_CALL(*test.inner_, Publish(_, std::shared_ptr<MediaStream>(), _, _)).WillOnce(SaveArg<2>(&given));
             test.decorator_->Publish("token", std::shared_ptr<MediaStream>(), publishCallback(test, delivery), {});
             test.log_.Clear();
             given(test.inner_, RequestStatus::kOk, publisher);
         },
         "Kovra::Publish.PublishCallback", "+ kovra=[" + inner + "], status=[ok], publisher=[" + publisherText + "]",
         expectPublisher},
        {"PublishUri",
         [publishCallback, publisher](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::PublishCallback given;
             EXPECT_CALL(*test.inner_, Publish(_, std::string("rtmp://x"), _, _)).WillOnce(SaveArg<2>(&given));
             test.decorator_->Publish("token", std::string("rtmp://x"), publishCallback(test, delivery), {});
             test.log_.Clear();
             given(test.inner_, RequestStatus::kOk, publisher);
         },
         "Kovra::Publish.PublishCallback", "+ kovra=[" + inner + "], status=[ok], publisher=[" + publisherText + "]",
         expectPublisher},
        {"PublishDetached",
         [publishCallback, publisher](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::PublishCallback given;
             EXPECT_CALL(*test.inner_, PublishDetached(_, _, _, _)).WillOnce(SaveArg<2>(&given));
             test.decorator_->PublishDetached("token", "rtmp://x", publishCallback(test, delivery), {});
             test.log_.Clear();
             given(test.inner_, RequestStatus::kOk, publisher);
         },
         "Kovra::PublishDetached.PublishCallback",
         "+ kovra=[" + inner + "], status=[ok], publisher=[" + publisherText + "]", expectPublisher},
        {"Subscribe",
         [record, remoteStream](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::SubscribeCallback given;
             EXPECT_CALL(*test.inner_, Subscribe(_, _, _)).WillOnce(SaveArg<1>(&given));
             test.decorator_->Subscribe(
                 "token",
                 [&test, delivery, record](const std::shared_ptr<Kovra>& kovra, RequestStatus status,
                                           const std::shared_ptr<MediaStream>& stream) {
                     record(test, delivery);
                     EXPECT_EQ(status, RequestStatus::kGone);
                     delivery->kovra = kovra;
                     delivery->object = stream;
                 },
                 tavrin::kovra::SubscribeOptions());
             test.log_.Clear();
             given(test.inner_, RequestStatus::kGone, remoteStream);
         },
         "Kovra::Subscribe.SubscribeCallback",
         "+ kovra=[" + inner + "], status=[gone], mediaStream=[" + remoteStream->OwnText() + "]",
         [remoteStream](const Delivery& delivery) {
             const auto* logging =
                 dynamic_cast<const LoggingMediaStream*>(static_cast<const MediaStream*>(delivery.object.get()));
             ASSERT_NE(logging, nullptr);
             EXPECT_EQ(logging->GetInner(), remoteStream);
         }},
        {"CollectLogMessages",
         [record](LoggingKovraTest& test, Delivery* delivery) {
             Kovra::LogMessageCollectionCallback given;
             EXPECT_CALL(*test.inner_, CollectLogMessages(_)).WillOnce(SaveArg<0>(&given));
             test.decorator_->CollectLogMessages([&test, delivery, record](const std::shared_ptr<Kovra>& kovra,
                                                                           RequestStatus status,
                                                                           const std::string& messages) {
                 record(test, delivery);
                 EXPECT_EQ(status, RequestStatus::kOk);
                 EXPECT_EQ(messages, "line one\nline two");
                 delivery->kovra = kovra;
             });
             test.log_.Clear();
             given(test.inner_, RequestStatus::kOk, "line one\nline two");
         },
         "Kovra::CollectLogMessages.LogMessageCollectionCallback",
         "+ kovra=[" + inner + "], status=[ok], messages=[line one\nline two...]", [](const Delivery&) {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Delivery delivery;
        testCase.run(*this, &delivery);
        ASSERT_EQ(delivery.calls, 1);
        // The application runs after the entry record and before the exit record.
        EXPECT_EQ(delivery.recordsAtCall, 1u);
        ExpectRecords({{testCase.scope, testCase.entry}, {testCase.scope, "="}});
        // A new session decorator, not the one the operation was called on, around what the inner session passed.
        const auto* session = dynamic_cast<const LoggingKovra*>(delivery.kovra.get());
        ASSERT_NE(session, nullptr);
        EXPECT_NE(session, decorator_.get());
        EXPECT_EQ(session->GetInner(), inner_);
        EXPECT_EQ(TransparentDecoratorHelper::Unwrap(delivery.kovra),
                  TransparentDecoratorHelper::Unwrap(std::shared_ptr<Kovra>(decorator_)));
        testCase.check(delivery);
        ::testing::Mock::VerifyAndClearExpectations(inner_.get());
    }
}

TEST_F(LoggingKovraTest, EmptyObjectsReachTheApplicationEmpty) {
    Kovra::PublishCallback given;
    EXPECT_CALL(*inner_, Publish(_, std::string("rtmp://x"), _, _)).WillOnce(SaveArg<2>(&given));
    std::vector<std::shared_ptr<void>> received;
    decorator_->Publish(
        "token", std::string("rtmp://x"),
        [&](const std::shared_ptr<Kovra>& kovra, RequestStatus, const std::shared_ptr<Publisher>& publisher) {
            received = {kovra, publisher};
        },
        {});
    log_.Clear();
    given(nullptr, RequestStatus::kFailed, nullptr);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], nullptr);
    EXPECT_EQ(received[1], nullptr);
    ExpectRecords({{"Kovra::Publish.PublishCallback",
                    "+ kovra=[Kovra[Pointer=" + PointerText(nullptr) +
                        "]], status=[failed], publisher=[Publisher[Pointer=" + PointerText(nullptr) + "]]"},
                   {"Kovra::Publish.PublishCallback", "="}});
}

// A transparent decorator of streams that is not a logging one.
class OtherStreamDecorator : public MockMediaStream, public ITransparentDecorator<MediaStream> {
public:
    explicit OtherStreamDecorator(std::shared_ptr<MediaStream> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<MediaStream> GetInner() const override { return inner_; }

private:
    std::shared_ptr<MediaStream> inner_;
};

TEST_F(LoggingKovraTest, PublishHandsOnTheStreamWithoutItsLoggingLayers) {
    const auto sdkStream = std::make_shared<PrintableMediaStream>();
    const std::shared_ptr<MediaStream> once = std::make_shared<LoggingMediaStream>(sdkStream, logger_);
    const std::shared_ptr<MediaStream> twice = std::make_shared<LoggingMediaStream>(once, logger_);
    // Only logging layers go: a decorator of another kind stays, with what it wraps.
    const auto other = std::make_shared<OtherStreamDecorator>(once);
    const std::shared_ptr<MediaStream> mixed = std::make_shared<LoggingMediaStream>(other, logger_);

    struct Case {
        const char* name;
        std::shared_ptr<MediaStream> given;
        std::shared_ptr<MediaStream> forwarded;
    };
    const Case cases[] = {{"TwoLayers", twice, sdkStream}, {"Bare", sdkStream, sdkStream}, {"Mixed", mixed, other}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        log_.Clear();
        EXPECT_CALL(*inner_, Publish("token", testCase.forwarded, _, std::vector<std::string>{"tag"}));
        decorator_->Publish("token", testCase.given, nullptr, {"tag"});
        ASSERT_EQ(log_.Records().size(), 2u);
        // The record prints the stream that the caller passed, through every transparent layer.
        EXPECT_EQ(log_.Records()[0].message, "+ streamToken=[***], mediaStreamToPublish=[" + sdkStream->OwnText() +
                                                 "], callback=[false], tags=[tag]");
        ::testing::Mock::VerifyAndClearExpectations(inner_.get());
    }
}

TEST_F(LoggingKovraTest, PrintsLikeTheInnerSessionBeneathAnyNumberOfLayers) {
    const std::shared_ptr<Kovra> twice = std::make_shared<LoggingKovra>(decorator_, logger_);
    const std::shared_ptr<Kovra> thrice = std::make_shared<LoggingKovra>(twice, logger_);
    const std::string expected = InnerText();
    EXPECT_EQ(RecordText(thrice), expected);
    EXPECT_EQ(RecordText(std::shared_ptr<Kovra>(decorator_)), expected);
    EXPECT_EQ(RecordText(static_cast<const tavrin::system::IPrintable&>(*decorator_)), expected);
    EXPECT_EQ(RecordText(std::shared_ptr<Kovra>(inner_)), expected);
    EXPECT_EQ(RecordText(std::shared_ptr<Kovra>()), "Kovra[Pointer=" + PointerText(nullptr) + "]");
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(thrice), inner_);
    // Printing asks only the undecorated session: no record.
    EXPECT_TRUE(log_.Records().empty());
}

TEST_F(LoggingKovraTest, AnExceptionLeavesOnlyTheEntryRecord) {
    EXPECT_CALL(*inner_, Initialize(_)).WillOnce(Invoke([](const tavrin::kovra::KovraInitializeOptions&) {
        throw std::runtime_error("initialise failed");
    }));
    EXPECT_THROW(decorator_->Initialize(tavrin::kovra::KovraInitializeOptions()), std::runtime_error);
    ASSERT_EQ(log_.Records().size(), 1u);
    EXPECT_EQ(log_.Records()[0].message.rfind("+ options=[KovraInitializeOptions=[", 0), 0u);
    EXPECT_EQ(RecordedLog::CurrentScope(), "");

    Kovra::OnlineCallback given;
    EXPECT_CALL(*inner_, Start(_, _, _, _)).WillOnce(SaveArg<2>(&given));
    decorator_->Start(
        "token", nullptr, [](const std::shared_ptr<Kovra>&) { throw std::runtime_error("app failed"); }, nullptr);
    log_.Clear();
    EXPECT_THROW(given(inner_), std::runtime_error);
    ExpectRecords({{"Kovra::Start.OnlineCallback", "+ kovra=[" + InnerText() + "]"}});
}

TEST_F(LoggingKovraTest, WrappersKeepNeitherTheDecoratorNorItsSessionAlive) {
    Kovra::OnlineCallback given;
    EXPECT_CALL(*inner_, Start(_, _, _, _)).WillOnce(SaveArg<2>(&given));
    std::shared_ptr<Kovra> received;
    decorator_->Start(
        "token", nullptr, [&](const std::shared_ptr<Kovra>& kovra) { received = kovra; }, nullptr);
    const std::weak_ptr<LoggingKovra> decoratorAlive = decorator_;
    decorator_.reset();
    EXPECT_TRUE(decoratorAlive.expired());

    log_.Clear();
    given(inner_);
    ExpectRecords(
        {{"Kovra::Start.OnlineCallback", "+ kovra=[" + InnerText() + "]"}, {"Kovra::Start.OnlineCallback", "="}});
    ASSERT_NE(received, nullptr);
    // The decorator made for the call lives on only where the application keeps it.
    const std::weak_ptr<Kovra> receivedAlive = received;
    received.reset();
    EXPECT_TRUE(receivedAlive.expired());
}

TEST_F(LoggingKovraTest, ConcurrentCallsEachKeepTheirOwnScope) {
    constexpr int kCalls = 200;
    EXPECT_CALL(*inner_, GetSessionId()).Times(kCalls).WillRepeatedly(Return("session-1"));
    EXPECT_CALL(*inner_, Stop()).Times(kCalls);
    std::thread getter([&] {
        for (int call = 0; call < kCalls; ++call) {
            EXPECT_EQ(decorator_->GetSessionId(), "session-1");
        }
    });
    std::thread stopper([&] {
        for (int call = 0; call < kCalls; ++call) {
            decorator_->Stop();
        }
    });
    getter.join();
    stopper.join();

    const auto records = log_.Records();
    ASSERT_EQ(records.size(), 4u * kCalls);
    for (const auto& record : records) {
        if (record.message == "= > [session-1]") {
            EXPECT_EQ(record.scope, "Kovra::GetSessionId");
        } else {
            EXPECT_TRUE(record.message == "+" || record.message == "=") << record.message;
            EXPECT_TRUE(record.scope == "Kovra::GetSessionId" || record.scope == "Kovra::Stop") << record.scope;
            if (record.message == "=") {
                EXPECT_EQ(record.scope, "Kovra::Stop");
            }
        }
    }
}

class DeclinedKovraRecordsTest : public LoggingKovraTest, public ::testing::WithParamInterface<Decline> {};

TEST_P(DeclinedKovraRecordsTest, ForwardsAndDecoratesWithoutFormattingAnything) {
    const auto logger = KeyedLogger();
    const auto inner = std::make_shared<MockKovra>();
    LoggingKovra decorator(inner, logger);
    const auto publisher = std::make_shared<MockPublisher>();
    // Only the forwarded call asks the session for its id; the printers would ask it and the publisher again.
    EXPECT_CALL(*inner, GetSessionId()).WillOnce(Return("session-1"));
    EXPECT_CALL(*publisher, GetStreamId()).Times(0);
    EXPECT_CALL(*publisher, HasEnded()).Times(0);
    Kovra::PublishCallback given;
    EXPECT_CALL(*inner, Publish(_, std::string("rtmp://x"), _, _)).WillOnce(SaveArg<2>(&given));
    std::shared_ptr<Kovra> receivedKovra;
    std::shared_ptr<Publisher> receivedPublisher;
    {
        const DeclinedRecords declined(GetParam(), kChannel);
        EXPECT_EQ(decorator.GetSessionId(), "session-1");
        decorator.Publish(
            "token", std::string("rtmp://x"),
            [&](const std::shared_ptr<Kovra>& kovra, RequestStatus, const std::shared_ptr<Publisher>& published) {
                receivedKovra = kovra;
                receivedPublisher = published;
            },
            {});
        given(inner, RequestStatus::kOk, publisher);
    }
    EXPECT_NE(dynamic_cast<const LoggingKovra*>(receivedKovra.get()), nullptr);
    EXPECT_NE(dynamic_cast<const LoggingPublisher*>(receivedPublisher.get()), nullptr);
    EXPECT_TRUE(log_.Records().empty());
}

INSTANTIATE_TEST_SUITE_P(Declines, DeclinedKovraRecordsTest,
                         ::testing::Values(Decline::ByLevelFilter, Decline::ByKeyReduction),
                         ::testing::PrintToStringParamName());

// No record of any logger may hold any six characters in a row of a token, nor the hex of its first bytes.
void ExpectNoTokenIn(const tavrin::test::CapturingLogSink& log, const std::string& token) {
    constexpr size_t kWindow = 6;
    std::string hex;
    for (const unsigned char c : token.substr(0, kWindow)) {
        static const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    ASSERT_FALSE(log.Lines().empty());
    for (const auto& line : log.Lines()) {
        for (size_t at = 0; at + kWindow <= token.size(); ++at) {
            EXPECT_EQ(line.message.find(token.substr(at, kWindow)), std::string::npos) << line.message;
        }
        EXPECT_EQ(line.message.find(hex), std::string::npos) << line.message;
    }
}

TEST_F(LoggingKovraTest, NoRecordOfAnyOperationOrCallbackHoldsAToken) {
    const tavrin::test::CapturingLogSink everything;
    const std::string authenticationToken = "AUTH-tok-93fa17-x";
    const std::string streamToken = "DIGEST:STREAM-5e0c2b-x";
    const auto publisher = std::make_shared<NiceMock<MockPublisher>>();
    ON_CALL(*publisher, GetStreamId()).WillByDefault(Return("stream-1"));
    const auto stream = std::make_shared<PrintableMediaStream>();

    Kovra::AuthenticationCallback authenticated;
    Kovra::OnlineCallback online;
    Kovra::OfflineCallback offline;
    EXPECT_CALL(*inner_, Start(authenticationToken, _, _, _))
        .WillOnce(Invoke([&](const std::string&, const Kovra::AuthenticationCallback& a, const Kovra::OnlineCallback& b,
                             const Kovra::OfflineCallback& c) {
            authenticated = a;
            online = b;
            offline = c;
        }));
    std::vector<Kovra::PublishCallback> published(3);
    EXPECT_CALL(*inner_, Publish(streamToken, std::shared_ptr<MediaStream>(stream), _, _))
        .WillOnce(SaveArg<2>(&published[0]));
    EXPECT_CALL(*inner_, Publish(streamToken, std::string("rtmp://x"), _, _)).WillOnce(SaveArg<2>(&published[1]));
    EXPECT_CALL(*inner_, PublishDetached(streamToken, "rtmp://x", _, _)).WillOnce(SaveArg<2>(&published[2]));
    Kovra::SubscribeCallback subscribed;
    EXPECT_CALL(*inner_, Subscribe(streamToken, _, _)).WillOnce(SaveArg<1>(&subscribed));

    decorator_->Start(
        authenticationToken, [](const std::shared_ptr<Kovra>&, RequestStatus, const std::string&) {},
        [](const std::shared_ptr<Kovra>&) {}, [](const std::shared_ptr<Kovra>&) {});
    const auto ignorePublished = [](const std::shared_ptr<Kovra>&, RequestStatus, const std::shared_ptr<Publisher>&) {};
    decorator_->Publish(streamToken, std::make_shared<LoggingMediaStream>(stream, logger_), ignorePublished, {"t"});
    decorator_->Publish(streamToken, std::string("rtmp://x"), ignorePublished, {"o"});
    decorator_->PublishDetached(streamToken, "rtmp://x", ignorePublished, {"o"});
    decorator_->Subscribe(
        streamToken, [](const std::shared_ptr<Kovra>&, RequestStatus, const std::shared_ptr<MediaStream>&) {},
        tavrin::kovra::SubscribeOptions{"origin"});
    authenticated(inner_, RequestStatus::kOk, "session-1");
    online(inner_);
    offline(inner_);
    for (const auto& callback : published) {
        callback(inner_, RequestStatus::kOk, publisher);
    }
    subscribed(inner_, RequestStatus::kOk, stream);

    ExpectNoTokenIn(everything, authenticationToken);
    ExpectNoTokenIn(everything, streamToken);
    size_t hidden = 0;
    for (const auto& record : log_.Records()) {
        hidden += record.message.find("Token=[***]") != std::string::npos ? 1 : 0;
    }
    // One "***" for each operation that carries a token.
    EXPECT_EQ(hidden, 5u);
}

TEST_F(LoggingKovraTest, TheLogCollectionRecordShowsTheFirst128BytesAndTheApplicationGetsThemAll) {
    Kovra::LogMessageCollectionCallback given;
    EXPECT_CALL(*inner_, CollectLogMessages(_)).WillOnce(SaveArg<0>(&given));
    std::string received;
    decorator_->CollectLogMessages([&received](const std::shared_ptr<Kovra>&, RequestStatus,
                                               const std::string& messages) { received = messages; });
    const std::string exactly(128, 'a');
    const std::string longer = std::string(128, 'b') + "cut";
    for (const auto& [messages, shown] :
         {std::make_pair(exactly, exactly), std::make_pair(longer, std::string(128, 'b'))}) {
        log_.Clear();
        given(inner_, RequestStatus::kOk, messages);
        EXPECT_EQ(received, messages);
        const auto records = log_.Records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_NE(records[0].message.find("], messages=[" + shown + "...]"), std::string::npos);
        EXPECT_EQ(records[0].message.find("cut"), std::string::npos);
    }
}

}  // namespace
