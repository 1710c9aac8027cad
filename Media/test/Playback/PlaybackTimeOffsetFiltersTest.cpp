/*
 * Checks two filters that settle when media plays: one adds a playout delay to the timestamp, the
 * other replaces a media payload with what a synchronization service returns. Both hand control
 * payloads through untouched. Tests compare pointers to tell an untouched payload from a copy or a
 * replacement.
 */
#include "PlaybackTimeBaseOffsetFilter.h"
#include "PlaybackTimeOffsetFilter.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using std::chrono::microseconds;

// Number, RTP timestamp and identifier get fixed values, so that a test can see them survive when
// the filter builds a changed copy.
std::shared_ptr<Payload> Media(MediaType type = MediaType::kVideo) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(type == MediaType::kControl ? pipeline::MediaProtocol::kTavrin
                                                       : pipeline::MediaProtocol::kVp8)
        .WithSequenceNumber(42)
        .WithRtpTimeStamp(90000)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(7))
        .WithTimeStamp(microseconds(1000000))
        .BuildPayload();
}

// Returns what the filter sent to its sink during the call, or null if it sent nothing.
std::shared_ptr<Payload> Through(pipeline::ISharedPayloadFilter* filter, const std::shared_ptr<Payload>& payload) {
    std::shared_ptr<Payload> out;
    filter->ApplyFilter(
        payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow received) { out = received; }));
    return out;
}

TEST(PlaybackTimeOffsetFilterTest, AddsThePlayoutDelayInWholeMilliseconds) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    observable::ObservableFactory observables(std::make_shared<observable::ObservableUtilities>(disposables),
                                              disposables);
    const auto delay = observables.CreateBehaviorSubject<microseconds, std::exception>();
    PlaybackTimeOffsetFilter filter(nullptr, delay);
    const auto unchanged = Media();
    EXPECT_EQ(Through(&filter, unchanged), unchanged);  // no delay yet
    struct Case {
        int64_t delay;
        int64_t added;
    };
    // The delay is cut to whole milliseconds towards zero: 1999 adds 1000, -1999 takes away 1000
    // rather than 2000, and 999 adds nothing.
    for (const Case& c : {Case{250000, 250000}, Case{1999, 1000}, Case{-1999, -1000}, Case{999, 0}}) {
        SCOPED_TRACE(c.delay);
        delay->OnNext(microseconds(c.delay));
        const auto payload = Media();
        const auto out = Through(&filter, payload);
        EXPECT_EQ(out->GetTimeStamp().count(), 1000000 + c.added);
        // With nothing to add the same object comes out; otherwise the filter sends a new one,
        // leaving the input as it was.
        EXPECT_EQ(out == payload, c.added == 0);
        EXPECT_EQ(out->GetSequenceNumber(), 42u);
        EXPECT_EQ(out->GetRtpTimeStamp(), 90000u);
        EXPECT_EQ(out->GetPayloadIdentifier(), pipeline::PayloadIdentifier(7));
    }
    // The last row left a delay that adds nothing, so without this the control payload would come
    // out unchanged for the wrong reason.
    delay->OnNext(microseconds(250000));
    const auto control = Media(MediaType::kControl);
    EXPECT_EQ(Through(&filter, control), control);
    std::ostringstream text;
    filter.Print(&text);
    EXPECT_EQ(text.str(), "PlaybackTimeOffsetFilter[Offset=250ms]");
}

// Returns one prepared payload whatever it is given, so a pointer comparison shows whether the
// filter sent on the service's answer or its own input.
class CountingSynchronizationService final : public ISynchronizationService {
public:
    std::shared_ptr<Payload> Synchronize(const std::shared_ptr<Payload>& /*payload*/) override {
        ++calls;
        return result;
    }
    const ContextMap& GetContextMap() const override { return map_; }
    boost::optional<std::shared_ptr<const SynchronizationTimeBase>> GetTimeBase() const override { return boost::none; }

    int calls = 0;
    std::shared_ptr<Payload> result = Media();

private:
    ContextMap map_;
};

TEST(PlaybackTimeBaseOffsetFilterTest, SynchronizesMediaAndPassesControl) {
    const auto service = std::make_shared<CountingSynchronizationService>();
    PlaybackTimeBaseOffsetFilter filter(service);
    const auto control = Media(MediaType::kControl);
    EXPECT_EQ(Through(&filter, control), control);
    // The count shows that the control payload went around the service, which the matching pointer
    // alone would not reveal.
    EXPECT_EQ(service->calls, 0);
    EXPECT_EQ(Through(&filter, Media(MediaType::kAudio)), service->result);
    EXPECT_EQ(service->calls, 1);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
