/*
 * Drives HandshakeStatus through sequences of expected and signalled handshakes and checks what
 * each signal answers. The first test walks a table of steps with a new status for each scenario,
 * so nothing carries over between them. The second signals handshakes that were not expected,
 * counts the debug assertions they raise, and then checks that the expected one can still
 * complete.
 */
#include "Rtp/HandshakeStatus.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// For an Add step allDone is not read; the tables write false there.
struct Step {
    enum { Add, Signal } action;
    HandshakeType type;
    bool allDone;  // the answer of a signal
};

TEST(HandshakeStatusTest, AnswersWhetherEveryExpectedHandshakeIsDone) {
    // A type added twice before its signal needs only one: in the second scenario dtls is added
    // twice, yet after a single dtls signal the stun signal answers true. A signal repeated after
    // completion, as at the end of the first scenario, still answers true.
    const std::vector<std::pair<std::string, std::vector<Step>>> scenarios = {
        {"stun then dtls",
         {{Step::Add, HandshakeType::kStun, false},
          {Step::Add, HandshakeType::kDtls, false},
          {Step::Signal, HandshakeType::kStun, false},
          {Step::Signal, HandshakeType::kDtls, true},
          {Step::Signal, HandshakeType::kStun, true}}},
        // Added again after its signal, dtls is outstanding until signalled again.
        {"dtls added again",
         {{Step::Add, HandshakeType::kStun, false},
          {Step::Add, HandshakeType::kDtls, false},
          {Step::Add, HandshakeType::kDtls, false},
          {Step::Signal, HandshakeType::kDtls, false},
          {Step::Signal, HandshakeType::kStun, true},
          {Step::Add, HandshakeType::kDtls, false},
          {Step::Signal, HandshakeType::kStun, false},
          {Step::Signal, HandshakeType::kDtls, true}}},
        {"stun only", {{Step::Add, HandshakeType::kStun, false}, {Step::Signal, HandshakeType::kStun, true}}},
    };
    for (const auto& [name, steps] : scenarios) {
        SCOPED_TRACE(name);
        HandshakeStatus status;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            if (step.action == Step::Add) {
                status.AddExpectedHandshake(step.type);
            } else {
                EXPECT_EQ(status.SignalHandshakeAndCheckIfAllExpectedAreDone(step.type), step.allDone) << "step " << i;
            }
        }
    }
}

TEST(HandshakeStatusTest, AnUnexpectedSignalIsReportedAndChangesNothing) {
    HandshakeStatus status;
    status.AddExpectedHandshake(HandshakeType::kStun);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // Two ways to be unexpected: a known type that was not added, and a number without a name
        // of its own. Each raises one assertion, hence the count of 2.
        EXPECT_FALSE(status.SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType::kDtls));
        EXPECT_FALSE(status.SignalHandshakeAndCheckIfAllExpectedAreDone(static_cast<HandshakeType>(7)));
        EXPECT_EQ(expected.Count(), 2u);
    }
    // Stun is still outstanding, and alone.
    EXPECT_TRUE(status.SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType::kStun));

    std::ostringstream printed;
    printed << static_cast<HandshakeType>(7) << " " << HandshakeType::kFirstValidRtpPacket;
    EXPECT_EQ(printed.str(), "[Unknown tavrin::protocol::rtp::HandshakeType=7] FirstValidRtpPacket");
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
