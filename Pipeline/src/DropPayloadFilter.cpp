#include "Pipeline/DropPayloadFilter.h"

#include "Common/Logging/LogStatement.h"

namespace tavrin {
namespace pipeline {

const DropPayloadFilter::DropCondition DropPayloadFilter::kDropRtpCondition =
    [](const std::shared_ptr<Payload>& payload) {
        return payload->GetMediaType() == MediaType::kRtp || payload->GetMediaType() == MediaType::kSrtp;
    };

DropPayloadFilter::DropPayloadFilter(DropCondition dropCondition, const std::shared_ptr<logging::Logger>& logger,
                                     std::vector<std::string>&& tags)
    : dropCondition_(std::move(dropCondition)), logger_(logger->Clone()), tags_(std::move(tags)) {}

void DropPayloadFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (!dropCondition_(payload)) {
        sink(payload);
        return;
    }
    TAVRIN_LOG_THROTTLED(logger_, Info, kDropLogInterval) << "[" << *this << "] drops payload [" << *payload << "]";
}

void DropPayloadFilter::Print(std::ostream* stream) const {
    *stream << "DropPayloadFilter[tags=";
    for (size_t i = 0; i < tags_.size(); ++i) {
        *stream << (i == 0 ? "" : ", ") << tags_[i];
    }
    *stream << "]";
}

}  // namespace pipeline
}  // namespace tavrin
