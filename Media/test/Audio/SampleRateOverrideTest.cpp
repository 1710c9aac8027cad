// The sample-rate overrides read from the environment: decimal numbers with an optional sign, and
// anything else reported by the variable's name and ignored.
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Media/Audio/SampleRateOverride.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

// Puts each text into the environment, reads it back through SampleRateOverride and checks both
// the number and the report. The variable belongs to the whole process, so each case sets or
// clears it before reading.
constexpr char kVariable[] = "TAVRIN_AUDIO_RECORDING_SAMPLE_RATE_OVERRIDE";

TEST(SampleRateOverrideTest, NumbersAreTakenAndOtherTextsReportedByTheVariablesName) {
    struct Case {
        const char* value;  // null: unset
        std::optional<uint64_t> result;
        bool reported;
    };
    // An empty text counts as unset and is not reported. A minus sign wraps around, so -1 gives
    // the largest 64-bit value, while the last text is one more than that value and does not fit.
    const std::vector<Case> cases = {
        {nullptr, std::nullopt, false},
        {"", std::nullopt, false},
        {"44100", 44100, false},
        {"+8000", 8000, false},
        {"0", 0, false},
        {"-1", std::numeric_limits<uint64_t>::max(), false},
        {"48 kHz", std::nullopt, true},
        {" 48000", std::nullopt, true},
        {"48000 ", std::nullopt, true},
        {"4.8e4", std::nullopt, true},
        {"18446744073709551616", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? std::string("[") + c.value + "]" : std::string("unset"));
        if (c.value) {
            setenv(kVariable, c.value, 1);
        } else {
            unsetenv(kVariable);
        }
        // Created anew for each case and before the call, so that a report is counted for the case
        // that caused it.
        const tavrin::test::ExpectedDebugAssertions reports;
        EXPECT_EQ(SampleRateOverride::GetOverrideValueIfPresent(kVariable), c.result);
        EXPECT_EQ(reports.CountContaining(std::string("Unable to convert [") + kVariable + "] value to number"),
                  c.reported ? 1u : 0u);
    }
    // Keeps the last text from reaching other tests in the same process.
    unsetenv(kVariable);
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
