#pragma once

#include "Common/System/TavrinDebugAssert.h"
#include "CommonTest/CapturingLogSink.h"

#include <string>

namespace tavrin {
namespace test {

// Logs every failing log-only check while it lives, so that tests in one process see each warning.
class UnthrottledWarnings {
public:
    UnthrottledWarnings() : saved_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {}
    ~UnthrottledWarnings() { system::TavrinDebugAssert::throttleLogging.store(saved_); }
    UnthrottledWarnings(const UnthrottledWarnings&) = delete;
    UnthrottledWarnings& operator=(const UnthrottledWarnings&) = delete;

private:
    const bool saved_;
};

// Warnings captured, unthrottled, while it lives.
class CapturedWarnings {
public:
    bool Contains(const std::string& text) const { return sink_.Contains(text); }
    size_t Count() const { return sink_.Lines().size(); }
    size_t Count(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : sink_.Lines()) {
            count += line.message.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

private:
    UnthrottledWarnings unthrottled_;
    CapturingLogSink sink_;
};

}  // namespace test
}  // namespace tavrin
