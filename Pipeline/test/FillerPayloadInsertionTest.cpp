/*
 * Plays a stalling audio stream on one thread, with a settable clock, hand-driven timers and a
 * dispatcher that holds work until told to run it. Payloads enter the requeue filter, go through
 * the filler filter it wraps and reach the collector. When nothing has come for 500 ms, a request
 * is queued at the dispatcher, and running it sends a filler control payload to the sink. A start
 * control payload must come first, or the filters insert nothing. Fillers take sequence numbers of
 * the stream, so media that arrives late with a used number is dropped.
 */
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/FillerPayloadInsertionTriggeringFilter.h"
#include "Pipeline/RequeueRequestHandlingFilter.h"
#include "PipelineTest/TestPayloads.h"

#include <gtest/gtest.h>

#include <tuple>

namespace tavrin {
namespace pipeline {
namespace {

using namespace std::chrono_literals;
using tavrin::pipeline::test::Collector;
using tavrin::pipeline::test::MakeControl;
using tavrin::pipeline::test::SharedFlow;
using tavrin::pipeline::test::SharedSink;

// Queues dispatched work until the test runs it, standing for the pipeline's consumer thread.
class QueueingDispatcher : public IPayloadProcessorDispatcher {
public:
    // Each entry shares ownership of the processor and the payload and keeps its own sink, so a
    // request stays complete until it is run, whatever passes through the filters meanwhile.
    void Dispatch(const std::shared_ptr<IPayloadProcessor>& processor, const std::shared_ptr<Payload>& payload,
                  const SharedPayloadSinkHandler& sink) override {
        entries_.emplace_back(processor, payload, sink);
    }
    size_t RunAll() {
        // The list is taken out before it is run, because processing may dispatch again. Such new
        // work lands in the member and waits for the next call instead of changing the vector
        // under the loop. The clear gives the moved-from vector a known empty state.
        auto entries = std::move(entries_);
        entries_.clear();
        for (auto& [processor, payload, sink] : entries) {
            processor->ProcessIncomingPayload(payload, sink);
        }
        return entries.size();
    }
    size_t Pending() const { return entries_.size(); }
    void Print(std::ostream* stream) const override { *stream << "QueueingDispatcher[]"; }

private:
    std::vector<std::tuple<std::shared_ptr<IPayloadProcessor>, std::shared_ptr<Payload>, SharedPayloadSinkHandler>>
        entries_;
};

// The local and segment start stamps have different bases, so a filler that mixed them up would be
// noticed. Each audio payload carries the same two values, whatever its media time stamp.
constexpr int64_t kLocal = 7000000;
constexpr int64_t kSegmentStart = 3000000;

// The identifier 9 differs from the default one, which lets a test show that a filler does not
// inherit it.
std::shared_ptr<Payload> MakeAudio(uint64_t sequenceNumber, int64_t ts,
                                   TimeStampRepresentation rep = TimeStampRepresentation::kPrefill) {
    PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kAudio)
        .WithMediaProtocol(MediaProtocol::kMp4aLatm)
        .WithSequenceNumber(sequenceNumber)
        .WithTimeStamp(std::chrono::microseconds(ts))
        .WithLocalTimeStamp(std::chrono::microseconds(kLocal))
        .WithSegmentStartTimeStamp(std::chrono::microseconds(kSegmentStart))
        .WithTimeStampRepresentation(rep)
        .WithPayloadIdentifier(PayloadIdentifier(9))
        .BuildPayload();
}

class FillerPayloadInsertionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The filler filter must exist first, since the requeue filter wraps it. The fixture keeps
        // both pointers, so a test can destroy the outer one alone.
        filler_ = FillerPayloadInsertionTriggeringFilter::CreateFillerPayloadInsertionTriggeringFilter(
            timers_, clock_, eventHandlerFactory_, payloadFactory_, controlFactory_, logger_, 500ms);
        requeue_ = RequeueRequestHandlingFilter::CreateRequeueRequestHandlingFilter(filler_, dispatcher_);
    }
    // Payloads enter through the outer filter; calling the filler filter directly would bypass the
    // requeue handling.
    void Apply(const std::shared_ptr<Payload>& payload) { requeue_->ApplyFilter(payload, collector_.Sink()); }
    // The clock and the timers move together; requeued work then runs on "the pipeline thread".
    void Advance(std::chrono::microseconds step) {
        // The clock moves first, so that a timer callback already sees the new time when it works
        // out how long the stream has been silent. Queued requests run last, after the timers have
        // had the chance to add them.
        clock_->Advance(step);
        timers_->AdvanceBy(step);
        dispatcher_->RunAll();
    }
    std::vector<uint64_t> SequenceNumbers() const {
        std::vector<uint64_t> numbers;
        for (const auto& payload : collector_.Received()) {
            numbers.push_back(payload->GetSequenceNumber());
        }
        return numbers;
    }

