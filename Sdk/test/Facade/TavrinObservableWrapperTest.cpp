/*
 * Tests the wrappers that put a typed public interface over a core observable property. The usual
 * course is to create a hot property as the core side, wrap it, subscribe a recording block, then
 * change the value from either end and compare what the block and the property hold. A template
 * runs that sequence for a range of value kinds, while separate tests cover replay and filtering,
 * delivery threads, date rounding, and values that cannot be converted. The order of declarations
 * matters: a recorder precedes the subscription that points to it, so the subscription is
 * destroyed first.
 */
#include "Sdk/Facade/TavrinGenericException.h"
#include "Sdk/Facade/TavrinInvalidArgumentException.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"

#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/NullObservableProperty.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

template <typename T>
std::shared_ptr<common::Observable<T>> ObservableHot(const T& value) {
    // Returned as the base Observable, which the wrappers accept; the tests keep this pointer to
    // set and read the core value without going through the wrapper.
    return sdk::api::common::HotObservableProperty<T>::CreateHotObservableProperty(value);
}

// Records what a subscription delivers.
template <typename V>
struct ObservableDeliveries {
    std::vector<V> values;
    std::function<void(const TavrinObservableChange<V>&)> Block() {
        // The block holds a plain pointer to this object, so the recorder has to stay in place and
        // outlive the subscription. Deliveries are appended without a lock.
        return [this](const TavrinObservableChange<V>& change) { values.push_back(change.value()); };
    }
};

std::string ObservableExceptionText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& exception) {
        return exception.what();
    }
    return "<nothing thrown>";
}

bool ObservableEndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(TavrinObservableTest, TheBaseServesNothing) {
    TavrinObservable<TavrinString> bare;
    // Each call is a separate function so that the exception from one does not keep the rest from
    // running; the index in the failure message says which one returned.
    const std::vector<std::function<void()>> calls = {
        [&] { bare.subscribe([](const TavrinObservableChange<TavrinString>&) {}); },
        [&] { bare.hasValue(); },
        [&] { bare.getValue(); },
        [&] { bare.getValueOrDefault(); },
        [&] { bare.setValue(std::string("x")); },
    };
    for (size_t index = 0; index < calls.size(); ++index) {
        try {
            calls[index]();
            ADD_FAILURE() << "call " << index << " returned";
        } catch (const TavrinGenericException& exception) {
            EXPECT_EQ(exception.name(), "NSGenericException");
            EXPECT_EQ(exception.reason(), "TavrinObservable should never be instantiated");
        }
    }
}

TEST(TavrinObservableTest, StringSubscriptionReplaysFiltersAndEndsWithItsDisposable) {
    const auto property = ObservableHot<std::string>("abc");
    TavrinObservableStringWrapper observable(property);
    ObservableDeliveries<TavrinString> first;
    std::shared_ptr<TavrinDisposable> subscription = observable.subscribe(first.Block());
    // The current value arrives inside subscribe.
    ASSERT_EQ(first.values, std::vector<TavrinString>{std::string("abc")});

    // Setting "abc" again delivers nothing because the value is unchanged, so only "abd" is added.
    observable.setValue(std::string("abc"));
    observable.setValue(std::string("abd"));
    EXPECT_EQ(first.values, (std::vector<TavrinString>{std::string("abc"), std::string("abd")}));

    ObservableDeliveries<TavrinString> second;
    const std::shared_ptr<TavrinDisposable> other = observable.subscribe(second.Block());
    // This is the test's only reference to the disposable, so resetting it ends the first
    // subscription; "abe" then reaches the second recorder alone, while the first stays at two
    // values.
    subscription.reset();
    property->SetValue("abe");
    EXPECT_EQ(first.values.size(), 2u);
    EXPECT_EQ(second.values, (std::vector<TavrinString>{std::string("abd"), std::string("abe")}));

    // A core text that is not UTF-8 arrives absent; an absent text sets the empty text.
    property->SetValue("\xff");
    EXPECT_EQ(second.values.back(), std::nullopt);
    EXPECT_EQ(observable.getValue(), std::nullopt);
    observable.setValue(std::nullopt);
    EXPECT_EQ(property->GetValue(), "");
    // The explicit length keeps the zero byte and the text behind it in the core value. The public
    // text ends at that byte, so the read gives "ab".
    property->SetValue(std::string("ab\0cd", 5));
    EXPECT_EQ(observable.getValue(), TavrinString("ab"));
}

