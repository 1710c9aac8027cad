/*
 * Puts a logging wrapper around a mock user media stream and checks both the calls that reach the
 * mock and the records that land in the log. The plain operations run through one table of cases,
 * each pairing a call with the scope, entry text and exit text it must log. The other tests cover
 * the places where the wrapper does more than forward: it wraps the media stream it returns, wraps
 * the callback it passes inwards, and prints as the innermost stream. Mock, wrapper and printable
 * stream are shared through the fixture, and the log is cleared between steps so that each
 * comparison sees its own records.
 */
#include "Api/Kovra/LoggingMediaStream.h"
#include "Api/Kovra/LoggingMediaStreamTrack.h"
#include "Api/Kovra/LoggingUserMediaStream.h"

#include "LoggingDecoratorFixture.h"
#include "SdkTest/MockMediaStreamTrack.h"
#include "SdkTest/MockUserMediaStream.h"

#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using tavrin::common::RequestStatus;
using tavrin::kovra::UserMediaStream;
using tavrin::sdk::api::TransparentDecoratorHelper;
using tavrin::sdk::api::kovra::LoggingMediaStream;
using tavrin::sdk::api::kovra::LoggingUserMediaStream;
using tavrin::sdk::test::MockMediaStreamTrack;
using tavrin::sdk::test::MockUserMediaStream;
using tavrin::sdk::test::PointerText;
using tavrin::sdk::test::PrintableMediaStream;
using tavrin::sdk::test::RecordedLog;
using tavrin::sdk::test::RecordText;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

class LoggingUserMediaStreamTest : public tavrin::sdk::test::LoggingDecoratorFixture {
public:
    std::shared_ptr<NiceMock<MockUserMediaStream>> inner_ = std::make_shared<NiceMock<MockUserMediaStream>>();
    // Members are initialised in declaration order, so inner_ has to stay above this line.
    std::shared_ptr<LoggingUserMediaStream> decorator_ = std::make_shared<LoggingUserMediaStream>(inner_, logger_);
    // Not connected to inner_ by default. A test that needs a media stream sets GetMediaStream on
    // the mock itself.
    std::shared_ptr<PrintableMediaStream> stream_ = std::make_shared<PrintableMediaStream>();
};

TEST_F(LoggingUserMediaStreamTest, ForwardsEachCallBetweenAnEntryAndAnExitRecordInTheOperationsScope) {
    tavrin::kovra::UserMediaOptions options;
    // Checked again inside the mock's action, so the options must arrive with the value the caller
    // set.
    options.audio.enabled = false;
    const auto track = std::make_shared<MockMediaStreamTrack>();
    // Each case gives a name, the call, the scope, the entry text and the exit text. An operation
    // without arguments logs a bare "+", one without a result a bare "=", and a result follows as
    // "= > [conflict]".
    const std::vector<tavrin::sdk::test::ForwardedCall<LoggingUserMediaStreamTest>> cases = {
        {"ApplyOptions",
         [options](LoggingUserMediaStreamTest& test) {
             EXPECT_CALL(*test.inner_, ApplyOptions(_))
                 .WillOnce(Invoke([&test](const tavrin::kovra::UserMediaOptions& given) {
                     // Runs inside the mock's action, so it sees the scope between the decorator's
                     // entry and its exit.
                     test.RecordInnerScope();
                     EXPECT_FALSE(given.audio.enabled);
                     // The same value is expected from the decorator and in the exit text, which
                     // shows that the inner result is passed on unchanged.
                     return RequestStatus::kConflict;
                 }));
             EXPECT_EQ(test.decorator_->ApplyOptions(options), RequestStatus::kConflict);
         },
         "UserMediaStream::ApplyOptions", "+ userMediaOptions=[" + RecordText(options) + "]", "= > [conflict]"},
        {"SetLastVideoFrameCapturedReceivedCallback",
         [](LoggingUserMediaStreamTest& test) {
             EXPECT_CALL(*test.inner_, SetLastVideoFrameCapturedReceivedCallback(_))
                 .WillOnce(Invoke([&test](const UserMediaStream::LastVideoFrameCapturedReceivedCallback& callback) {
                     test.RecordInnerScope();
                     // Tests just that something callable arrives. It need not be the caller's own
                     // function, because the decorator wraps it to log its calls.
                     EXPECT_TRUE(callback);
                 }));
             test.decorator_->SetLastVideoFrameCapturedReceivedCallback(
                 [](const std::shared_ptr<UserMediaStream>&, void*) {});
         },
         "UserMediaStream::SetLastVideoFrameCapturedReceivedCallback", "+ callback=[true]", "="},
        {"SetFrameReadyCallback",
         [track](LoggingUserMediaStreamTest& test) {
             // The cast gives the matcher the parameter's own pointer type. Shared pointers
             // compare by address, so the very same track must reach the inner stream.
             EXPECT_CALL(*test.inner_,
                         SetFrameReadyCallback(std::shared_ptr<tavrin::kovra::MediaStreamTrack>(track), _))
                 .WillOnce(Invoke([&test](const std::shared_ptr<tavrin::kovra::MediaStreamTrack>&,
                                          const UserMediaStream::FrameReadyForProcessingCallback& callback) {
                     test.RecordInnerScope();
                     EXPECT_FALSE(callback);
                 }));
             // A null callback is a valid argument: it is logged as "false" and reaches the inner
             // stream empty.
             test.decorator_->SetFrameReadyCallback(track, nullptr);
         },
         "UserMediaStream::SetFrameReadyCallback",
         "+ trackToReceiveFramesFrom=[MediaStreamTrack[Pointer=" + PointerText(track.get()) + "]], callback=[false]",
         "="},
        {"RequestLastVideoFrameCaptured",
         [](LoggingUserMediaStreamTest& test) {
             EXPECT_CALL(*test.inner_, RequestLastVideoFrameCaptured()).WillOnce(Invoke([&test] {
                 test.RecordInnerScope();
             }));
             test.decorator_->RequestLastVideoFrameCaptured();
         },
         "UserMediaStream::RequestLastVideoFrameCaptured", "+", "="},
    };
    ExpectEachCallForwarded(cases, *inner_);
}

