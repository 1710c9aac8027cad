/*
 * Drives a worker that passes payloads straight through while it watches for media, and that logs
 * when data stops or comes back. Scripts of single letters send payloads or move a test clock, and
 * the log lines are reduced to a string of switches to compare. The worker is built from two
 * states, one waiting for new media and one for missing media, and the second gets its 250 ms
 * limit from an observable. The test plays the consumer: it asks when the next time-out is due and
 * reports it as overdue only then.
 */
#include "MediaDataMonitoringBufferWorker.h"

#include "../Filters/FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using std::chrono::microseconds;

class MediaDataMonitoringBufferWorkerTest : public testing::Test {
protected:
    void Make(MediaDataMonitoringBufferWorker::InitialState initial) {
        // The factory is needed only while the worker is built. Both states are handed over
        // whichever one is initial, since the worker moves between them.
        MonitorFilterStateFactory states(std::make_shared<event::EventHandlerFactory>(disposables_),
                                         clock_.TimeProvider());
        worker_ =
            MediaDataMonitoringBufferWorker::Create(initial, states.CreateNotifyOnNewMediaPayloadState(),
                                                    states.CreateNotifyOnMissingMediaPayloadState(waitTime_), logger_);
    }

    // A script: "m" a media payload, "c" a control payload, "a" 100 ms pass and the consumer runs
    // the time-out the worker asks for.
    void Run(const std::string& script) {
        for (char step : script) {
            if (step == 'a') {
                clock_.Advance(microseconds(100000));
                // The result is empty when no time-out is pending, as in the no-data state. Zero
                // or less means due now. With a wait of 250 ms, two steps of 100 ms leave 50 ms
                // and the third goes 50 ms past the limit.
                const auto due = worker_->GetTimeUntilNextOverduePayload();
                if (due && due->count() <= 0) {
                    worker_->SendOverduePayloads();
                }
                continue;
            }
            pipeline::PayloadBuilder builder;
            const auto payload =
                builder.WithMediaType(step == 'c' ? MediaType::kControl : MediaType::kAudio)
                    .WithMediaProtocol(step == 'c' ? pipeline::MediaProtocol::kTavrin : pipeline::MediaProtocol::kOpus)
                    .BuildPayload();
            // The sink must receive the very same payload object. It refers to locals of this
            // iteration, so it must not be called after the iteration ends.
            worker_->ProcessIncomingPayload(payload, [&](const std::shared_ptr<pipeline::Payload>& out) {
                EXPECT_EQ(out, payload);
                ++forwarded_;
            });
        }
    }

    // The switches logged so far: "D" data detected, "N" no data detected.
    std::string Switches() const {
        // Reads the whole log, which also holds the lines of earlier cases. A caller that wants
        // only its own switches must cut off the part that was there before.
        std::string switches;
        for (const auto& line : log_.Lines()) {
            if (line.message.find("] No data detected") != std::string::npos) {
                switches += "N";
            } else if (line.message.find("] Data detected") != std::string::npos) {
                switches += "D";
            }
        }
        return switches;
    }

    test::FilterTestClock clock_;
    tavrin::test::CapturingLogSink log_;
    // Members are initialised in the order declared: disposables_ feeds observables_, which in
    // turn creates waitTime_. Reordering them would use a member before it is built.
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    observable::ObservableFactory observables_{std::make_shared<observable::ObservableUtilities>(disposables_),
                                               disposables_};
    std::shared_ptr<observable::ISubject<microseconds, std::exception>> waitTime_ =
        observables_.CreateBehaviorSubject<microseconds, std::exception>(microseconds(250000));
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("MonitorTest", boost::none, false);
    std::shared_ptr<MediaDataMonitoringBufferWorker> worker_;
    int forwarded_ = 0;
};

TEST_F(MediaDataMonitoringBufferWorkerTest, SwitchesBetweenDataAndNoData) {
    struct Case {
        const char* name;
        MediaDataMonitoringBufferWorker::InitialState initial;
        const char* script;
        const char* switches;
        int forwarded;
    };
    using Initial = MediaDataMonitoringBufferWorker::InitialState;
    // In the last script the first m logs D and the second changes nothing. Three steps without
    // media give N at 300 ms, the next m gives D, and the pattern repeats, ending in DNDND with
    // five payloads forwarded. In the control script three payloads are forwarded, yet N still
    // comes at 300 ms because they do not restart the wait.
    const std::vector<Case> cases = {
        {"data first, nothing comes: one report", Initial::Data, "aaaaaa", "N", 0},
        {"data first, media keeps it alive", Initial::Data, "amamamam", "", 4},
        {"control payloads alone do not keep data alive", Initial::Data, "acacac", "N", 3},
        {"no data first: the first media payload", Initial::NoData, "ccm", "D", 3},
        {"bursts and gaps alternate", Initial::NoData, "mmaaammaaam", "DNDND", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembers how much of the log belongs to earlier cases, so that the comparison sees only
        // this one.
        const std::string before = Switches();
        forwarded_ = 0;
        Make(c.initial);
        if (c.initial == Initial::NoData) {
            EXPECT_FALSE(worker_->GetTimeUntilNextOverduePayload());
        }
        Run(c.script);
        EXPECT_EQ(Switches().substr(before.size()), c.switches);
        EXPECT_EQ(forwarded_, c.forwarded);
        worker_.reset();
    }
}

TEST_F(MediaDataMonitoringBufferWorkerTest, PrintsTheCurrentState) {
    Make(MediaDataMonitoringBufferWorker::InitialState::Data);
    EXPECT_TRUE(worker_->ShouldScheduleOverDuePayloadDelegate());
    std::ostringstream text;
    worker_->Print(&text);
    // Matches the end of the printout only, so the text before the current state may change
    // freely.
    EXPECT_NE(text.str().find(", CurrentState=NotifyOnMissingMediaPayloadState[WaitTime=250000us]]"), std::string::npos)
        << text.str();
}

}  // namespace
}  // namespace media
}  // namespace tavrin