TEST(TavrinObservableTest, DeliversOnTheThreadThatSetsTheValue) {
    const auto property = ObservableHot<bool>(false);
    TavrinObservableBoolWrapper observable(property);
    std::vector<std::thread::id> threads;
    const auto subscription = observable.subscribe([&threads](const TavrinObservableChange<std::optional<bool>>&) {
        threads.push_back(std::this_thread::get_id());
    });
    std::thread setter([&property] { property->SetValue(true); });
    // The id has to be taken before join, after which get_id returns the id of no thread.
    const std::thread::id setterId = setter.get_id();
    setter.join();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[1], setterId);
}

// One observable of each value kind: the core value read and delivered in its public form, a public
// value written back, and what an absent public value writes.
template <typename Wrapper, typename T, typename V, typename Same>
void ExpectValueKind(const char* name, const T& initial, const V& expected, const V& written, const T& writtenCore,
                     const T& absentCore, Same same) {
    SCOPED_TRACE(name);
    // Requires writtenCore to differ from initial, since an unchanged value is not delivered and
    // the count of two below would fail. The written value also has to survive the trip to the
    // core and back without loss, as judged by same.
    const auto property = ObservableHot<T>(initial);
    Wrapper observable(property);
    EXPECT_TRUE(observable.hasValue());
    // The comparison is passed in because some kinds are shared pointers, where == would compare
    // addresses rather than contents.
    EXPECT_TRUE(same(observable.getValue(), expected));
    EXPECT_TRUE(same(observable.getValueOrDefault(), expected));
    ObservableDeliveries<V> delivered;
    const auto subscription = observable.subscribe(delivered.Block());
    ASSERT_EQ(delivered.values.size(), 1u);
    EXPECT_TRUE(same(delivered.values[0], expected));

    observable.setValue(written);
    EXPECT_TRUE(property->GetValue() == writtenCore);
    ASSERT_EQ(delivered.values.size(), 2u);
    EXPECT_TRUE(same(delivered.values[1], written));

    // V() is an empty optional or a null pointer, depending on the kind. Only the core value is
    // checked: for bool the absent value writes false again, so there is no third delivery to
    // count on.
    observable.setValue(V());
    EXPECT_TRUE(property->GetValue() == absentCore);
}

template <typename V>
bool ObservableEqual(const V& left, const V& right) {
    return left == right;
}

