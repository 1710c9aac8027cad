/*
 * Drives a logging stream decorator over mock streams and compares the records it writes, text for
 * text, with the expected ones. A call goes into the decorator, reaches the mock behind it, and
 * leaves an entry record starting with "+" and, if nothing throws, an exit record starting with
 * "=", which the fixture's log collects. Callback tests capture the function the decorator hands
 * to the inner stream and then call it themselves, playing the part of the ending stream. Tests
 * that run several cases share one log, so they clear it before each case. The last suite repeats
 * the main paths while records are declined, where decoration must go on but formatting must not.
 */
#include "Api/Kovra/LoggingMediaStream.h"
#include "Api/Kovra/LoggingMediaStreamTrack.h"
#include "Api/Kovra/LoggingRenderer.h"

#include "LoggingDecoratorFixture.h"
#include "SdkTest/MockMediaStreamTrack.h"
#include "SdkTest/MockRenderer.h"

#include "Common/System/TavrinException.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tavrin::kovra::MediaStream;
using tavrin::kovra::MediaStreamEndedInfo;
using tavrin::kovra::MediaStreamTrack;
using tavrin::kovra::Renderer;
using tavrin::kovra::StreamEndedReason;
using tavrin::kovra::StreamEndedState;
using tavrin::sdk::api::TransparentDecoratorHelper;
using tavrin::sdk::api::kovra::LoggingMediaStream;
using tavrin::sdk::api::kovra::LoggingMediaStreamTrack;
using tavrin::sdk::api::kovra::LoggingRenderer;
using tavrin::sdk::test::Decline;
using tavrin::sdk::test::DeclinedRecords;
using tavrin::sdk::test::ExpectedRecord;
using tavrin::sdk::test::MockMediaStream;
using tavrin::sdk::test::MockMediaStreamTrack;
using tavrin::sdk::test::MockRenderer;
using tavrin::sdk::test::PointerText;
using tavrin::sdk::test::PrintableMediaStream;
using tavrin::sdk::test::RecordedLog;
using tavrin::sdk::test::RecordText;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SaveArg;
using Tracks = std::vector<std::shared_ptr<MediaStreamTrack>>;

// The static type T decides which stream operator is chosen, so callers convert to
// shared_ptr<MediaStream> first when they want the text of a stream rather than that of a concrete
// class.
template <typename T>
std::string Text(const std::shared_ptr<T>& pointer) {
    std::ostringstream stream;
    stream << pointer;
    return stream.str();
}

// The order of the two members matters: decorator_ is built from inner_, and members are
// initialized in the order of their declaration.
class LoggingMediaStreamTest : public tavrin::sdk::test::LoggingDecoratorFixture {
protected:
    // NiceMock lets calls without an expectation pass silently with default results, so a test
    // states only the calls it cares about.
    std::shared_ptr<NiceMock<MockMediaStream>> inner_ = std::make_shared<NiceMock<MockMediaStream>>();
    std::shared_ptr<LoggingMediaStream> decorator_ = std::make_shared<LoggingMediaStream>(inner_, logger_);
};

// One row of the call table. The entry and exit texts are complete messages, so a change of a
// single bracket or space in the record format fails the row.
struct PlainCall {
    const char* name;
    // Sets the expectation on the mock and, when the mock is called, stores the log scope open at
    // that moment in innerScope. The pointer must therefore stay valid until the row's call is
    // over.
    std::function<void(MockMediaStream& inner, std::string* innerScope)> expect;
    // Makes the call on the decorator. Rows whose method returns something compare the result
    // here, since the loop below sees only records and scopes.
    std::function<void(LoggingMediaStream& decorator)> call;
    std::string scope;
    std::string entry;
    std::string exit;
};

