#pragma once

#include "Sdk/Facade/Kovra/TavrinMediaStreamEndedInfo.h"
#include "Sdk/Facade/Kovra/TavrinPublisherEndedInfo.h"
#include "Sdk/Facade/TavrinDate.h"
#include "Sdk/Facade/TavrinDisposableWrapper.h"
#include "Sdk/Facade/TavrinDuration.h"
#include "Sdk/Facade/TavrinMemberRole.h"
#include "Sdk/Facade/TavrinMemberState.h"
#include "Sdk/Facade/TavrinObservable.h"
#include "Sdk/Facade/TavrinRequestStatusObject.h"
#include "Sdk/Facade/TavrinRoomType.h"
#include "Sdk/Facade/TavrinStreamType.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Facade/TavrinTrackState.h"

#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/MediaStreamEndedInfo.h"
#include "Sdk/Kovra/PublisherEndedInfo.h"
#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/MemberState.h"
#include "Sdk/Room/RoomType.h"
#include "Sdk/Room/StreamType.h"
#include "Sdk/Room/TrackState.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace facade {

// What every typed observable shares, kept out of the template.
class TavrinObservableWrapperSupport {
public:
    TavrinObservableWrapperSupport() = delete;

    // Throws TavrinException "observable cannot be null" (logged at Error) for an empty property.
    static void RequireObservable(bool present);
    // Refuses an empty block at the call: logs "<class>::subscribe: block is null" at Error and throws
    // TavrinInvalidArgumentException.
    [[noreturn]] static void RefuseEmptyBlock(const char* className);
    // A change whose value has no public form is logged at Error and not delivered, so that the failure
    // stays out of the core's delivery.
    static void ReportSkippedChange(const char* className, const std::exception& failure);
};

// Whether Derived's public value holds the core value itself, checked in place once made there
// (static void adoptObjCType(V*)), so that a read neither copies nor moves it.
template <typename Derived, typename V, typename = void>
struct TavrinObservableAdoptsCoreValue : std::false_type {};
template <typename Derived, typename V>
struct TavrinObservableAdoptsCoreValue<Derived, V, std::void_t<decltype(Derived::adoptObjCType(std::declval<V*>()))>>
    : std::true_type {};

// Whether Derived can convert a core value into a public value it overwrites
// (static void convertIntoObjCType(const T*, V*)), reusing what that value holds (a text's buffer).
template <typename Derived, typename T, typename V, typename = void>
struct TavrinObservableConvertsInPlace : std::false_type {};
template <typename Derived, typename T, typename V>
struct TavrinObservableConvertsInPlace<
    Derived, T, V, std::void_t<decltype(Derived::convertIntoObjCType(std::declval<const T*>(), std::declval<V*>()))>>
    : std::true_type {};

// A typed observable over one core property of T, handing the application values of type V.
// Derived names itself (kClassName) and converts: static V convertToObjCType(const T*) and
// static T convertToCppType(const V&).
template <typename T, typename V, typename Derived>
class TavrinObservableWrapper : public TavrinObservable<V> {
public:
    using CoreValue = T;
    using ChangeBlock = typename TavrinObservable<V>::ChangeBlock;

    explicit TavrinObservableWrapper(const std::shared_ptr<common::Observable<T>>& observable)
        : wrappedObservable_(observable) {
        TavrinObservableWrapperSupport::RequireObservable(wrappedObservable_ != nullptr);
    }

    // A hot property replays its value inside this call; later changes arrive on the thread that sets them.
    // The change is the block's for the duration of the call only: copy what is kept. Throws TavrinException
    // "disposable cannot be null" when the property gives no subscription.
    std::shared_ptr<TavrinDisposable> subscribe(const ChangeBlock& block) override {
        if (!block) {
            TavrinObservableWrapperSupport::RefuseEmptyBlock(Derived::kClassName);
        }
        std::unique_ptr<common::Disposable> subscription;
        if constexpr (TavrinObservableConvertsInPlace<Derived, T, V>::value) {
            subscription = wrappedObservable_->Subscribe(
                [block](const common::ObservableChange<T>& change) { DeliverInPlace(block, change); });
        } else {
            subscription = wrappedObservable_->Subscribe(
                [block](const common::ObservableChange<T>& change) { DeliverConverted(block, change); });
        }
        return std::make_shared<TavrinDisposableWrapper>(std::move(subscription));
    }

    bool hasValue() const override { return wrappedObservable_->HasValue(); }

    V getValue() const override {
        return FromCore([this] { return wrappedObservable_->GetValue(); });
    }

