#pragma once

#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/Control/ControlValueType.h"

#include <chrono>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace control {

// A command or notification with at most one typed value; 16 bytes, copied by value. A C-string
// value is not owned: it must point at characters of static storage duration.
class ControlPayloadInfo {
public:
    using Duration = std::chrono::microseconds;
    using TimeStamp = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;

    // All zero bytes: type 0 and kind 0, members of neither enumeration.
    ControlPayloadInfo() = default;
    explicit ControlPayloadInfo(ControlPayloadType type) : type_(type), valueType_(ControlValueType::kNone) {}
    ControlPayloadInfo(ControlPayloadType type, bool value);
    ControlPayloadInfo(ControlPayloadType type, uint64_t value);
    ControlPayloadInfo(ControlPayloadType type, const Duration& value);
    ControlPayloadInfo(ControlPayloadType type, const TimeStamp& value);
    ControlPayloadInfo(ControlPayloadType type, const char* value);

    ControlPayloadType GetControlPayloadType() const { return type_; }
    ControlValueType GetControlValueType() const { return valueType_; }

    // Each expects its own value kind; on a mismatch it reports through the log-only check and
    // returns the stored bytes read as its type.
    bool GetBooleanValue() const;
    uint64_t GetUint64Value() const;
    Duration GetDurationValue() const;
    TimeStamp GetTimeStampValue() const;
    const char* GetCStringValue() const;

private:
    union Value {
        bool boolean;
        uint64_t uint64;
        int64_t microseconds;
        const char* cString;
    };

    ControlPayloadType type_ = static_cast<ControlPayloadType>(0);
    ControlValueType valueType_ = static_cast<ControlValueType>(0);
    Value value_{};
};

static_assert(sizeof(ControlPayloadInfo) == 16, "a control info is 16 bytes");

std::ostream& operator<<(std::ostream& stream, const ControlPayloadInfo& info);

}  // namespace control
}  // namespace pipeline
}  // namespace tavrin