// Walks the table with a new mock and decorator per row. Three things must agree for each row: the
// argument or result passes through unchanged, exactly two records appear, and the inner call runs
// inside the scope that both records carry.
TEST_F(LoggingMediaStreamTest, ForwardsEachCallBetweenAnEntryAndAnExitRecordInTheOperationsScope) {
    // Captured by two lambdas of the same row: the mock returns this pointer and the call compares
    // against it, so a wrapped or copied observable would fail the comparison.
    const std::shared_ptr<tavrin::common::Observable<MediaStreamEndedInfo>> endedInfo =
        std::make_shared<tavrin::sdk::test::InertObservable<MediaStreamEndedInfo>>();
    const std::vector<PlainCall> calls = {
        {"Stop",
         [](MockMediaStream& inner, std::string* scope) {
             EXPECT_CALL(inner, Stop("app-background")).WillOnce(Invoke([scope](const std::string&) {
                 *scope = RecordedLog::CurrentScope();
             }));
         },
         [](LoggingMediaStream& decorator) { decorator.Stop("app-background"); }, "MediaStream::Stop",
         "+ reason=[app-background]", "="},
        {"StopWithBrackets",
         [](MockMediaStream& inner, std::string* scope) {
             // Brackets inside an argument are written as they are, without escaping: "a ]b[ c"
             // gives "reason=[a ]b[ c]". A reader of records cannot rely on the first closing
             // bracket to end a value.
             EXPECT_CALL(inner, Stop("a ]b[ c")).WillOnce(Invoke([scope](const std::string&) {
                 *scope = RecordedLog::CurrentScope();
             }));
         },
         [](LoggingMediaStream& decorator) { decorator.Stop("a ]b[ c"); }, "MediaStream::Stop", "+ reason=[a ]b[ c]",
         "="},
        {"HasEndedNot",
         [](MockMediaStream& inner, std::string* scope) {
             EXPECT_CALL(inner, HasEnded()).WillOnce(Invoke([scope] {
                 *scope = RecordedLog::CurrentScope();
                 // The state is returned unchanged and written by its enumerator name, here "= >
                 // [NotEnded]". The next two rows check the same for other states.
                 return StreamEndedState::NotEnded;
             }));
         },
         [](LoggingMediaStream& decorator) { EXPECT_EQ(decorator.HasEnded(), StreamEndedState::NotEnded); },
         "MediaStream::HasEnded", "+", "= > [NotEnded]"},
        {"HasEndedByPlatform",
         [](MockMediaStream& inner, std::string* scope) {
             EXPECT_CALL(inner, HasEnded()).WillOnce(Invoke([scope] {
                 *scope = RecordedLog::CurrentScope();
                 return StreamEndedState::EndedByPlatform;
             }));
         },
         [](LoggingMediaStream& decorator) { EXPECT_EQ(decorator.HasEnded(), StreamEndedState::EndedByPlatform); },
         "MediaStream::HasEnded", "+", "= > [EndedByPlatform]"},
        {"HasEndedByStop",
         [](MockMediaStream& inner, std::string* scope) {
             EXPECT_CALL(inner, HasEnded()).WillOnce(Invoke([scope] {
                 *scope = RecordedLog::CurrentScope();
                 return StreamEndedState::EndedByStop;
             }));
         },
         [](LoggingMediaStream& decorator) { EXPECT_EQ(decorator.HasEnded(), StreamEndedState::EndedByStop); },
         "MediaStream::HasEnded", "+", "= > [EndedByStop]"},
        {"GetObservableEndedInfo",
         [endedInfo](MockMediaStream& inner, std::string* scope) {
             EXPECT_CALL(inner, GetObservableEndedInfo()).WillOnce(Invoke([scope, endedInfo] {
                 *scope = RecordedLog::CurrentScope();
                 // In the record an observable is reduced to whether there is one: this row
                 // expects "= > [true]" and the following one, which returns null, "= > [false]".
                 return endedInfo;
             }));
         },
         [endedInfo](LoggingMediaStream& decorator) {
             // The observable itself comes back, not decorated.
             EXPECT_EQ(decorator.GetObservableEndedInfo(), endedInfo);
         },
         "MediaStream::GetObservableEndedInfo", "+", "= > [true]"},
        {"GetObservableEndedInfoNone",
         [](MockMediaStream& inner, std::string* scope) {
             EXPECT_CALL(inner, GetObservableEndedInfo()).WillOnce(Invoke([scope] {
                 *scope = RecordedLog::CurrentScope();
                 return nullptr;
             }));
         },
         [](LoggingMediaStream& decorator) { EXPECT_EQ(decorator.GetObservableEndedInfo(), nullptr); },
         "MediaStream::GetObservableEndedInfo", "+", "= > [false]"},
        {"SetStreamEndedCallbackEmpty",
         [](MockMediaStream& inner, std::string* scope) {
             // The wildcard accepts any callback because std::function objects cannot be compared
             // with each other; the emptiness check sits in the action instead.
             EXPECT_CALL(inner, SetStreamEndedCallback(_))
                 .WillOnce(Invoke([scope](const MediaStream::StreamEndedCallback& callback) {
                     *scope = RecordedLog::CurrentScope();
                     // An empty callback reaches the inner stream empty.
                     EXPECT_FALSE(callback);
                 }));
         },
         [](LoggingMediaStream& decorator) { decorator.SetStreamEndedCallback(nullptr); },
         "MediaStream::SetStreamEndedCallback", "+ callback=[false]", "="},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        log_.Clear();
        // Two rows may expect the same scope, as both Stop rows do, so a value left over from the
        // previous row could hide an inner call that stored nothing.
        innerScope_.clear();
        auto inner = std::make_shared<MockMediaStream>();
        LoggingMediaStream decorator(inner, logger_);
        // The expectation has to be in place before the decorator is called, as gMock requires for
        // calls it is to match.
        call.expect(*inner, &innerScope_);
        call.call(decorator);
        ExpectRecords({{call.scope, call.entry}, {call.scope, call.exit}});
        // The scope was read while the inner method ran, so equality shows that it is entered
        // before forwarding and not merely attached to the two records.
        EXPECT_EQ(innerScope_, call.scope);
        ::testing::Mock::VerifyAndClearExpectations(inner.get());
    }
}

