#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The flow type of the RTCP pipeline stages.
using RtcpPayloadFlow = const std::shared_ptr<pipeline::Payload>&;
using RtcpPayloadFilter = pipeline::IPayloadFilter2<RtcpPayloadFlow>;
using RtcpPayloadSink = pipeline::MediaSinkHandler2<RtcpPayloadFlow>;

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
