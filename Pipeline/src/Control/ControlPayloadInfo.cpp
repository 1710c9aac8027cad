#include "Pipeline/Control/ControlPayloadInfo.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {
namespace control {

ControlPayloadInfo::ControlPayloadInfo(ControlPayloadType type, bool value)
    : type_(type), valueType_(ControlValueType::kBoolean) {
    value_.uint64 = 0;
    value_.boolean = value;
}

ControlPayloadInfo::ControlPayloadInfo(ControlPayloadType type, uint64_t value)
    : type_(type), valueType_(ControlValueType::kUint64) {
    value_.uint64 = value;
}

ControlPayloadInfo::ControlPayloadInfo(ControlPayloadType type, const Duration& value)
    : type_(type), valueType_(ControlValueType::kDuration) {
    value_.microseconds = value.count();
}

ControlPayloadInfo::ControlPayloadInfo(ControlPayloadType type, const TimeStamp& value)
    : type_(type), valueType_(ControlValueType::kTimeStamp) {
    value_.microseconds = value.time_since_epoch().count();
}

ControlPayloadInfo::ControlPayloadInfo(ControlPayloadType type, const char* value)
    : type_(type), valueType_(ControlValueType::kCString) {
    value_.uint64 = 0;
    value_.cString = value;
}

bool ControlPayloadInfo::GetBooleanValue() const {
    TAVRIN_DEBUG_ASSERT(valueType_ == ControlValueType::kBoolean,
                        "The ControlValueType in this ControlPayloadInfo is [" << valueType_ << "], not boolean");
    return value_.boolean;
}

uint64_t ControlPayloadInfo::GetUint64Value() const {
    TAVRIN_DEBUG_ASSERT(valueType_ == ControlValueType::kUint64,
                        "The ControlValueType in this ControlPayloadInfo is [" << valueType_ << "], not uint64");
    return value_.uint64;
}

ControlPayloadInfo::Duration ControlPayloadInfo::GetDurationValue() const {
    TAVRIN_DEBUG_ASSERT(valueType_ == ControlValueType::kDuration,
                        "The ControlValueType in this ControlPayloadInfo is [" << valueType_ << "], not duration");
    return Duration(value_.microseconds);
}

ControlPayloadInfo::TimeStamp ControlPayloadInfo::GetTimeStampValue() const {
    TAVRIN_DEBUG_ASSERT(valueType_ == ControlValueType::kTimeStamp,
                        "The ControlValueType in this ControlPayloadInfo is [" << valueType_ << "], not time stamp");
    return TimeStamp(Duration(value_.microseconds));
}

const char* ControlPayloadInfo::GetCStringValue() const {
    // Any other kind holds no pointer: hand back none rather than a number read as an address.
    TAVRIN_DEBUG_ASSERT(valueType_ == ControlValueType::kCString,
                        "The ControlValueType in this ControlPayloadInfo is [" << valueType_ << "], not c-string");
    return valueType_ == ControlValueType::kCString ? value_.cString : nullptr;
}

std::ostream& operator<<(std::ostream& stream, const ControlPayloadInfo& info) {
    stream << "ControlPayloadInfo[Type=" << info.GetControlPayloadType();
    switch (info.GetControlValueType()) {
        case ControlValueType::kBoolean:
            stream << ", ValueAsBool=" << (info.GetBooleanValue() ? 1 : 0);
            break;
        case ControlValueType::kUint64:
            stream << ", ValueAsUint64=" << info.GetUint64Value();
            break;
        case ControlValueType::kDuration:
            stream << ", ValueAsDuration=" << info.GetDurationValue().count() << "us";
            break;
        case ControlValueType::kTimeStamp:
            stream << ", ValueAsTimeStamp=@" << info.GetTimeStampValue().time_since_epoch().count() << "us";
            break;
        case ControlValueType::kCString: {
            const char* text = info.GetCStringValue();
            stream << ", ValueAsCString=" << (text != nullptr ? text : "");
            break;
        }
        case ControlValueType::kNone:
            break;
    }
    return stream << "]";
}

}  // namespace control
}  // namespace pipeline
}  // namespace tavrin
