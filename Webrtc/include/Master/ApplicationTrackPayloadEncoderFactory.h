#pragma once

#include "Webrtc/Master/IRtcpMessageToPipelinePayloadConverter.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// What every application-track payload encoder is built with; no operations of its own.
struct ApplicationTrackPayloadEncoderFactory {
    std::shared_ptr<const IRtcpMessageToPipelinePayloadConverter> rtcpMessageToPipelinePayloadConverter;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