TEST_F(LoggingUserMediaStreamTest, HandsOutItsMediaStreamInALoggingDecoratorWithTheSameLogger) {
    EXPECT_CALL(*inner_, GetMediaStream()).WillOnce(Return(stream_));
    const std::shared_ptr<tavrin::kovra::MediaStream> mediaStream = decorator_->GetMediaStream();
    // The cast yields null for any other type, so it proves the wrapping. The next check has to
    // stop the test, as the pointer is used right after it.
    const auto* decorated = dynamic_cast<const LoggingMediaStream*>(mediaStream.get());
    ASSERT_NE(decorated, nullptr);
    EXPECT_EQ(decorated->GetInner(), stream_);
    ExpectRecords({{"UserMediaStream::GetMediaStream", "+"},
                   {"UserMediaStream::GetMediaStream", "= > [" + stream_->OwnText() + "]"}});

    // Drops the two GetMediaStream records. The Stop records below then show that the returned
    // stream writes to the same log.
    log_.Clear();
    EXPECT_CALL(*stream_, Stop("done"));
    mediaStream->Stop("done");
    ExpectRecords({{"MediaStream::Stop", "+ reason=[done]"}, {"MediaStream::Stop", "="}});

    // No media stream stays none.
    log_.Clear();
    EXPECT_CALL(*inner_, GetMediaStream()).WillOnce(Return(nullptr));
    EXPECT_EQ(decorator_->GetMediaStream(), nullptr);
    // Without a stream the exit record still names the type, with the text of a null pointer in
    // place of the address.
    ExpectRecords({{"UserMediaStream::GetMediaStream", "+"},
                   {"UserMediaStream::GetMediaStream", "= > [MediaStream[Pointer=" + PointerText(nullptr) + "]]"}});
}

TEST_F(LoggingUserMediaStreamTest, PrintsAsTheInnermostStreamAskingOnlyIt) {
    ON_CALL(*inner_, GetMediaStream()).WillByDefault(Return(stream_));
    // Two layers of decorator, so that printing and unwrapping must pass through both to reach
    // inner_.
    const std::shared_ptr<UserMediaStream> twice = std::make_shared<LoggingUserMediaStream>(decorator_, logger_);
    const std::string expected =
        "UserMediaStream[Pointer=" + PointerText(inner_.get()) + ", MediaStream=" + stream_->OwnText() + "]";
    EXPECT_EQ(RecordText(twice), expected);
    EXPECT_EQ(RecordText(static_cast<const tavrin::system::IPrintable&>(*decorator_)), expected);
    // A null stream prints its pointer alone, without the MediaStream part.
    EXPECT_EQ(RecordText(std::shared_ptr<UserMediaStream>()), "UserMediaStream[Pointer=" + PointerText(nullptr) + "]");
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(twice), inner_);
    // Printing needs the media stream of the inner object. Asking for it through a decorator would
    // leave GetMediaStream records here.
    EXPECT_TRUE(log_.Records().empty());
}

