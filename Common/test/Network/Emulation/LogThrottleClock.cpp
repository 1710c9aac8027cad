/*
 * Runs the whole test program on one settable clock for the logger's time source. Registering the
 * environment during static initialisation lets gtest install the clock before the first test and
 * put the saved provider back afterwards.
 */
#include "EmulationTestSupport.h"

namespace tavrin {
namespace test {
namespace {

class LogThrottleClockEnvironment : public ::testing::Environment {
public:
    void SetUp() override { previous_ = logging::Logger::timeProvider_.exchange(&LogThrottleClock()); }
    void TearDown() override { logging::Logger::timeProvider_.store(previous_); }

private:
    const environment::ITimeProvider* previous_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new LogThrottleClockEnvironment());

}  // namespace

// Built on the first call, so SetUp can take its address whatever the order of static
// initialisation.
SettableTimeProvider& LogThrottleClock() {
    static SettableTimeProvider clock;
    return clock;
}

}  // namespace test
}  // namespace tavrin