    V getValueOrDefault() const override {
        return FromCore([this] { return wrappedObservable_->GetValueOrDefault(); });
    }

    void setValue(const V& value) override { wrappedObservable_->SetValue(Derived::convertToCppType(value)); }

private:
    // A change made for one delivery. The converted value is built in the change itself; a failure of the
    // block is not one of the conversion and goes on to the core as it is.
    static void DeliverConverted(const ChangeBlock& block, const common::ObservableChange<T>& change) {
        bool converted = false;
        try {
            const TavrinObservableChange<V> objcChange(Derived::convertToObjCType(&change.value));
            converted = true;
            block(objcChange);
        } catch (const std::exception& failure) {
            if (converted) {
                throw;
            }
            TavrinObservableWrapperSupport::ReportSkippedChange(Derived::kClassName, failure);
        }
    }

    // The delivering thread's change of this value type, converted into again for every delivery so that
    // the value keeps its storage: a text costs its copy and no allocation once its buffer is large enough.
    // A delivery made from inside a block on the same thread finds it in use and makes its own.
    struct ReusedChange {
        bool inUse = false;
        TavrinObservableChange<V> change{V()};
    };
    class ReusedChangeUse {
    public:
        explicit ReusedChangeUse(ReusedChange& reused) : reused_(reused) { reused_.inUse = true; }
        ReusedChangeUse(const ReusedChangeUse&) = delete;
        ReusedChangeUse& operator=(const ReusedChangeUse&) = delete;
        ~ReusedChangeUse() { reused_.inUse = false; }

    private:
        ReusedChange& reused_;
    };

    static void DeliverInPlace(const ChangeBlock& block, const common::ObservableChange<T>& change) {
        static thread_local ReusedChange reused;
        if (reused.inUse) {
            DeliverConverted(block, change);
            return;
        }
        const ReusedChangeUse use(reused);
        try {
            Derived::convertIntoObjCType(&change.value, &reused.change.valueTypeless_);
        } catch (const std::exception& failure) {
            TavrinObservableWrapperSupport::ReportSkippedChange(Derived::kClassName, failure);
            return;
        }
        block(reused.change);
    }

    // A value direct-initialised from this is the one `read` returns, made in the value's own storage.
    template <typename Read>
    struct CoreRead {
        const Read& read;
        operator T() const { return read(); }
    };

    // A function of its own, so that the value is returned where it was made (no move of the text).
    template <typename Read>
    static V AdoptFromCore(const Read& read) {
        V value(std::in_place, CoreRead<Read>{read});
        Derived::adoptObjCType(&value);
        return value;
    }

    template <typename Read>
    static V FromCore(const Read& read) {
        if constexpr (TavrinObservableAdoptsCoreValue<Derived, V>::value) {
            return AdoptFromCore(read);
        } else {
            const T value = read();
            return Derived::convertToObjCType(&value);
        }
    }

    const std::shared_ptr<common::Observable<T>> wrappedObservable_;
};

// Texts: an absent text sets the empty text; a core text that is not UTF-8 arrives absent.
class TavrinObservableStringWrapper final
    : public TavrinObservableWrapper<std::string, TavrinString, TavrinObservableStringWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableStringWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static TavrinString convertToObjCType(const std::string* value);
    // Checks a core text made in the public text in place.
    static void adoptObjCType(TavrinString* value);
    static void convertIntoObjCType(const std::string* value, TavrinString* target);
    static std::string convertToCppType(const TavrinString& value);
};

// Flags: absent sets false.
class TavrinObservableBoolWrapper final
    : public TavrinObservableWrapper<bool, std::optional<bool>, TavrinObservableBoolWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableBoolWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::optional<bool> convertToObjCType(const bool* value);
    static bool convertToCppType(const std::optional<bool>& value);
};

// Unsigned counts: absent sets 0.
class TavrinObservableNSUIntegerWrapper final
    : public TavrinObservableWrapper<unsigned long, std::optional<uint64_t>, TavrinObservableNSUIntegerWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableNSUIntegerWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::optional<uint64_t> convertToObjCType(const unsigned long* value);
    static unsigned long convertToCppType(const std::optional<uint64_t>& value);
};

// The core's instants in microseconds, to the millisecond each way (truncated toward zero); absent sets
// the epoch.
class TavrinObservableDateWrapper final
    : public TavrinObservableWrapper<std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>,
                                     std::optional<TavrinDate>, TavrinObservableDateWrapper> {
public:
    using CoreTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    static constexpr const char* kClassName = "TavrinObservableDateWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::optional<TavrinDate> convertToObjCType(const CoreTime* value);
    static CoreTime convertToCppType(const std::optional<TavrinDate>& value);
};

