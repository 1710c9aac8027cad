#pragma once

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinDebugAssert.h"

#include <cstdio>
#include <sstream>

// Throwing check: when the condition is false, logs "<file>:<line>: <message>" at Error through
// the "Assert" logger, flushes the logs and throws TavrinException with that text. The message is
// a stream expression, composed only on failure:  TAVRIN_CHECK(size > 0, "size [" << size << "]");
#define TAVRIN_CHECK_AT_LEVEL(condition, level, message)                                                           \
    do {                                                                                                           \
        if (!(condition)) {                                                                                        \
            std::ostringstream tavrinCheckStream_;                                                                 \
            ::tavrin::system::TavrinDebugAssert::PrepareStream(tavrinCheckStream_);                                \
            tavrinCheckStream_ << message;                                                                         \
            ::tavrin::system::TavrinDebugAssert::FailCheck(tavrinCheckStream_.str(), __FILE__, __LINE__, (level)); \
        }                                                                                                          \
    } while (false)

#define TAVRIN_CHECK(condition, message) TAVRIN_CHECK_AT_LEVEL(condition, ::tavrin::logging::LogLevel::Error, message)

// A failure that needs no condition.
#define TAVRIN_FAIL(message) TAVRIN_CHECK(false, message)

// The throwing check with a printf-style message (kept to 1023 characters).
#define TAVRIN_CHECK_FORMAT(condition, ...)                                                        \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            char tavrinCheckBuffer_[1024];                                                         \
            std::snprintf(tavrinCheckBuffer_, sizeof(tavrinCheckBuffer_), __VA_ARGS__);            \
            ::tavrin::system::TavrinDebugAssert::FailCheck(tavrinCheckBuffer_, __FILE__, __LINE__, \
                                                           ::tavrin::logging::LogLevel::Error);    \
        }                                                                                          \
    } while (false)

// Log-only check: when the condition is false, writes "<file>:<line>: <message>" at Warn through
// the "Assert" logger, throttled per site, and carries on. The message is composed only when it is
// written or a failure observer takes it: a throttled or disabled failure costs no formatting.
#define TAVRIN_DEBUG_ASSERT(condition, message)                                                                \
    do {                                                                                                       \
        if (!(condition)) {                                                                                    \
            static ::tavrin::system::DebugAssertSite tavrinAssertSite_;                                        \
            const ::tavrin::system::DebugAssertDecision tavrinAssertDecision_ =                                \
                ::tavrin::system::TavrinDebugAssert::Decide(tavrinAssertSite_);                                \
            if (tavrinAssertDecision_.Composes()) {                                                            \
                std::ostringstream tavrinCheckStream_;                                                         \
                ::tavrin::system::TavrinDebugAssert::PrepareStream(tavrinCheckStream_);                        \
                tavrinCheckStream_ << message;                                                                 \
                ::tavrin::system::TavrinDebugAssert::Fail(tavrinAssertDecision_, tavrinCheckStream_, __FILE__, \
                                                          __LINE__);                                           \
            }                                                                                                  \
        }                                                                                                      \
    } while (false)
