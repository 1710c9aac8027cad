#pragma once

#include "MediaTest/InputDropsSince.h"

#include "CommonTest/CapturingLogSink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin {
namespace test {

// The refusals of outside input while it lives: how many the drop counters counted, and the lines
// written for them, each one unthrottled. Where a test once expected a debug assertion per refusal,
// it expects one count and one line.
class CountedDrops {
public:
    // Refusals counted since it was made, under any reason.
    size_t Count() const {
        uint64_t sum = 0;
        for (const auto& entry : drops_.Moved()) {
            sum += entry.second;
        }
        return static_cast<size_t>(sum);
    }
    uint64_t Of(const std::string& reason) const { return drops_.Of(reason); }

    // Lines written since it was made that contain the text.
    size_t CountContaining(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : log_.Lines()) {
            count += line.message.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

private:
    const InputDropsSince drops_;
    const CapturingLogSink log_;
};

}  // namespace test
}  // namespace tavrin