// One row for a getter that returns a list of tracks. The three getters differ only in the inner
// method and the scope, so a single test body serves them.
struct TrackGetter {
    const char* name;
    // Uses WillRepeatedly because the test calls the getter twice on the same mock.
    std::function<void(MockMediaStream& inner, const Tracks& tracks)> expect;
    std::function<Tracks(const LoggingMediaStream& decorator)> call;
    std::string scope;
};

// The table is built on the first call and kept for the rest of the program, so the returned
// reference stays valid.
const std::vector<TrackGetter>& TrackGetters() {
    static const std::vector<TrackGetter> getters = {
        {"GetAudioTracks",
         [](MockMediaStream& inner, const Tracks& tracks) {
             EXPECT_CALL(inner, GetAudioTracks()).WillRepeatedly(Return(tracks));
         },
         [](const LoggingMediaStream& decorator) { return decorator.GetAudioTracks(); }, "MediaStream::GetAudioTracks"},
        {"GetVideoTracks",
         [](MockMediaStream& inner, const Tracks& tracks) {
             EXPECT_CALL(inner, GetVideoTracks()).WillRepeatedly(Return(tracks));
         },
         [](const LoggingMediaStream& decorator) { return decorator.GetVideoTracks(); }, "MediaStream::GetVideoTracks"},
        {"GetTracks",
         [](MockMediaStream& inner, const Tracks& tracks) {
             EXPECT_CALL(inner, GetTracks()).WillRepeatedly(Return(tracks));
         },
         [](const LoggingMediaStream& decorator) { return decorator.GetTracks(); }, "MediaStream::GetTracks"},
    };
    return getters;
}