TEST(TavrinObservableTest, EachValueKind) {
    using CoreTime = TavrinObservableDateWrapper::CoreTime;
    ExpectValueKind<TavrinObservableStringWrapper>("string", std::string("a"), TavrinString("a"), TavrinString("b"),
                                                   std::string("b"), std::string(), ObservableEqual<TavrinString>);
    ExpectValueKind<TavrinObservableBoolWrapper>("bool", true, std::optional<bool>(true), std::optional<bool>(false),
                                                 false, false, ObservableEqual<std::optional<bool>>);
    // UINT64_MAX shows that the full unsigned range gets through; a step through a 32-bit or
    // floating-point type would change it.
    ExpectValueKind<TavrinObservableNSUIntegerWrapper>("unsigned", 7ul, std::optional<uint64_t>(7),
                                                       std::optional<uint64_t>(UINT64_MAX), 18446744073709551615ul, 0ul,
                                                       ObservableEqual<std::optional<uint64_t>>);
    // The core counts microseconds, the public date holds seconds cut to the millisecond: 1500999
    // us becomes 1500 ms and is read as 1.5, and 2.25 is written back as 2250000 us. An absent
    // date writes the default time point.
    ExpectValueKind<TavrinObservableDateWrapper>(
        "date", CoreTime(std::chrono::microseconds(1500999)),
        std::optional<TavrinDate>(TavrinDate(std::chrono::duration<double>(1.5))),
        std::optional<TavrinDate>(TavrinDate(std::chrono::duration<double>(2.25))),
        CoreTime(std::chrono::microseconds(2250000)), CoreTime(), ObservableEqual<std::optional<TavrinDate>>);
    ExpectValueKind<TavrinObservableDurationWrapper>(
        "duration", std::chrono::milliseconds(1500), std::make_shared<TavrinDuration>(1.5),
        std::make_shared<TavrinDuration>(0.25), std::chrono::milliseconds(250), std::chrono::milliseconds(0),
        [](const std::shared_ptr<TavrinDuration>& left, const std::shared_ptr<TavrinDuration>& right) {
            return left && right && left->seconds() == right->seconds();
        });
    // For the enum kinds an absent value writes a real member, here Participant, so the core
    // cannot tell it apart from that member being set. The fallback is spelled out for each kind,
    // so a change to it shows up here.
    ExpectValueKind<TavrinObservableMemberRoleWrapper>(
        "member role", room::MemberRole::Presenter, std::optional<TavrinMemberRole>(TavrinMemberRole::Presenter),
        std::optional<TavrinMemberRole>(TavrinMemberRole::Audience), room::MemberRole::Audience,
        room::MemberRole::Participant, ObservableEqual<std::optional<TavrinMemberRole>>);
    ExpectValueKind<TavrinObservableMemberStateWrapper>(
        "member state", room::MemberState::Offline, std::optional<TavrinMemberState>(TavrinMemberState::Offline),
        std::optional<TavrinMemberState>(TavrinMemberState::HandRaised), room::MemberState::HandRaised,
        room::MemberState::Active, ObservableEqual<std::optional<TavrinMemberState>>);
    ExpectValueKind<TavrinObservableStreamTypeWrapper>(
        "stream type", room::StreamType::Audio, std::optional<TavrinStreamType>(TavrinStreamType::Audio),
        std::optional<TavrinStreamType>(TavrinStreamType::Presentation), room::StreamType::Presentation,
        room::StreamType::User, ObservableEqual<std::optional<TavrinStreamType>>);
    ExpectValueKind<TavrinObservableTrackStateWrapper>(
        "track state", room::TrackState::TrackEnded, std::optional<TavrinTrackState>(TavrinTrackState::TrackEnded),
        std::optional<TavrinTrackState>(TavrinTrackState::TrackDisabled), room::TrackState::TrackDisabled,
        room::TrackState::TrackEnabled, ObservableEqual<std::optional<TavrinTrackState>>);
    ExpectValueKind<TavrinObservableRoomTypeWrapper>(
        "room type", room::RoomType::Channel, std::optional<TavrinRoomType>(TavrinRoomType::Channel),
        std::optional<TavrinRoomType>(TavrinRoomType::TownHall), room::RoomType::TownHall, room::RoomType::DirectChat,
        ObservableEqual<std::optional<TavrinRoomType>>);

    tavrin::kovra::MediaStreamEndedInfo streamEnded;
    streamEnded.State = tavrin::kovra::StreamEndedState::EndedByPlatform;
    streamEnded.Reason = tavrin::kovra::StreamEndedReason::Maintenance;
    streamEnded.Description = "maintenance";
    auto writtenStream = std::make_shared<facade::kovra::TavrinMediaStreamEndedInfo>();
    // Only the description is set. The expected core value below therefore pins what the untouched
    // fields become: NotEnded for the state and Ended for the reason.
    writtenStream->setReasonDescription(std::string("written"));
    tavrin::kovra::MediaStreamEndedInfo writtenStreamCore;
    writtenStreamCore.State = tavrin::kovra::StreamEndedState::NotEnded;
    writtenStreamCore.Reason = tavrin::kovra::StreamEndedReason::Ended;
    writtenStreamCore.Description = "written";
    tavrin::kovra::MediaStreamEndedInfo zeroStream;
    zeroStream.Reason = tavrin::kovra::StreamEndedReason::Ended;
    ExpectValueKind<TavrinObservableMediaStreamEndedInfoWrapper>(
        "media stream ended info", streamEnded,
        std::make_shared<facade::kovra::TavrinMediaStreamEndedInfo>(&streamEnded), writtenStream, writtenStreamCore,
        zeroStream,
        [](const std::shared_ptr<facade::kovra::TavrinMediaStreamEndedInfo>& left,
           const std::shared_ptr<facade::kovra::TavrinMediaStreamEndedInfo>& right) {
            return left && right && left->nativeMediaStreamEndedInfo() == right->nativeMediaStreamEndedInfo();
        });

    tavrin::kovra::PublisherEndedInfo publisherEnded;
    publisherEnded.hasEnded = true;
    publisherEnded.reason = tavrin::kovra::StreamEndedReason::Overload;
    publisherEnded.reasonDescription = "overload";
    auto writtenPublisher = std::make_shared<facade::kovra::TavrinPublisherEndedInfo>();
    writtenPublisher->setHasEnded(true);
    tavrin::kovra::PublisherEndedInfo writtenPublisherCore;
    writtenPublisherCore.hasEnded = true;
    writtenPublisherCore.reason = tavrin::kovra::StreamEndedReason::Ended;
    // An unset public description becomes the literal text "null" here, whereas an absent object,
    // as zeroPublisher shows, leaves the core's default description.
    writtenPublisherCore.reasonDescription = "null";
    tavrin::kovra::PublisherEndedInfo zeroPublisher;
    zeroPublisher.reason = tavrin::kovra::StreamEndedReason::Ended;
    ExpectValueKind<TavrinObservablePublisherEndedInfoWrapper>(
        "publisher ended info", publisherEnded,
        std::make_shared<facade::kovra::TavrinPublisherEndedInfo>(&publisherEnded), writtenPublisher,
        writtenPublisherCore, zeroPublisher,
        [](const std::shared_ptr<facade::kovra::TavrinPublisherEndedInfo>& left,
           const std::shared_ptr<facade::kovra::TavrinPublisherEndedInfo>& right) {
            return left && right && left->nativePublisherEndedInfo() == right->nativePublisherEndedInfo();
        });
}

