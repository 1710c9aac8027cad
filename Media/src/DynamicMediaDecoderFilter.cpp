/*
 * Keeps one decoder per media protocol and feeds it that protocol's audio and video, with a
 * shortcut to the entry used last. Other payloads go to the decoders in the map, or straight to
 * the sink while the map is empty. The mutex is held while decoders and sinks run, and it is
 * recursive because ApplyFilter calls ApplyToAllPipelines, which locks it again.
 */
#include "DynamicMediaDecoderFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::seconds kWarningInterval{2};

// An entry lacks a decoder in two ways: an empty optional or a null pointer inside it.
bool HasDecoder(const std::optional<DynamicMediaDecoderFilter::Decoder>& entry) {
    return entry.has_value() && *entry != nullptr;
}

}  // namespace

DynamicMediaDecoderFilter::DynamicMediaDecoderFilter(const std::shared_ptr<logging::Logger>& logger,
                                                     const DecoderCreatingFunction& createDecoder)
    : logger_(logger->Clone()), createDecoder_(createDecoder) {}

void DynamicMediaDecoderFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto mediaType = payload->GetMediaType();
    if (mediaType != pipeline::MediaType::kAudio && mediaType != pipeline::MediaType::kVideo) {
        ApplyToAllPipelines(payload, sink);
        return;
    }
    const auto protocol = payload->GetMediaProtocol();
    if (lastEntry_ == nullptr || lastEntry_->first != protocol) {
        auto found = decoders_.find(protocol);
        if (found == decoders_.end()) {
            // The creator gets the sink of the first payload of this protocol. Its answer is
            // stored even when empty, but if it throws, nothing is stored and the next payload
            // asks again.
            found = decoders_.emplace(protocol, createDecoder_(protocol, sink)).first;
        }
        // The pointer stays valid because entries are never erased.
        lastEntry_ = &*found;
    }
    if (HasDecoder(lastEntry_->second)) {
        (*lastEntry_->second)->ApplyFilter(payload, sink);
        return;
    }
    TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningInterval) << "Processing filter is not available for [" << protocol
                                                          << "] with SSRC [" << payload->GetPayloadIdentifier() << "]";
}

void DynamicMediaDecoderFilter::ApplyToAllPipelines(pipeline::SharedPayloadFlow payload,
                                                    const pipeline::SharedPayloadSinkHandler& sink) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (decoders_.empty()) {
        sink(payload);
        return;
    }
    if (decoders_.size() == 1) {
        const auto& entry = decoders_.begin()->second;
        // A lone entry without a decoder drops the payload; the direct path to the sink is for an
        // empty map.
        if (HasDecoder(entry)) {
            (*entry)->ApplyFilter(payload, sink);
        }
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
        << "[" << *this << "]: Contains [" << decoders_.size()
        << "] processing filters. The following payload will potentially get multiplied: " << *payload;
    for (const auto& entry : decoders_) {
        if (HasDecoder(entry.second)) {
            (*entry.second)->ApplyFilter(payload, sink);
        }
    }
}

void DynamicMediaDecoderFilter::Print(std::ostream* stream) const {
    *stream << "DynamicMediaDecoderFilter[]";
}

}  // namespace media
}  // namespace tavrin