// Checks the list element by element: real tracks come back decorated, the gap stays a gap, and
// the record names the inner tracks rather than their decorators.
TEST_F(LoggingMediaStreamTest, TrackGettersHandBackNewTrackDecoratorsInTheInnerOrderAndPrintThem) {
    const auto first = std::make_shared<MockMediaStreamTrack>();
    const auto second = std::make_shared<MockMediaStreamTrack>();
    // The null sits between two real tracks so that dropping it, or moving it to the end, would
    // shift the second track and be noticed.
    const Tracks inner = {first, nullptr, second};
    for (const auto& getter : TrackGetters()) {
        SCOPED_TRACE(getter.name);
        log_.Clear();
        auto stream = std::make_shared<MockMediaStream>();
        const LoggingMediaStream decorator(stream, logger_);
        getter.expect(*stream, inner);

        const Tracks tracks = getter.call(decorator);
        // An assertion rather than an expectation, because the code below indexes up to 2 and must
        // not run on a shorter list.
        ASSERT_EQ(tracks.size(), 3u);
        for (const size_t index : {0u, 2u}) {
            // Only the dynamic type shows that decoration happened; the list itself holds plain
            // MediaStreamTrack pointers.
            const auto* decorated = dynamic_cast<const LoggingMediaStreamTrack*>(tracks[index].get());
            ASSERT_NE(decorated, nullptr);
            EXPECT_EQ(decorated->GetInner(), inner[index]);
        }
        // An empty element stays empty, in its place.
        EXPECT_EQ(tracks[1], nullptr);
        // The whole list shares one pair of outer brackets with elements joined by a comma and a
        // space. Addresses are those of first and second, the mocks, and the null element still
        // prints as a track with a null pointer.
        ExpectRecords({{getter.scope, "+"},
                       {getter.scope, "= > [MediaStreamTrack[Pointer=" + PointerText(first.get()) +
                                          "], MediaStreamTrack[Pointer=" + PointerText(nullptr) +
                                          "], MediaStreamTrack[Pointer=" + PointerText(second.get()) + "]]"}});

        // Each call makes new decorators around the same inner tracks.
        const Tracks again = getter.call(decorator);
        // The first list is still alive here, so its addresses cannot have been reused, and
        // different pointers really mean different objects.
        EXPECT_NE(again[0], tracks[0]);
        EXPECT_EQ(TransparentDecoratorHelper::Unwrap(again[0]), TransparentDecoratorHelper::Unwrap(tracks[0]));
    }
}

// With no elements the record keeps its outer brackets, "= > []", which differs from a list
// holding one null track.
TEST_F(LoggingMediaStreamTest, AStreamWithoutTracksGivesAnEmptyListAndEmptyBrackets) {
    EXPECT_CALL(*inner_, GetTracks()).WillOnce(Return(Tracks()));
    EXPECT_TRUE(decorator_->GetTracks().empty());
    ExpectRecords({{"MediaStream::GetTracks", "+"}, {"MediaStream::GetTracks", "= > []"}});
}

