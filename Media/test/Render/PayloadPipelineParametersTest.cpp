/*
 * Checks how a stream's playout delay, ordering buffer duration, data time-out and playback lead
 * are derived from its SDP section, and how they move when offsets arrive. Each test builds a
 * section, turns it into a subscription and hands that to the parameters factory. Recorder then
 * subscribes to a subject and keeps the values it publishes, starting with the current one.
 */
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Records every value a subject publishes, the current one first.
class Recorder {
public:
    // Subscribing already delivers the current value, so the callback runs inside this
    // constructor. That works because values is declared before subscription_ and therefore exists
    // by then; keep that order.
    explicit Recorder(const std::shared_ptr<PayloadPipelineParameters::DurationSubject>& subject)
        : subscription_(subject->Subscribe(PayloadPipelineParameters::DurationSubject::SubscriberType(
              [this](const microseconds& value) { values.push_back(value.count()); }))) {}
    // Ends the subscription while values still exists, as the callback holds a pointer to this
    // object.
    ~Recorder() { subscription_->Dispose(); }

    std::vector<int64_t> values;

private:
    std::unique_ptr<disposable::IDisposable> subscription_;
};

class PayloadPipelineParametersTest : public testing::Test {
protected:
    // Lines in extra must each end in a newline, because the ssrc line follows directly.
    static std::string Section(const std::string& extra) {
        return "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\n" + extra +
               "a=ssrc:1234 cname:parameters-test\n";
    }

    std::shared_ptr<webrtc::IStreamSubscription> Subscribe(const std::string& sections) {
        // Kept until the fixture ends, so that an origin outlives the subscription made from it.
        origins_.push_back(services_.streamFactory->CreateStreamOrigin(
            services_.Read(webrtc::test::StreamTestServices::SessionLines() + sections)));
        return services_.streamFactory->CreateStreamSubscription(origins_.back());
    }

    webrtc::test::StreamTestServices services_;
    std::shared_ptr<observable::ObservableFactory> observableFactory_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(services_.disposableFactory), services_.disposableFactory);
    // Must stay below observableFactory_, which it is built from.
    PayloadPipelineParametersFactory factory_{observableFactory_};
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins_;
};