    // Declared before the control packet factory, whose initializer uses it; members are
    // initialized in order of declaration.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
    std::shared_ptr<const PayloadFactory> payloadFactory_ = std::make_shared<PayloadFactory>();
    std::shared_ptr<const ControlPacketFactory> controlFactory_ = std::make_shared<ControlPacketFactory>(
        std::make_shared<memory::BufferFactory>(), std::make_shared<PayloadFactory>(), clock_);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("FillerTest", boost::none, false);
    std::shared_ptr<QueueingDispatcher> dispatcher_ = std::make_shared<QueueingDispatcher>();
    std::shared_ptr<FillerPayloadInsertionTriggeringFilter> filler_;
    std::shared_ptr<RequeueRequestHandlingFilter> requeue_;
    Collector collector_;
};

TEST_F(FillerPayloadInsertionTest, StalledStreamGetsOneFillerPerTimeoutAndLatePayloadsAreDropped) {
    Apply(MakeControl(1, control::ControlPayloadType::kFillerPayloadInsertionStart));
    Apply(MakeAudio(100, 10000000));
    Advance(500ms);
    Advance(500ms);
    // Each silent 500 ms brings one filler, numbered after the payload before it: 100 is media,
    // 101 and 102 are fillers.
    ASSERT_EQ(SequenceNumbers(), (std::vector<uint64_t>{100, 101, 102}));

    const auto& filler = *collector_.Received()[1];
    EXPECT_EQ(filler.GetMediaType(), MediaType::kControl);
    // The filler lies one timeout after the last media: 10000000 + 500000. The local and segment
    // start stamps move on by the same 500000 from their own bases.
    EXPECT_EQ(filler.GetTimeStamp().count(), 10500000);
    EXPECT_EQ(filler.GetLocalTimeStamp().count(), kLocal + 500000);
    EXPECT_EQ(filler.GetSegmentStartTimeStamp().count(), kSegmentStart + 500000);
    EXPECT_EQ(filler.GetTimeStampRepresentation(), TimeStampRepresentation::kPrefill);
    EXPECT_EQ(filler.GetDuration().count(), 0);
    // The representation comes from the audio before it, but the identifier does not: it is the
    // default and not 9.
    EXPECT_EQ(filler.GetPayloadIdentifier(), PayloadIdentifier());
    const auto& info = filler.GetPayloadInfo().GetControlInfo();
    EXPECT_EQ(info.GetControlPayloadType(), control::ControlPayloadType::kFillerPayloadInsertionTrigger);
    EXPECT_EQ(info.GetDurationValue().count(), 500000);
    // The second filler counts on from the first one, 10500000 + 500000, and not from the last
    // media payload.
    EXPECT_EQ(collector_.Received()[2]->GetTimeStamp().count(), 11000000);

    Apply(MakeAudio(101, 10500000));  // a filler already stands in its place
    // Number 103 is above the last filler, so it passes and becomes the new base. The next filler
    // is therefore 104 at 12000000 + 500000 = 12500000.
    Apply(MakeAudio(103, 12000000));
    Advance(500ms);
    ASSERT_EQ(SequenceNumbers(), (std::vector<uint64_t>{100, 101, 102, 103, 104}));
    EXPECT_EQ(collector_.Received()[4]->GetTimeStamp().count(), 12500000);
}