TEST(TavrinObservableTest, RequestStatusValuesAreNewObjectsAndAbsentSetsZero) {
    const auto property = ObservableHot<common::RequestStatus>(common::RequestStatus::kGone);
    TavrinObservableRequestStatusWrapper observable(property);
    const auto first = observable.getValue();
    const auto second = observable.getValue();
    ASSERT_NE(first, nullptr);
    // Compares addresses. Both objects are still alive, so a difference proves that each read made
    // its own.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->status(), TavrinRequestStatus::Gone);
    EXPECT_EQ(second->status(), TavrinRequestStatus::Gone);
    observable.setValue(std::make_shared<TavrinRequestStatusObject>(TavrinRequestStatus::RateLimited));
    EXPECT_EQ(property->GetValue(), common::RequestStatus::kRateLimited);
    // A null object writes the number 0, which is not among the known RequestStatus numbers in
    // TavrinConverterTest; the cast lets the test compare the bare number.
    observable.setValue(nullptr);
    EXPECT_EQ(static_cast<int32_t>(property->GetValue()), 0);
}

TEST(TavrinObservableTest, DatesToTheMillisecondTowardZero) {
    using CoreTime = TavrinObservableDateWrapper::CoreTime;
    struct Case {
        int64_t microseconds;
        double seconds;
    };
    // Cut toward zero, not down: -1500 us is -1.5 ms and gives -0.001, where rounding down would
    // give -0.002. 1234567 us loses its last 567 and gives 1.234.
    for (const Case& c : std::vector<Case>{{1234567, 1.234}, {-1500, -0.001}, {1500999, 1.5}, {0, 0}}) {
        const CoreTime time{std::chrono::microseconds(c.microseconds)};
        EXPECT_DOUBLE_EQ(TavrinObservableDateWrapper::convertToObjCType(&time)->time_since_epoch().count(), c.seconds)
            << c.microseconds;
    }
    // The same rule on the way back: -0.0015 s becomes -1 ms, that is -1000 us, and 1.9999 s
    // becomes 1999 ms rather than 2000.
    for (const Case& c : std::vector<Case>{{-1000, -0.0015}, {1999000, 1.9999}, {0, 0}}) {
        const CoreTime time =
            TavrinObservableDateWrapper::convertToCppType(TavrinDate(std::chrono::duration<double>(c.seconds)));
        EXPECT_EQ(time.time_since_epoch().count(), c.microseconds) << c.seconds;
    }
    // An absent date and a date at the epoch give the same core value.
    EXPECT_EQ(TavrinObservableDateWrapper::convertToCppType(std::nullopt).time_since_epoch().count(), 0);
}