// Printing a renderer asks it for its mute state and display size. If those questions went through
// the new decorator they would add Renderer records to the log, so the exact list of two records
// proves that the inner renderer is asked.
TEST_F(LoggingMediaStreamTest, CreateRendererWrapsTheInnerRendererAndPrintsItWithoutARecordOfItsOwn) {
    tavrin::kovra::RendererOptions options;
    options.autoMirroringEnabled = false;
    options.useNullAudioDevice = true;
    // The expected text is taken from the options printer itself, so the test does not depend on
    // the full list of fields.
    const std::string optionsText = RecordText(options);
    // Guards the derived text: were the printer to leave out the options' values, the comparisons
    // below would still match and prove little.
    ASSERT_NE(optionsText.find("autoMirroringEnabled=false"), std::string::npos) << optionsText;

    struct Case {
        const char* name;
        bool withOptions;
    };
    // The two cases reach different overloads of CreateRenderer, yet both are recorded under the
    // same scope name.
    for (const Case& testCase : {Case{"NoOptions", false}, Case{"Options", true}}) {
        SCOPED_TRACE(testCase.name);
        log_.Clear();
        auto stream = std::make_shared<MockMediaStream>();
        const LoggingMediaStream decorator(stream, logger_);
        const auto renderer = std::make_shared<NiceMock<MockRenderer>>();
        ON_CALL(*renderer, IsAudioMuted()).WillByDefault(Return(true));
        // These answers come back in the exit record as "AudioMuted=true" and
        // "Dimensions[width=640, height=480]", which shows that the printer really asked the
        // renderer.
        ON_CALL(*renderer, GetVideoDisplayDimensions()).WillByDefault(Return(tavrin::kovra::Dimensions{640, 480}));
        std::shared_ptr<Renderer> created;
        if (testCase.withOptions) {
            EXPECT_CALL(*stream, CreateRenderer(_)).WillOnce(Invoke([&](const tavrin::kovra::RendererOptions& given) {
                // The options are compared through their printed form, so a field that the printer
                // omits would not be checked here.
                EXPECT_EQ(RecordText(given), optionsText);
                return renderer;
            }));
            created = decorator.CreateRenderer(options);
        } else {
            EXPECT_CALL(*stream, CreateRenderer()).WillOnce(Return(renderer));
            created = decorator.CreateRenderer();
        }

        const auto* decorated = dynamic_cast<const LoggingRenderer*>(created.get());
        ASSERT_NE(decorated, nullptr);
        EXPECT_EQ(decorated->GetInner(), renderer);
        const std::string scope = "MediaStream::CreateRenderer";
        // The entry record is a bare "+" for the overload without arguments and "+ options=[...]"
        // for the other.
        ExpectRecords({{scope, testCase.withOptions ? "+ options=[" + optionsText + "]" : "+"},
                       {scope, "= > [Renderer[Pointer=" + PointerText(renderer.get()) +
                                   ", AudioMuted=true, VideoDisplayDimensions=Dimensions[width=640, height=480]]]"}});

        // The new decorator writes with this stream's logger.
        log_.Clear();
        // The mock has no expectation for MuteAudio; NiceMock accepts the call, and only the two
        // records of the renderer decorator are of interest.
        created->MuteAudio();
        ExpectRecords({{"Renderer::MuteAudio", "+"}, {"Renderer::MuteAudio", "="}});
    }
}

// A null result must not be wrapped, or callers testing for null would see a decorator around
// nothing. The record then shows the null pointer alone, without mute state or dimensions, as
// there is no renderer to ask.
TEST_F(LoggingMediaStreamTest, AnEmptyRendererStaysEmpty) {
    EXPECT_CALL(*inner_, CreateRenderer()).WillOnce(Return(nullptr));
    EXPECT_EQ(decorator_->CreateRenderer(), nullptr);
    ExpectRecords({{"MediaStream::CreateRenderer", "+"},
                   {"MediaStream::CreateRenderer", "= > [Renderer[Pointer=" + PointerText(nullptr) + "]]"}});
}

// Captures the wrapper that the decorator installs on the inner stream, then calls it twice with
// the same stream to look at the records, the arguments and the identity of what the application
// receives.
TEST_F(LoggingMediaStreamTest, TheEndedCallbackReceivesANewDecoratorOfTheEndedStreamBetweenItsRecords) {
    MediaStream::StreamEndedCallback given;
    EXPECT_CALL(*inner_, SetStreamEndedCallback(_)).WillOnce(SaveArg<0>(&given));
    std::vector<std::shared_ptr<MediaStream>> received;
    // Overwritten on each call, so after two calls it holds the count seen during the second one.
    size_t recordsAtCall = 0;
    decorator_->SetStreamEndedCallback(
        [&](const std::shared_ptr<MediaStream>& stream, StreamEndedReason reason, const std::string& description) {
            received.push_back(stream);
            recordsAtCall = log_.Records().size();
            EXPECT_EQ(reason, StreamEndedReason::AppBackground);
            EXPECT_EQ(description, "backgrounded");
        });
    ExpectRecords(
        {{"MediaStream::SetStreamEndedCallback", "+ callback=[true]"}, {"MediaStream::SetStreamEndedCallback", "="}});
    ASSERT_TRUE(given);

    // The wrapper keeps only the logger and the application's callback: it still runs once the decorator is gone.
    const std::weak_ptr<LoggingMediaStream> decoratorAlive = decorator_;
    // Drops the only owning pointer the test has. If the installed wrapper held the decorator as
    // well, the weak pointer would not expire, and decorator, inner stream and callback could keep
    // each other alive.
    decorator_.reset();
    EXPECT_TRUE(decoratorAlive.expired());

    const auto ended = std::make_shared<PrintableMediaStream>();
    log_.Clear();
    given(ended, StreamEndedReason::AppBackground, "backgrounded");
    given(ended, StreamEndedReason::AppBackground, "backgrounded");

    ASSERT_EQ(received.size(), 2u);
    const std::string scope = "MediaStream::SetStreamEndedCallback.StreamEndedCallback";
    const std::string entry =
        "+ mediaStream=[" + ended->OwnText() + "], reason=[app-background], reasonDescription=[backgrounded]";
    // The callback has a scope of its own, made from the name of the setter plus the callback's
    // name, so its records can be told apart from those of setting it.
    ExpectRecords({{scope, entry}, {scope, "="}, {scope, entry}, {scope, "="}});
    // Three records are entry and exit of the first call plus the entry of the second, which
    // proves that the application runs after the entry record and before the exit record.
    EXPECT_EQ(recordsAtCall, 3u);
    for (const auto& stream : received) {
        const auto* decorated = dynamic_cast<const LoggingMediaStream*>(stream.get());
        ASSERT_NE(decorated, nullptr);
        // The decorator wraps exactly the stream that ended, not the one on which the callback was
        // set.
        EXPECT_EQ(decorated->GetInner(), ended);
    }
    // A new decorator on every end.
    EXPECT_NE(received[0], received[1]);
}

