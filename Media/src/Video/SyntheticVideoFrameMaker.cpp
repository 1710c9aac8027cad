/*
 * Produces I420 payloads one at a time: a buffer is sized from the plane geometry fixed at
 * construction, drawn into, stamped and wrapped. Two pieces of state link the frames, the counter
 * and the exact time base, and both advance only after a payload has been built. They are changed
 * without a lock, so calls to MakeFrame on one object must not overlap.
 */
#include "SyntheticVideoFrameMaker.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/Video/IDrawingPrimitive.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

namespace tavrin {
namespace media {
namespace video {

SyntheticVideoFrameMaker::SyntheticVideoFrameMaker(const pipeline::video::Dimensions& dimensions,
                                                   const pipeline::MediaDurationRational& frameDuration,
                                                   const pipeline::PayloadIdentifier& identifier,
                                                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                                   const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : dimensions_(dimensions),
      frameDuration_(frameDuration),
      roundedFrameDuration_(RoundToMicroseconds(frameDuration)),
      geometry_(Yuv420PlaneGeometry::For(dimensions)),
      identifier_(identifier),
      bufferFactory_(bufferFactory),
      timeProvider_(timeProvider) {}

// Integer division truncates toward zero, so the remainder tells whether to step one further away
// from zero. 100000/3 gives 33333 remainder 1, and 2 < 3 keeps 33333; -5/2 gives -2 remainder -1,
// and 2 >= 2 turns it into -3.
int64_t SyntheticVideoFrameMaker::RoundToMicroseconds(const pipeline::MediaDurationRational& duration) {
    const int64_t numerator = duration.count().numerator().Get();
    const int64_t denominator = duration.count().denominator().Get();  // always positive
    int64_t quotient = numerator / denominator;
    const int64_t remainder = numerator % denominator;
    // |remainder| < denominator, so doubling cannot overflow unless the denominator is above 2^62.
    const uint64_t twiceRemainder = 2 * static_cast<uint64_t>(remainder < 0 ? -remainder : remainder);
    if (twiceRemainder >= static_cast<uint64_t>(denominator)) {
        // The sign comes from the numerator because the quotient may be 0: -1/2 has quotient 0 but
        // must become -1.
        quotient += numerator < 0 ? -1 : 1;
    }
    return quotient;
}

std::shared_ptr<pipeline::Payload> SyntheticVideoFrameMaker::MakeFrame(const IDrawingPrimitive& primitive) {
    const size_t size = geometry_.totalSize;
    auto buffer = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
    // With an empty geometry only the drawing is skipped; the payload is still built and uses up a
    // frame number.
    if (size > 0) {
        primitive.DrawIntoYuvSurface(buffer->GetDirectPointer()->GetPointer(), dimensions_);
    }

    const auto now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
    // Read from the clock for the first frame only. Later frames take their media time stamp from
    // the advancing base, while the local and segment start stamps follow the clock on each call.
    if (!timeBase_) {
        timeBase_ = pipeline::MediaDurationRational(math::Rational(now.count()));
    }

    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = dimensions_;
    info.storageDimensions = dimensions_;
    info.frameNumber = -1;

    auto payload = pipeline::PayloadBuilder()
                       .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
                       .WithMediaType(pipeline::MediaType::kVideo)
                       .WithMediaProtocol(pipeline::MediaProtocol::kI420)
                       .WithSequenceNumber(frameCounter_)
                       .WithLocalTimeStamp(now)
                       .WithSegmentStartTimeStamp(now)
                       .WithTimeStamp(pipeline::Payload::TimeStamp(RoundToMicroseconds(*timeBase_)))
                       .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kCapture)
                       .WithDuration(pipeline::Payload::Duration(roundedFrameDuration_))
                       .WithRtpTimeStamp(0)
                       .WithMarker(pipeline::MediaMarker::kNone)
                       .WithExtendedMarker(pipeline::ExtendedMediaMarker::kNone)
                       .WithPayloadIdentifier(identifier_)
                       .WithPayloadInfo(pipeline::PayloadInfo(info))
                       .BuildPayload();
    // With a base of 0 and a duration of 100000/3 the stamps are 0, 33333, 66667 and 100000, while
    // each payload reports 33333, so neighbouring stamps can differ from the reported duration by
    // one.
    ++frameCounter_;
    *timeBase_ += frameDuration_;
    return payload;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