// Milliseconds as a new TavrinDuration each time; absent sets 0 ms.
class TavrinObservableDurationWrapper final
    : public TavrinObservableWrapper<std::chrono::milliseconds, std::shared_ptr<TavrinDuration>,
                                     TavrinObservableDurationWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableDurationWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::shared_ptr<TavrinDuration> convertToObjCType(const std::chrono::milliseconds* value);
    static std::chrono::milliseconds convertToCppType(const std::shared_ptr<TavrinDuration>& value);
};

// The room enumerations, through their converters; absent converts the public number 0.
class TavrinObservableMemberRoleWrapper final
    : public TavrinObservableWrapper<room::MemberRole, std::optional<TavrinMemberRole>,
                                     TavrinObservableMemberRoleWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableMemberRoleWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::optional<TavrinMemberRole> convertToObjCType(const room::MemberRole* value);
    static room::MemberRole convertToCppType(const std::optional<TavrinMemberRole>& value);
};

class TavrinObservableMemberStateWrapper final
    : public TavrinObservableWrapper<room::MemberState, std::optional<TavrinMemberState>,
                                     TavrinObservableMemberStateWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableMemberStateWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::optional<TavrinMemberState> convertToObjCType(const room::MemberState* value);
    static room::MemberState convertToCppType(const std::optional<TavrinMemberState>& value);
};

class TavrinObservableStreamTypeWrapper final
    : public TavrinObservableWrapper<room::StreamType, std::optional<TavrinStreamType>,
                                     TavrinObservableStreamTypeWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableStreamTypeWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::optional<TavrinStreamType> convertToObjCType(const room::StreamType* value);
    static room::StreamType convertToCppType(const std::optional<TavrinStreamType>& value);
};

class TavrinObservableTrackStateWrapper final
    : public TavrinObservableWrapper<room::TrackState, std::optional<TavrinTrackState>,
                                     TavrinObservableTrackStateWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableTrackStateWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::optional<TavrinTrackState> convertToObjCType(const room::TrackState* value);
    static room::TrackState convertToCppType(const std::optional<TavrinTrackState>& value);
};

class TavrinObservableRoomTypeWrapper final
    : public TavrinObservableWrapper<room::RoomType, std::optional<TavrinRoomType>, TavrinObservableRoomTypeWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableRoomTypeWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::optional<TavrinRoomType> convertToObjCType(const room::RoomType* value);
    static room::RoomType convertToCppType(const std::optional<TavrinRoomType>& value);
};

// Ended information as a new value object each time; absent sets the zero value.
class TavrinObservableMediaStreamEndedInfoWrapper final
    : public TavrinObservableWrapper<tavrin::kovra::MediaStreamEndedInfo,
                                     std::shared_ptr<facade::kovra::TavrinMediaStreamEndedInfo>,
                                     TavrinObservableMediaStreamEndedInfoWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableMediaStreamEndedInfoWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::shared_ptr<facade::kovra::TavrinMediaStreamEndedInfo> convertToObjCType(
        const tavrin::kovra::MediaStreamEndedInfo* value);
    static tavrin::kovra::MediaStreamEndedInfo convertToCppType(
        const std::shared_ptr<facade::kovra::TavrinMediaStreamEndedInfo>& value);
};

class TavrinObservablePublisherEndedInfoWrapper final
    : public TavrinObservableWrapper<tavrin::kovra::PublisherEndedInfo,
                                     std::shared_ptr<facade::kovra::TavrinPublisherEndedInfo>,
                                     TavrinObservablePublisherEndedInfoWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservablePublisherEndedInfoWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::shared_ptr<facade::kovra::TavrinPublisherEndedInfo> convertToObjCType(
        const tavrin::kovra::PublisherEndedInfo* value);
    static tavrin::kovra::PublisherEndedInfo convertToCppType(
        const std::shared_ptr<facade::kovra::TavrinPublisherEndedInfo>& value);
};

// Request statuses as a new TavrinRequestStatusObject each time; absent sets the core value 0.
class TavrinObservableRequestStatusWrapper final
    : public TavrinObservableWrapper<common::RequestStatus, std::shared_ptr<TavrinRequestStatusObject>,
                                     TavrinObservableRequestStatusWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableRequestStatusWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::shared_ptr<TavrinRequestStatusObject> convertToObjCType(const common::RequestStatus* value);
    static common::RequestStatus convertToCppType(const std::shared_ptr<TavrinRequestStatusObject>& value);
};

}  // namespace facade
}  // namespace tavrin
