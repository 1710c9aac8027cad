/*
 * Compares control payloads with the type fixed at construction. A match is logged and triggers
 * the event before the payload goes to the sink; with or without a match, the payload is passed on
 * once.
 */
#include "NotifyOnControlPacketFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

NotifyOnControlPacketFilter::NotifyOnControlPacketFilter(
    pipeline::control::ControlPayloadType controlPayloadType,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : controlPayloadType_(controlPayloadType),
      event_(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()),
      logger_(logger) {}

void NotifyOnControlPacketFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                              const pipeline::SharedPayloadSinkHandler& sink) {
    const auto& info = payload->GetPayloadInfo();
    // The info's own media type is tested as well as the payload's, and before GetControlInfo, so
    // control info is read only where the info says it holds some.
    if (payload->GetMediaType() == pipeline::MediaType::kControl &&
        info.GetMediaType() == pipeline::MediaType::kControl &&
        info.GetControlInfo().GetControlPayloadType() == controlPayloadType_) {
        TAVRIN_LOG(logger_, Info) << "[" << controlPayloadType_ << "] control packet received. Full payload ["
                                  << *payload << "]";
        // Triggered ahead of the sink call, so the event is raised before the next stage receives
        // the packet.
        event_->Trigger();
    }
    sink(payload);
}

void NotifyOnControlPacketFilter::Print(std::ostream* stream) const {
    *stream << "NotifyOnLastPacketFilter[PayloadType=" << controlPayloadType_ << "]";
}

}  // namespace media
}  // namespace tavrin