TEST_F(FillerPayloadInsertionTest, MediaBeforeTheDueTimeReArmsTheTimer) {
    Apply(MakeControl(1, control::ControlPayloadType::kFillerPayloadInsertionStart));
    Apply(MakeAudio(10, 0));
    // Payload 11 comes at 300 ms, which moves the due time from 500 ms to 800 ms. The timer still
    // fires at 500 ms and finds 300 ms left.
    Advance(300ms);
    Apply(MakeAudio(11, 300000));
    Advance(200ms);  // the timer finds the next payload due in 300 ms
    EXPECT_EQ(SequenceNumbers(), (std::vector<uint64_t>{10, 11}));
    // At 799 ms the stream is still within its timeout; the one millisecond that follows reaches
    // 800 ms and brings filler 12.
    Advance(299ms);
    EXPECT_EQ(SequenceNumbers(), (std::vector<uint64_t>{10, 11}));
    Advance(1ms);
    EXPECT_EQ(SequenceNumbers(), (std::vector<uint64_t>{10, 11, 12}));
}

TEST_F(FillerPayloadInsertionTest, ControlPayloadsAndStartRules) {
    // Without a start payload no filler comes, whatever the gap.
    Apply(MakeAudio(5, 0));
    Apply(MakeControl(6, control::ControlPayloadType::kPlay));
    Advance(2s);
    EXPECT_EQ(SequenceNumbers(), (std::vector<uint64_t>{5, 6}));
    EXPECT_EQ(dispatcher_->Pending(), 0u);
    // The start payload is not passed on; other control payloads do not count as media.
    Apply(MakeControl(7, control::ControlPayloadType::kFillerPayloadInsertionStart));
    Advance(500ms);
    // The second 6 is the filler. Its number follows audio 5, because the Play payload with number
    // 6 did not count, and the start payload 7 is absent from the list.
    EXPECT_EQ(SequenceNumbers(), (std::vector<uint64_t>{5, 6, 6}));
    // A repeated sequence number is late; a new time-stamp representation is taken over.
    Apply(MakeAudio(6, 0));
    Apply(MakeAudio(7, 900000, static_cast<TimeStampRepresentation>(1)));
    Advance(500ms);
    ASSERT_EQ(SequenceNumbers(), (std::vector<uint64_t>{5, 6, 6, 7, 8}));
    EXPECT_EQ(collector_.Received()[4]->GetTimeStampRepresentation(), static_cast<TimeStampRepresentation>(1));
}

TEST_F(FillerPayloadInsertionTest, RequeuedFillerGoesToTheSinkOfTheRequest) {
    Collector other;
    Apply(MakeControl(1, control::ControlPayloadType::kFillerPayloadInsertionStart));
    Apply(MakeAudio(1, 0));
    // Clock and timers are moved by hand because Advance would also run the dispatcher. The
    // request has to stay queued while another payload goes through.
    clock_->Advance(500ms);
    timers_->AdvanceBy(500ms);
    // A payload on its way with another sink does not capture the requested filler.
    requeue_->ApplyFilter(MakeControl(50, control::ControlPayloadType::kPlay), other.Sink());
    // The queued entry still holds the sink that belonged to the stalled stream, so filler 2
    // arrives there. The other collector has just its own Play payload.
    dispatcher_->RunAll();
    EXPECT_EQ(SequenceNumbers(), (std::vector<uint64_t>{1, 2}));
    ASSERT_EQ(other.Received().size(), 1u);
}

TEST_F(FillerPayloadInsertionTest, DestroyedHandlerStopsTheRequestsAndPrints) {
    std::ostringstream printed;
    printed << *requeue_;
    EXPECT_EQ(
        printed.str(),
        "RequeueRequestHandlingFilter=[Filter=FillerPayloadInsertionTriggeringFilter[triggeringTimeout_=[500ms]], "
        "Dispatcher=QueueingDispatcher[]]");
    Apply(MakeControl(1, control::ControlPayloadType::kFillerPayloadInsertionStart));
    Apply(MakeAudio(1, 0));
    // Only the outer filter goes away; the filler filter and its timer live on in the fixture. The
    // timeout then passes with nobody to take the request, and this must neither crash nor leave
    // work at the dispatcher.
    requeue_.reset();
    Advance(1s);
    EXPECT_EQ(dispatcher_->Pending(), 0u);
    // With the filler filter gone as well, moving the timers on must find nothing left to fire.
    filler_.reset();
    EXPECT_EQ(timers_->AdvanceBy(1s), 0u);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