TEST_F(PayloadPipelineParametersTest, ValuesAtCreationFollowTheSectionsAttributesAndFeedback) {
    struct Case {
        const char* name;
        std::string extra;
        bool nack;
        int64_t delay;
        int64_t ordering;
        int64_t dataTimeout;
    };
    // Without nack the ordering buffer is 30 per cent of the delay, with nack 80 per cent, and
    // never under 50 ms: 230000 gives 69000 or 184000, and 100000 without nack gives 30000, which
    // is raised to 50000.
    const std::vector<Case> cases = {
        {"defaults without nack", "", false, 230000, 69000, 3000000},
        {"defaults with nack", "a=rtcp-fb:96 nack\n", true, 230000, 184000, 3000000},
        {"100 ms without nack: the 50 ms floor", "a=x-playout-delay:100\n", false, 100000, 50000, 3000000},
        {"100 ms with nack", "a=rtcp-fb:96 nack\na=x-playout-delay:100\n", true, 100000, 80000, 3000000},
        {"zero delay", "a=x-playout-delay:0\n", false, 0, 50000, 3000000},
        {"data time-out", "a=x-playout-data-timeout:500\n", false, 230000, 69000, 500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parameters = factory_.CreateFromSubscription(Subscribe(Section(c.extra)));
        EXPECT_EQ(parameters->canReceiveNack, c.nack);
        EXPECT_EQ(parameters->playoutDelay.count(), c.delay);
        EXPECT_EQ(parameters->orderingBufferDuration.count(), c.ordering);
        EXPECT_EQ(Recorder(parameters->playoutDelaySubject).values, std::vector<int64_t>{c.delay});
        EXPECT_EQ(Recorder(parameters->orderingBufferDurationSubject).values, std::vector<int64_t>{c.ordering});
        EXPECT_EQ(Recorder(parameters->playoutDataTimeoutSubject).values, std::vector<int64_t>{c.dataTimeout});
        // The lead is the delay plus a fixed 3 s. It does not follow the data time-out: the case
        // with 500 ms still expects 3230000.
        EXPECT_EQ(Recorder(parameters->maxPlaybackTimeLeadSubject).values, std::vector<int64_t>{c.delay + 3000000});
    }
}

TEST_F(PayloadPipelineParametersTest, OffsetsReplaceEachOtherOnTheCreationDelay) {
    const auto offsets = observableFactory_->CreateSubject<milliseconds, std::exception>();
    const auto parameters = factory_.CreateFromSubscription(Subscribe(Section("a=rtcp-fb:96 nack\n")), offsets);
    Recorder delay(parameters->playoutDelaySubject);
    Recorder ordering(parameters->orderingBufferDurationSubject);
    Recorder lead(parameters->maxPlaybackTimeLeadSubject);
    Recorder timeout(parameters->playoutDataTimeoutSubject);

    offsets->OnNext(milliseconds(500));
    offsets->OnNext(milliseconds(0));
    offsets->OnNext(milliseconds(-1000));

    // An offset is added to the delay at creation and not to the last result: 230 + 500 = 730 ms,
    // then 230 ms again for zero. The sum may go negative, as -770 ms shows.
    EXPECT_EQ(delay.values, (std::vector<int64_t>{230000, 730000, 230000, -770000}));
    // Worked out anew from each delay: 80 per cent of 730000 is 584000, and the negative delay
    // ends at the 50 ms floor.
    EXPECT_EQ(ordering.values, (std::vector<int64_t>{184000, 584000, 184000, 50000}));
    EXPECT_EQ(lead.values, (std::vector<int64_t>{3230000, 3730000, 3230000, 2230000}));
    EXPECT_EQ(timeout.values, std::vector<int64_t>{3000000});
    // The plain fields keep the values from creation; the subjects alone follow the offsets.
    EXPECT_EQ(parameters->playoutDelay.count(), 230000);
    EXPECT_EQ(parameters->orderingBufferDuration.count(), 184000);

    // An error leaves the values; released parameters publish nothing more.
    offsets->OnError(std::exception());
    EXPECT_EQ(delay.values.size(), 4u);
}

TEST_F(PayloadPipelineParametersTest, ReleasedParametersStopFollowingTheOffsets) {
    const auto offsets = observableFactory_->CreateSubject<milliseconds, std::exception>();
    auto parameters = factory_.CreateFromSubscription(Subscribe(Section("")), offsets);
    // Held apart from the parameters, so the recorder is still subscribed after the reset and
    // would see a late value. None comes, so the link to the offsets ends with the parameters.
    const auto subject = parameters->playoutDelaySubject;
    Recorder delay(subject);
    parameters.reset();
    offsets->OnNext(milliseconds(100));
    EXPECT_EQ(delay.values, std::vector<int64_t>{230000});
}

TEST_F(PayloadPipelineParametersTest, TheOrderingRuleRoundsHalfAwayFromZeroAboveItsFloor) {
    using P = PayloadPipelineParameters;
    // The most negative input must end at the floor and not wrap around to a large positive value.
    EXPECT_EQ(P::ComputeOrderingBufferDuration(false, microseconds(std::numeric_limits<int64_t>::min())).count(),
              50000);
    EXPECT_EQ(P::ComputeOrderingBufferDuration(false, microseconds(166667)).count(), 50000);
    EXPECT_EQ(P::ComputeOrderingBufferDuration(false, microseconds(166669)).count(), 50001);  // 50000.7
    EXPECT_EQ(P::ComputeOrderingBufferDuration(true, microseconds(62501)).count(), 50001);    // 50000.8
    // 80 per cent is 800000000000.8, which rounds up; the large number shows that no precision is
    // lost on the way.
    EXPECT_EQ(P::ComputeOrderingBufferDuration(true, microseconds(1000000000001)).count(), 800000000001);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
