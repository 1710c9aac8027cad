#pragma once

#include "Common/Event/EventHandler.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Protocol/Rtcp/TemporaryMaximumMediaStreamBitRateRequest.h"
#include "Protocol/Rtp/ResendPacketRequest.h"
#include "Webrtc/IRtcPeerConnection.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

using RtcPeerConnectionIdType = IRtcPeerConnection::RtcPeerConnectionIdType;

// An event whose listeners get the id of the slave connection that delivered the item, and the item.
template <typename Item>
using KeyedEventHandler = event::EventHandler<const RtcPeerConnectionIdType&, const Item&>;

using PayloadPointer = std::shared_ptr<pipeline::Payload>;
using GoodbyePointer = std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>;
using SenderReportPointer = std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>;

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
