#include "Pipeline/Audio/ZeroSizedPayloadFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace pipeline {
namespace audio {

void ZeroSizedPayloadFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != MediaType::kAudio) {
        sink(payload);
        return;
    }
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    outputSequenceNumber_ = outputSequenceNumber_ && lastInputSequenceNumber_
                                ? *outputSequenceNumber_ + (sequenceNumber - *lastInputSequenceNumber_)
                                : sequenceNumber;
    lastInputSequenceNumber_ = sequenceNumber;

    if (payload->GetPayloadInfo().GetAudioInfo().samples == 0) {
        --*outputSequenceNumber_;
        TAVRIN_DEBUG_ASSERT(payload->GetDuration().count() == 0,
                            "A payload with zero audio samples has a non-zero duration: " << *payload);
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kDropLogInterval)
            << "Dropping zero sized audio payload [" << *payload << "]";
        return;
    }
    if (*outputSequenceNumber_ == sequenceNumber) {
        sink(payload);
        return;
    }
    sink(PayloadBuilder(payload).WithSequenceNumber(*outputSequenceNumber_).BuildPayloadWithMoving());
}

void ZeroSizedPayloadFilter::Print(std::ostream* stream) const {
    *stream << "ZeroSizedPayloadFilter[lastInputSequenceNumber=";
    if (lastInputSequenceNumber_) {
        *stream << *lastInputSequenceNumber_;
    } else {
        *stream << "N/A";
    }
    *stream << ", OutputSequenceNumber=";
    if (outputSequenceNumber_) {
        *stream << *outputSequenceNumber_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
