/*
 * Checks reading typed overrides from environment variables, with and without a default. A guard
 * sets the variable for one block, and a log sink shows which path was taken. The sink gathers
 * messages across the blocks of a test, so a check that some text is absent must come before the
 * step that logs it.
 */
#include "Common/Environment/OverrideUtilities.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace tavrin {
namespace environment {
namespace {

// Sets a variable of this process while the guard lives.
class ScopedVariable {
public:
    // A null value removes the variable, which shields a test from one inherited from the shell.
    // That differs from "", which leaves it set but empty.
    ScopedVariable(std::string name, const char* value) : name_(std::move(name)) {
        if (value != nullptr) {
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    // Removes the variable instead of restoring an earlier value, so guards for the same name
    // shouldn't be nested.
    ~ScopedVariable() { unsetenv(name_.c_str()); }

private:
    std::string name_;
};

constexpr const char* kCount = "TAVRIN_FORCED_EMISSION_COUNT_OVERRIDE";
constexpr const char* kInterval = "TAVRIN_FORCED_EMISSION_INTERVAL_OVERRIDE";

TEST(OverrideUtilitiesTest, OverridesAndDefaults) {
    auto logger = std::make_shared<logging::Logger>("OverrideTest", boost::none, false);
    tavrin::test::CapturingLogSink log;
    {
        ScopedVariable unset(kCount, nullptr);
        EXPECT_EQ(OverrideUtilities::GetOverrideOrDefault<unsigned long>(kCount, 10ul, logger), 10ul);
        EXPECT_EQ(OverrideUtilities::GetOverrideOrDefault<unsigned long>(kCount, std::nullopt, logger), std::nullopt);
    }
    {
        // An override equal to the default changes nothing and is not announced.
        ScopedVariable same(kCount, "10");
        EXPECT_EQ(OverrideUtilities::GetOverrideOrDefault<unsigned long>(kCount, 10ul, logger), 10ul);
        EXPECT_FALSE(log.Contains("Ignoring default value"));
    }
    {
        ScopedVariable other(kCount, "12");
        EXPECT_EQ(OverrideUtilities::GetOverrideOrDefault<unsigned long>(kCount, 10ul, logger), 12ul);
        EXPECT_TRUE(log.Contains(
            "Ignoring default value [10]; returning override [12] set via [TAVRIN_FORCED_EMISSION_COUNT_OVERRIDE]"));
        // With no default there is nothing to ignore, so the message has another wording.
        EXPECT_EQ(OverrideUtilities::GetOverrideOrDefault<unsigned long>(kCount, std::nullopt, logger), 12ul);
        EXPECT_TRUE(log.Contains("Using override [12] set via [TAVRIN_FORCED_EMISSION_COUNT_OVERRIDE]"));
    }
    {
        // The bare number is taken as a count of the requested duration unit: "20" becomes 20
        // milliseconds.
        ScopedVariable interval(kInterval, "20");
        EXPECT_EQ(OverrideUtilities::GetOverrideOrDefault<std::chrono::milliseconds>(
                      kInterval, std::chrono::milliseconds(5), logger),
                  std::chrono::milliseconds(20));
    }
}

// Two kinds of unusable value are treated differently: empty text falls back to the default with a
// warning, while text that isn't a number raises an exception instead of being passed over.
TEST(OverrideUtilitiesTest, EmptyIsIgnoredWithAWarningAndTextThrows) {
    auto logger = std::make_shared<logging::Logger>("OverrideTest", boost::none, false);
    tavrin::test::CapturingLogSink log;
    {
        ScopedVariable empty(kCount, "");
        EXPECT_EQ(OverrideUtilities::GetOverrideOrDefault<unsigned long>(kCount, 10ul, logger), 10ul);
        EXPECT_TRUE(log.Contains("Ignoring empty override set via [TAVRIN_FORCED_EMISSION_COUNT_OVERRIDE]"));
    }
    {
        ScopedVariable text(kInterval, "fast");
        EXPECT_THROW(
            OverrideUtilities::GetOverrideOrDefault<std::chrono::milliseconds>(kInterval, std::nullopt, logger),
            system::TavrinException);
    }
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
