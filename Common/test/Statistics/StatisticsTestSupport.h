#pragma once

#include "Support/CapturingLogSink.h"
#include "System/TavrinDebugAssert.h"
#include "System/TavrinException.h"

#include <functional>
#include <string>

namespace tavrin {
namespace statistics {
namespace test {

// Captures the warnings of log-only checks, each one written (no throttling) while it lives.
class CapturedWarnings {
public:
    CapturedWarnings() : savedThrottle_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {}
    ~CapturedWarnings() { system::TavrinDebugAssert::throttleLogging = savedThrottle_; }

    size_t Count(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : sink_.Lines()) {
            count += line.message.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

private:
    bool savedThrottle_;
    tavrin::test::CapturingLogSink sink_;
};

// The text of the TavrinException that the action throws, or "" when it throws none.
inline std::string ThrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return std::string();
}

template <typename T>
std::string Text(const T& printable) {
    std::ostringstream stream;
    stream << printable;
    return stream.str();
}

}  // namespace test
}  // namespace statistics
}  // namespace tavrin
