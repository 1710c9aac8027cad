/*
 * Runs the monitor filter in real time with a data time-out of 150 ms and counts what its two
 * states report. A monitor alternates between two situations: while data is expected, silence
 * longer than the time-out raises the missing event; after that, the next media payload raises the
 * new-payload event and the wait begins again. The worker factory passed to Make decides in which
 * of the two it starts. Events may arrive on another thread, so the tests wait on atomic counters
 * before they compare exact values. The last test covers the decorator and where the state factory
 * applies it.
 */
#include "MediaDataMonitoringBufferWorker.h"

#include "CommonTest/FailureOf.h"
#include "CommonTest/ThreadingTestServices.h"
#include "PipelineTest/TestPayloads.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/IMonitorFilterState.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/MonitorFilterStateDeactivateWhenDestructedDecorator.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Media/PayloadPipelineParameters.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Sdp/Sdp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace tavrin {
namespace media {
namespace {

using namespace std::chrono_literals;
using pipeline::test::MakeControl;
using pipeline::test::MakeVideo;

// Waits up to five seconds for the counter to reach the value.
bool Reaches(const std::atomic<int>& counter, int value) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (counter.load() < value && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    // An overshoot also counts as reached, so tests that care about the exact number compare it
    // separately.
    return counter.load() >= value;
}

class MonitorFilterFactoryTest : public testing::Test {
protected:
    struct Monitored {
        std::shared_ptr<pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&>> filter;
        std::shared_ptr<IMonitorFilterState> newPayloadState;
        std::shared_ptr<IMonitorFilterState> missingPayloadState;
        std::unique_ptr<disposable::IDisposable> firstRegistration;
        std::unique_ptr<disposable::IDisposable> missingRegistration;
        std::atomic<int> first{0};
        std::atomic<int> missing{0};
        std::atomic<int> forwarded{0};

        // The body runs before the members are destroyed, and the counters would be the first of
        // them to go, so the filter has to be stopped here, while handlers and sinks can still
        // count. The cast relies on the factory returning a ProducerConsumerThreadFilter.
        ~Monitored() { std::dynamic_pointer_cast<pipeline::threading::ProducerConsumerThreadFilter>(filter)->Stop(); }
        void Apply(const std::shared_ptr<pipeline::Payload>& payload) {
            filter->ApplyFilter(payload, [this](const std::shared_ptr<pipeline::Payload>&) { ++forwarded; });
        }
    };

    // The monitor of a section whose data time-out is 150 ms.
    std::unique_ptr<Monitored> Make(const MonitorFilterFactory::BufferWorkerFactory& workers, const char* tag) {
        parameters_ = std::make_shared<PayloadPipelineParameters>(
            streams_
                .Read(webrtc::test::StreamTestServices::SessionLines() +
                      "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\n"
                      "a=x-playout-data-timeout:150\n")
                ->GetSdpMedias()
                .front(),
            observables_->CreateSubject<std::chrono::milliseconds, std::exception>(), observables_);
        // Lives on the heap because the handlers below keep its address; returning the unique_ptr
        // hands over ownership without moving the object.
        auto m = std::make_unique<Monitored>();
        // Fills in both state pointers, which the registrations below need. The handlers can
        // therefore be attached only once the filter exists, and have to be in place before the
        // first time-out.
        m->filter =
            factory_.CreateMonitorFilter(parameters_, workers, {tag}, &m->newPayloadState, &m->missingPayloadState);
        auto* raw = m.get();
        m->firstRegistration = m->newPayloadState->RegisterHandler([raw] {
            ++raw->first;
            return true;
        });
        m->missingRegistration = m->missingPayloadState->RegisterHandler([raw] {
            ++raw->missing;
            return true;
        });
        return m;
    }