TEST_F(LoggingUserMediaStreamTest, TheCapturedFrameCallbackIsWrappedToLogEachCallAndHandOverANewDecorator) {
    // Keeps a copy of what the inner stream was given, so that the test can play the inner stream
    // and call it later.
    UserMediaStream::LastVideoFrameCapturedReceivedCallback wrapper;
    EXPECT_CALL(*inner_, SetLastVideoFrameCapturedReceivedCallback(_))
        .WillOnce(Invoke(
            [&wrapper](const UserMediaStream::LastVideoFrameCapturedReceivedCallback& given) { wrapper = given; }));
    std::vector<std::shared_ptr<UserMediaStream>> received;
    std::vector<void*> frames;
    decorator_->SetLastVideoFrameCapturedReceivedCallback(
        [&](const std::shared_ptr<UserMediaStream>& stream, void* frame) {
            received.push_back(stream);
            frames.push_back(frame);
        });
    ASSERT_TRUE(wrapper);
    log_.Clear();

    // Frames may arrive after the decorator is gone.
    ON_CALL(*inner_, GetMediaStream()).WillByDefault(Return(stream_));
    // From here the wrapper has to work with what it holds itself, including the logger.
    decorator_.reset();
    int frame = 0;
    wrapper(inner_, &frame);
    wrapper(inner_, &frame);
    // Null stream and null frame together: the call is still logged and still reaches the
    // application.
    wrapper(nullptr, nullptr);

    const std::string scope =
        "UserMediaStream::SetLastVideoFrameCapturedReceivedCallback.LastVideoFrameCapturedReceivedCallback";
    const std::string stream =
        "UserMediaStream[Pointer=" + PointerText(inner_.get()) + ", MediaStream=" + stream_->OwnText() + "]";
    // Three calls give three pairs of records. Their scope is the setter's scope with the
    // callback's name added.
    ExpectRecords({
        {scope, "+ userMediaStream=[" + stream + "], nativeVideoFrame=[" + PointerText(&frame) + "]"},
        {scope, "="},
        {scope, "+ userMediaStream=[" + stream + "], nativeVideoFrame=[" + PointerText(&frame) + "]"},
        {scope, "="},
        {scope, "+ userMediaStream=[UserMediaStream[Pointer=" + PointerText(nullptr) + "]], nativeVideoFrame=[" +
                    PointerText(nullptr) + "]"},
        {scope, "="},
    });
    ASSERT_EQ(received.size(), 3u);
    EXPECT_NE(dynamic_cast<LoggingUserMediaStream*>(received[0].get()), nullptr);
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(received[0]), inner_);
    // Each call makes a new decorator, even for the same inner stream. Comparing received pointers
    // therefore does not tell whether two calls concern one stream; unwrapping them does.
    EXPECT_NE(received[0], received[1]);
    // A null stream is handed on as null, not as a decorator around nothing.
    EXPECT_EQ(received[2], nullptr);
    EXPECT_EQ(frames, (std::vector<void*>{&frame, &frame, nullptr}));
}

// An empty callback must not be wrapped: the wrapper would itself be callable, and the inner
// stream would take it for a registered callback.
TEST_F(LoggingUserMediaStreamTest, AnEmptyCapturedFrameCallbackReachesTheInnerStreamEmpty) {
    EXPECT_CALL(*inner_, SetLastVideoFrameCapturedReceivedCallback(_))
        .WillOnce(
            Invoke([](const UserMediaStream::LastVideoFrameCapturedReceivedCallback& given) { EXPECT_FALSE(given); }));
    decorator_->SetLastVideoFrameCapturedReceivedCallback(nullptr);
    ExpectRecords({{"UserMediaStream::SetLastVideoFrameCapturedReceivedCallback", "+ callback=[false]"},
                   {"UserMediaStream::SetLastVideoFrameCapturedReceivedCallback", "="}});
}

}  // namespace