// Runs each listed reason through the wrapper and reads the word from the entry record, for
// example "reason=[capacity]" for Capacity.
TEST_F(LoggingMediaStreamTest, TheEndedCallbackWritesReasonsAsTheBackendSpellsThem) {
    MediaStream::StreamEndedCallback given;
    EXPECT_CALL(*inner_, SetStreamEndedCallback(_)).WillOnce(SaveArg<0>(&given));
    // Starts non-null so that the first case can pass only if the application callback ran and was
    // given null.
    std::shared_ptr<MediaStream> received = inner_;
    decorator_->SetStreamEndedCallback(
        [&](const std::shared_ptr<MediaStream>& stream, StreamEndedReason, const std::string&) { received = stream; });
    struct Case {
        StreamEndedReason reason;
        const char* word;
    };
    // Failed and Custom have no word and are written as "reason=[]"; the record alone does not
    // tell these two apart.
    const Case cases[] = {
        {StreamEndedReason::Ended, "ended"},
        {StreamEndedReason::Failed, ""},
        {StreamEndedReason::Censored, "censored"},
        {StreamEndedReason::Maintenance, "maintenance"},
        {StreamEndedReason::Capacity, "capacity"},
        {StreamEndedReason::AppBackground, "app-background"},
        {StreamEndedReason::Custom, ""},
        {StreamEndedReason::Overload, "overload"},
        {StreamEndedReason::KovraStop, "kovra-stop"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.word);
        log_.Clear();
        // An empty stream reaches the application empty, never decorated.
        given(nullptr, testCase.reason, "text");
        EXPECT_EQ(received, nullptr);
        ASSERT_EQ(log_.Records().size(), 2u);
        EXPECT_EQ(log_.Records()[0].message, "+ mediaStream=[MediaStream[Pointer=" + PointerText(nullptr) +
                                                 "]], reason=[" + testCase.word + "], reasonDescription=[text]");
    }
}

// Turning the reason into its word happens before anything is written or forwarded, so a value
// without a word throws with an empty log and an application that was never called.
TEST_F(LoggingMediaStreamTest, AnUnknownReasonFailsBeforeTheApplicationIsCalled) {
    MediaStream::StreamEndedCallback given;
    EXPECT_CALL(*inner_, SetStreamEndedCallback(_)).WillOnce(SaveArg<0>(&given));
    bool called = false;
    decorator_->SetStreamEndedCallback(
        [&](const std::shared_ptr<MediaStream>&, StreamEndedReason, const std::string&) { called = true; });
    log_.Clear();
    // The cast makes a value outside the reasons listed in the previous test, which is the only
    // way to reach the failing conversion.
    EXPECT_THROW(given(inner_, static_cast<StreamEndedReason>(9), "text"), tavrin::system::TavrinException);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log_.Records().empty());
}

