#pragma once

namespace tavrin {
namespace logging {

// The attributes every record carries (Key only for keyed loggers).
struct LogAttributeNames {
    static constexpr const char* kLineId = "LineID";
    static constexpr const char* kTimeStamp = "TimeStamp";
    static constexpr const char* kProcessId = "ProcessID";
    static constexpr const char* kThreadId = "ThreadID";
    static constexpr const char* kScope = "Scope";
    static constexpr const char* kLogContext = "LogContext";
    static constexpr const char* kChannel = "Channel";
    static constexpr const char* kSeverity = "Severity";
    static constexpr const char* kKey = "Key";
    static constexpr const char* kMessage = "Message";
};

}  // namespace logging
}  // namespace tavrin