    tavrin::test::ThreadingTestServices threads_;
    webrtc::test::StreamTestServices streams_;
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(threads_.disposableFactory), threads_.disposableFactory);
    std::shared_ptr<MonitorFilterStateFactory> states_ = std::make_shared<MonitorFilterStateFactory>(
        std::make_shared<event::EventHandlerFactory>(threads_.disposableFactory),
        std::make_shared<environment::TimeProvider>());
    MonitorFilterFactory factory_{
        states_,
        std::make_shared<pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), threads_.producerConsumerThreadFactory),
        std::make_shared<logging::Logger>("MonitorTest", boost::none, false)};
    std::shared_ptr<PayloadPipelineParameters> parameters_;
};

TEST_F(MonitorFilterFactoryTest, ARenderMonitorReportsMissingDataOnceAndItsReturnOnce) {
    const auto m = Make(MediaDataMonitoringBufferWorker::CreateWithDataAsInitialState, "Renderer");
    // No payload has been applied: starting in the data state means that silence from the very
    // beginning is reported.
    ASSERT_TRUE(Reaches(m->missing, 1));
    // Control payloads are no media: the monitor stays where it is.
    for (uint64_t i = 0; i < 3; ++i) {
        m->Apply(MakeControl(i));
    }
    // Longer than two time-outs of 150 ms, so a monitor that repeated its report would be caught.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(m->missing.load(), 1);
    EXPECT_EQ(m->first.load(), 0);

    // Two frames but one new-payload event: the first frame ends the missing situation, and the
    // second raises nothing more. The silence after them brings the second missing event. Five
    // payloads are forwarded, three control and two video.
    m->Apply(MakeVideo(10));
    m->Apply(MakeVideo(11));
    ASSERT_TRUE(Reaches(m->first, 1));
    ASSERT_TRUE(Reaches(m->missing, 2));
    EXPECT_EQ(m->first.load(), 1);
    EXPECT_TRUE(Reaches(m->forwarded, 5));
}

TEST_F(MonitorFilterFactoryTest, ACaptureMonitorWaitsForItsFirstMediaPayload) {
    const auto m = Make(MediaDataMonitoringBufferWorker::CreateWithNoDataAsInitialState, "Capture");
    m->Apply(MakeControl(1));
    // Again more than two time-outs, yet nothing is missing: before a first frame there is no data
    // whose loss could be reported, and a control payload is no frame.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(m->missing.load(), 0);
    EXPECT_EQ(m->first.load(), 0);

    m->Apply(MakeVideo(2));
    ASSERT_TRUE(Reaches(m->first, 1));
    ASSERT_TRUE(Reaches(m->missing, 1));
    EXPECT_EQ(m->first.load(), 1);
}

TEST_F(MonitorFilterFactoryTest, TheDecoratorDeactivatesTheStateItWrapsWhenReleased) {
    const auto wait = observables_->CreateBehaviorSubject<std::chrono::microseconds, std::exception>(1s);
    const auto inner = states_->CreateNotifyOnMissingMediaPayloadState(wait);
    // The test keeps its own pointer to the inner state, which outlives the decorator and can
    // still be asked whether it is active.
    auto decorated = std::make_shared<MonitorFilterStateDeactivateWhenDestructedDecorator>(inner);
    decorated->Activate();
    EXPECT_TRUE(inner->IsActive());
    EXPECT_TRUE(decorated->GetTimeUntilNextTimeout().has_value());
    decorated.reset();
    EXPECT_FALSE(inner->IsActive());

    EXPECT_THAT(tavrin::test::FailureOf([] { MonitorFilterStateDeactivateWhenDestructedDecorator decorator(nullptr); }),
                testing::EndsWith("Monitor Filter State Decorator must take a NON-NULL shared ptr when constructed"));
    // What the state factory hands out is decorated.
    EXPECT_NE(std::dynamic_pointer_cast<MonitorFilterStateDeactivateWhenDestructedDecorator>(
                  states_->CreateMonitorFilterState(wait)),
              nullptr);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