// An entry without an exit is how a failed call looks in the log. Checked in both directions: an
// inner stream that throws into the decorator, and an application callback that throws into the
// wrapper. The exception reaches the caller in both cases.
TEST_F(LoggingMediaStreamTest, AnExceptionLeavesOnlyTheEntryRecord) {
    EXPECT_CALL(*inner_, Stop("app-background")).WillOnce(Invoke([](const std::string&) {
        throw std::runtime_error("inner stop failed");
    }));
    EXPECT_THROW(decorator_->Stop("app-background"), std::runtime_error);
    ExpectRecords({{"MediaStream::Stop", "+ reason=[app-background]"}});
    // The scope was left with the exception.
    EXPECT_EQ(RecordedLog::CurrentScope(), "");

    MediaStream::StreamEndedCallback given;
    EXPECT_CALL(*inner_, SetStreamEndedCallback(_)).WillOnce(SaveArg<0>(&given));
    decorator_->SetStreamEndedCallback([](const std::shared_ptr<MediaStream>&, StreamEndedReason, const std::string&) {
        throw std::runtime_error("application failed");
    });
    log_.Clear();
    EXPECT_THROW(given(nullptr, StreamEndedReason::Ended, "done"), std::runtime_error);
    // Only the entry record may be there; the exit record is written after the application
    // returns, which it did not.
    ASSERT_EQ(log_.Records().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is covered by other tests.
    EXPECT_EQ(log_.Records()[0].message.rfind("+ mediaStream=[", 0), 0u);
}

// Decorating must not change how a stream prints. Two layers are stacked over a stream with a text
// of its own, and each way of printing has to give that text.
TEST_F(LoggingMediaStreamTest, PrintsLikeTheSdkStreamBeneathAnyNumberOfLayers) {
    const auto sdkStream = std::make_shared<PrintableMediaStream>();
    const std::shared_ptr<MediaStream> once = std::make_shared<LoggingMediaStream>(sdkStream, logger_);
    const auto twice = std::make_shared<LoggingMediaStream>(once, logger_);
    const std::string own = sdkStream->OwnText();

    EXPECT_EQ(Text(std::shared_ptr<MediaStream>(twice)), own);
    // Printing through the IPrintable base takes a different route than the shared pointer, so
    // both are checked for the outer layer.
    EXPECT_EQ(RecordText(static_cast<const tavrin::system::IPrintable&>(*twice)), own);
    EXPECT_EQ(Text(once), own);
    EXPECT_EQ(Text(std::shared_ptr<MediaStream>(sdkStream)), own);

    // In a record too, and printing writes no record of its own.
    MediaStream::StreamEndedCallback given;
    EXPECT_CALL(*inner_, SetStreamEndedCallback(_)).WillOnce(SaveArg<0>(&given));
    decorator_->SetStreamEndedCallback(
        [](const std::shared_ptr<MediaStream>&, StreamEndedReason, const std::string&) {});
    log_.Clear();
    // The stream passed in already has two layers and the wrapper adds one more for the
    // application, yet the record still shows the innermost text.
    given(twice, StreamEndedReason::Ended, "");
    ASSERT_EQ(log_.Records().size(), 2u);
    EXPECT_EQ(log_.Records()[0].message, "+ mediaStream=[" + own + "], reason=[ended], reasonDescription=[]");
}

// The counterpart of the previous test: the mock has no text of its own, so the printer falls back
// to a pointer, and the question becomes whose address is shown.
TEST_F(LoggingMediaStreamTest, AStreamOfAnotherClassPrintsThePointerItWasGiven) {
    const std::shared_ptr<MediaStream> plain = inner_;
    EXPECT_EQ(Text(plain), "MediaStream[Pointer=" + PointerText(plain.get()) + "]");
    // Through a decorator, the address is the decorator's: the one the printer was handed.
    const std::shared_ptr<MediaStream> decorated = decorator_;
    EXPECT_EQ(Text(decorated), "MediaStream[Pointer=" + PointerText(decorated.get()) + "]");
    EXPECT_EQ(Text(std::shared_ptr<MediaStream>()), "MediaStream[Pointer=" + PointerText(nullptr) + "]");
}

// Two layers lead from twice through decorator_ to inner_. Both helper functions go all the way
// down, while GetInner removes a single layer, which here already gives inner_.
TEST_F(LoggingMediaStreamTest, UnwrapsToTheInnermostStream) {
    const std::shared_ptr<MediaStream> twice = std::make_shared<LoggingMediaStream>(decorator_, logger_);
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(twice), inner_);
    EXPECT_EQ(TransparentDecoratorHelper::UnwrapDecorator<LoggingMediaStream>(twice), inner_);
    EXPECT_EQ(decorator_->GetInner(), inner_);
    // Unwrapping does not count as a call on the stream and leaves no record.
    EXPECT_TRUE(log_.Records().empty());
}

