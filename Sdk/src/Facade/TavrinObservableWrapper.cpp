#include "Sdk/Facade/TavrinObservableWrapper.h"

#include "Sdk/Facade/TavrinLogger.h"
#include "Sdk/Facade/TavrinMemberRoleConverter.h"
#include "Sdk/Facade/TavrinMemberStateConverter.h"
#include "Sdk/Facade/TavrinRoomTypeConverter.h"
#include "Sdk/Facade/TavrinStreamTypeConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"
#include "Sdk/Facade/TavrinTrackStateConverter.h"

#include "Facade/TavrinArgumentCheck.h"

#include "Common/Logging/LogStatement.h"

#include <ctime>

namespace tavrin {
namespace facade {

namespace {

constexpr int64_t kObservableWrapperMicrosecondsPerSecond = 1000000;

}  // namespace

void TavrinObservableWrapperSupport::RequireObservable(bool present) {
    TAVRIN_FACADE_CHECK_NOT_NULL(present, "observable", Error);
}

void TavrinObservableWrapperSupport::RefuseEmptyBlock(const char* className) {
    TavrinArgumentCheck::RefuseNull(className, "subscribe", "block", logging::LogLevel::Error);
}

void TavrinObservableWrapperSupport::ReportSkippedChange(const char* className, const std::exception& failure) {
    TAVRIN_LOG(TavrinLogger::getLogger(), Error)
        << className << "::subscribe: Skipping a change that cannot be converted: " << failure.what();
}

TavrinString TavrinObservableStringWrapper::convertToObjCType(const std::string* value) {
    return TavrinStringHelper::fromUtf8(*value);
}

void TavrinObservableStringWrapper::adoptObjCType(TavrinString* value) {
    TavrinStringHelper::fromUtf8InPlace(value);
}

void TavrinObservableStringWrapper::convertIntoObjCType(const std::string* value, TavrinString* target) {
    TavrinStringHelper::fromUtf8Into(*value, target);
}

std::string TavrinObservableStringWrapper::convertToCppType(const TavrinString& value) {
    return value ? TavrinStringHelper::toUtf8(value) : std::string();
}

std::optional<bool> TavrinObservableBoolWrapper::convertToObjCType(const bool* value) {
    return *value;
}

bool TavrinObservableBoolWrapper::convertToCppType(const std::optional<bool>& value) {
    return value.value_or(false);
}

std::optional<uint64_t> TavrinObservableNSUIntegerWrapper::convertToObjCType(const unsigned long* value) {
    return static_cast<uint64_t>(*value);
}

unsigned long TavrinObservableNSUIntegerWrapper::convertToCppType(const std::optional<uint64_t>& value) {
    return static_cast<unsigned long>(value.value_or(0));
}

std::optional<TavrinDate> TavrinObservableDateWrapper::convertToObjCType(const CoreTime* value) {
    const int64_t microseconds = value->time_since_epoch().count();
    const int64_t seconds = microseconds / kObservableWrapperMicrosecondsPerSecond;
    const int64_t rest = microseconds - seconds * kObservableWrapperMicrosecondsPerSecond;
    const int64_t milliseconds = static_cast<int64_t>(std::chrono::system_clock::to_time_t(
                                     std::chrono::system_clock::time_point(std::chrono::seconds(seconds)))) *
                                     1000 +
                                 rest / 1000;
    return TavrinDate(
        std::chrono::duration<TavrinTimeInterval>(static_cast<TavrinTimeInterval>(milliseconds) / 1000.0));
}

TavrinObservableDateWrapper::CoreTime TavrinObservableDateWrapper::convertToCppType(
    const std::optional<TavrinDate>& value) {
    const TavrinTimeInterval sinceEpoch = value ? value->time_since_epoch().count() : 0.0;
    const int64_t milliseconds = TavrinDuration::toMilliseconds(sinceEpoch);
    const int64_t seconds = milliseconds / 1000;
    const auto whole = std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::from_time_t(static_cast<std::time_t>(seconds)));
    return whole + std::chrono::microseconds((milliseconds - seconds * 1000) * 1000);
}

std::shared_ptr<TavrinDuration> TavrinObservableDurationWrapper::convertToObjCType(
    const std::chrono::milliseconds* value) {
    return std::make_shared<TavrinDuration>(*value);
}

std::chrono::milliseconds TavrinObservableDurationWrapper::convertToCppType(
    const std::shared_ptr<TavrinDuration>& value) {
    return value ? value->getCppMilliseconds() : std::chrono::milliseconds(0);
}

std::optional<TavrinMemberRole> TavrinObservableMemberRoleWrapper::convertToObjCType(const room::MemberRole* value) {
    return TavrinMemberRoleConverter::fromCppEnum(*value);
}

room::MemberRole TavrinObservableMemberRoleWrapper::convertToCppType(const std::optional<TavrinMemberRole>& value) {
    return TavrinMemberRoleConverter::fromObjCEnum(value.value_or(static_cast<TavrinMemberRole>(0)));
}

std::optional<TavrinMemberState> TavrinObservableMemberStateWrapper::convertToObjCType(const room::MemberState* value) {
    return TavrinMemberStateConverter::fromCppEnum(*value);
}

room::MemberState TavrinObservableMemberStateWrapper::convertToCppType(const std::optional<TavrinMemberState>& value) {
    return TavrinMemberStateConverter::fromObjCEnum(value.value_or(static_cast<TavrinMemberState>(0)));
}

std::optional<TavrinStreamType> TavrinObservableStreamTypeWrapper::convertToObjCType(const room::StreamType* value) {
    return TavrinStreamTypeConverter::fromCppEnum(*value);
}

room::StreamType TavrinObservableStreamTypeWrapper::convertToCppType(const std::optional<TavrinStreamType>& value) {
    return TavrinStreamTypeConverter::fromObjCEnum(value.value_or(static_cast<TavrinStreamType>(0)));
}

std::optional<TavrinTrackState> TavrinObservableTrackStateWrapper::convertToObjCType(const room::TrackState* value) {
    return TavrinTrackStateConverter::fromCppEnum(*value);
}

room::TrackState TavrinObservableTrackStateWrapper::convertToCppType(const std::optional<TavrinTrackState>& value) {
    return TavrinTrackStateConverter::fromObjCEnum(value.value_or(static_cast<TavrinTrackState>(0)));
}

std::optional<TavrinRoomType> TavrinObservableRoomTypeWrapper::convertToObjCType(const room::RoomType* value) {
    return TavrinRoomTypeConverter::fromCppEnum(*value);
}

room::RoomType TavrinObservableRoomTypeWrapper::convertToCppType(const std::optional<TavrinRoomType>& value) {
    return TavrinRoomTypeConverter::fromObjCEnum(value.value_or(static_cast<TavrinRoomType>(0)));
}

std::shared_ptr<facade::kovra::TavrinMediaStreamEndedInfo>
TavrinObservableMediaStreamEndedInfoWrapper::convertToObjCType(const tavrin::kovra::MediaStreamEndedInfo* value) {
    return std::make_shared<facade::kovra::TavrinMediaStreamEndedInfo>(value);
}

tavrin::kovra::MediaStreamEndedInfo TavrinObservableMediaStreamEndedInfoWrapper::convertToCppType(
    const std::shared_ptr<facade::kovra::TavrinMediaStreamEndedInfo>& value) {
    if (!value) {
        tavrin::kovra::MediaStreamEndedInfo zero;
        zero.State = static_cast<tavrin::kovra::StreamEndedState>(0);
        zero.Reason = static_cast<tavrin::kovra::StreamEndedReason>(0);
        return zero;
    }
    return value->nativeMediaStreamEndedInfo();
}

std::shared_ptr<facade::kovra::TavrinPublisherEndedInfo> TavrinObservablePublisherEndedInfoWrapper::convertToObjCType(
    const tavrin::kovra::PublisherEndedInfo* value) {
    return std::make_shared<facade::kovra::TavrinPublisherEndedInfo>(value);
}

tavrin::kovra::PublisherEndedInfo TavrinObservablePublisherEndedInfoWrapper::convertToCppType(
    const std::shared_ptr<facade::kovra::TavrinPublisherEndedInfo>& value) {
    if (!value) {
        tavrin::kovra::PublisherEndedInfo zero;
        zero.hasEnded = false;
        zero.reason = static_cast<tavrin::kovra::StreamEndedReason>(0);
        return zero;
    }
    return value->nativePublisherEndedInfo();
}

std::shared_ptr<TavrinRequestStatusObject> TavrinObservableRequestStatusWrapper::convertToObjCType(
    const common::RequestStatus* value) {
    return std::make_shared<TavrinRequestStatusObject>(value);
}

common::RequestStatus TavrinObservableRequestStatusWrapper::convertToCppType(
    const std::shared_ptr<TavrinRequestStatusObject>& value) {
    return value ? value->getCppRequestStatus() : static_cast<common::RequestStatus>(0);
}

}  // namespace facade
}  // namespace tavrin