TEST(TavrinObservableTest, AnUnconvertibleChangeIsLoggedAndSkipped) {
    const auto property = ObservableHot<room::MemberRole>(room::MemberRole::Moderator);
    TavrinObservableMemberRoleWrapper observable(property);
    ObservableDeliveries<std::optional<TavrinMemberRole>> delivered;
    const auto subscription = observable.subscribe(delivered.Block());
    {
        const test::CapturingLogSink log;
        // 9 is outside the known roles 0 to 3. The conversion fails inside the delivery, and the
        // exception must not come back out through the setter, which knows nothing of the
        // subscriber.
        EXPECT_NO_THROW(property->SetValue(static_cast<room::MemberRole>(9)));
        bool logged = false;
        for (const auto& line : log.Lines()) {
            // The conditions have to hold together on a single line. find(...) == 0 means the
            // message starts with that text; the converter's own text may stand anywhere in it.
            // Other records are allowed.
            logged |= line.channel == "ApiObjC" && line.level == static_cast<int>(logging::LogLevel::Error) &&
                      line.message.find("TavrinObservableMemberRoleWrapper::subscribe: Skipping a change") == 0 &&
                      line.message.find("Unable to convert C++ MemberRole [9]") != std::string::npos;
        }
        EXPECT_TRUE(logged);
    }
    // Reading it is still refused.
    EXPECT_THROW(observable.getValue(), system::TavrinException);
    // The skipped change does not end the subscription: Audience still arrives, and the list of
    // exactly two values shows that 9 left no entry.
    property->SetValue(room::MemberRole::Audience);
    EXPECT_EQ(delivered.values,
              (std::vector<std::optional<TavrinMemberRole>>{TavrinMemberRole::Moderator, TavrinMemberRole::Audience}));
    // 4 is one past the last known role. The conversion throws before the property is written, so
    // Audience stays.
    EXPECT_THROW(observable.setValue(static_cast<TavrinMemberRole>(4)), system::TavrinException);
    EXPECT_EQ(property->GetValue(), room::MemberRole::Audience);
}

TEST(TavrinObservableTest, NullPropertyAndMissingArguments) {
    const auto nullDelay =
        std::make_shared<sdk::api::common::internal::NullObservableProperty<std::chrono::milliseconds>>();
    TavrinObservableDurationWrapper delay(nullDelay);
    EXPECT_FALSE(delay.hasValue());
    EXPECT_DOUBLE_EQ(delay.getValueOrDefault()->seconds(), 0);
    EXPECT_TRUE(
        ObservableEndsWith(ObservableExceptionText([&] { delay.getValue(); }), ": Null observable has no value"));
    {
        const test::CapturingLogSink log;
        // Subscribing to the null property yields no disposable, and the wrapper reports that as
        // an exception instead of returning an empty handle.
        EXPECT_TRUE(ObservableEndsWith(ObservableExceptionText([&] { delay.subscribe([](const auto&) {}); }),
                                       ": disposable cannot be null"));
        bool logged = false;
        for (const auto& line : log.Lines()) {
            logged |= line.channel == "Assert" && line.level == static_cast<int>(logging::LogLevel::Warn) &&
                      ObservableEndsWith(line.message, ": disposable cannot be null");
        }
        EXPECT_TRUE(logged);
    }
    {
        const test::CapturingLogSink log;
        EXPECT_TRUE(ObservableEndsWith(ObservableExceptionText([] { TavrinObservableStringWrapper{nullptr}; }),
                                       ": observable cannot be null"));
        bool logged = false;
        for (const auto& line : log.Lines()) {
            // Logged at Error, while the missing disposable above is logged at Warn. The message
            // has to start with the path of the wrapper's source file.
            logged |= line.channel == "Assert" && line.level == static_cast<int>(logging::LogLevel::Error) &&
                      line.message.find("Sdk/src/Facade/TavrinObservableWrapper.cpp:") == 0;
        }
        EXPECT_TRUE(logged);
    }
    const test::CapturingLogSink log;
    TavrinObservableStringWrapper text(ObservableHot<std::string>("a"));
    try {
        // nullptr gives an empty block. It has to be refused up front, because the replay inside
        // subscribe would call it at once.
        text.subscribe(nullptr);
        ADD_FAILURE() << "an empty block was taken";
    } catch (const TavrinInvalidArgumentException& exception) {
        EXPECT_EQ(exception.name(), "NSInvalidArgumentException");
        EXPECT_EQ(exception.reason(), "block is null");
    }
    EXPECT_TRUE(log.Contains("TavrinObservableStringWrapper::subscribe: block is null"));
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