// Adds a parameter to the stream fixture, so the same body runs once for each way of declining
// records.
class DeclinedMediaStreamRecordsTest : public LoggingMediaStreamTest, public ::testing::WithParamInterface<Decline> {};

// The results must be the same as with logging on, so that switching records off never changes
// what the application receives, while the cost of building texts disappears.
TEST_P(DeclinedMediaStreamRecordsTest, DecoratesResultsAndRunsCallbacksWithoutFormattingAnything) {
    const auto logger = KeyedLogger();
    const auto inner = std::make_shared<MockMediaStream>();
    LoggingMediaStream decorator(inner, logger);
    const auto track = std::make_shared<MockMediaStreamTrack>();
    // The renderer printer would ask these; nothing may.
    const auto renderer = std::make_shared<MockRenderer>();
    // Zero expected calls turn any question from the renderer printer into a failure, which
    // reveals formatting even when its text would be thrown away.
    EXPECT_CALL(*renderer, IsAudioMuted()).Times(0);
    EXPECT_CALL(*renderer, GetVideoDisplayDimensions()).Times(0);
    EXPECT_CALL(*inner, GetTracks()).WillOnce(Return(Tracks{track}));
    EXPECT_CALL(*inner, CreateRenderer()).WillOnce(Return(renderer));
    MediaStream::StreamEndedCallback given;
    EXPECT_CALL(*inner, SetStreamEndedCallback(_)).WillOnce(SaveArg<0>(&given));
    const auto ended = std::make_shared<PrintableMediaStream>();
    std::shared_ptr<MediaStream> received;

    {
        // Lives until the end of the block, so the getters, the setter and the callback below run
        // while records are declined; the checks after the block look at what they left behind.
        const DeclinedRecords declined(GetParam(), kChannel);
        const Tracks tracks = decorator.GetTracks();
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_NE(dynamic_cast<const LoggingMediaStreamTrack*>(tracks[0].get()), nullptr);
        // The temporary renderer lives until the end of the whole statement, so the raw pointer is
        // still valid for the cast and the comparison.
        EXPECT_NE(dynamic_cast<const LoggingRenderer*>(decorator.CreateRenderer().get()), nullptr);
        decorator.SetStreamEndedCallback([&](const std::shared_ptr<MediaStream>& stream, StreamEndedReason,
                                             const std::string&) { received = stream; });
        // Called inside the block on purpose, because the wrapper writes its records when it runs
        // and not when it is installed.
        given(ended, StreamEndedReason::Ended, "");
    }

    EXPECT_NE(dynamic_cast<const LoggingMediaStream*>(received.get()), nullptr);
    // The stream counts how often it is printed. An empty log alone would not show that its text
    // was built and then dropped.
    EXPECT_EQ(ended->prints, 0);
    EXPECT_TRUE(log_.Records().empty());
}

// The parameter's printed form becomes part of the test name, so it has to be unique and made of
// characters that GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Declines, DeclinedMediaStreamRecordsTest,
                         ::testing::Values(Decline::ByLevelFilter, Decline::ByKeyReduction),
                         ::testing::PrintToStringParamName());

}  // namespace
