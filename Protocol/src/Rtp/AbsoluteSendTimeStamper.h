#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/RecyclingBufferPool.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementScanner.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Writes the abs-send-time element (24-bit seconds in 6.18 fixed point) into an RTP payload's
// header-extension block, replacing an element with that id in place. The id is the one the
// extension map binds (the negotiated "extmap"); without a map, 3.
class AbsoluteSendTimeStamper {
public:
    AbsoluteSendTimeStamper(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                            const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& payloadBuilderFactory,
                            const std::shared_ptr<logging::Logger>& logger,
                            std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap = nullptr);

    // The steady clock read as NTP time (from 1900): the low 6 bits of its seconds and the top 18
    // bits of its fraction. Wraps every 64 seconds.
    static uint32_t ToAbsoluteSendTime(std::chrono::microseconds steadyTime);

    // *stamped is the payload itself when it is not RTP; false when it is to be dropped.
    bool TryStamp(const std::shared_ptr<pipeline::Payload>& payload, std::shared_ptr<pipeline::Payload>* stamped) const;

private:
    // When the block already carries the element and is written back the same otherwise: the payload
    // itself with the value written in place when it was handed over and no other buffer shares its
    // bytes, else a payload with the value in a copy of its block; false when the block is to be
    // rebuilt.
    bool TryStampCopyOfBlock(const std::shared_ptr<pipeline::Payload>& payload,
                             std::shared_ptr<pipeline::Payload>* stamped) const;
    // The value's three bytes, most significant first.
    static void WriteSendTime(uint8_t* bytes, uint32_t time);

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> payloadBuilderFactory_;
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap_;
    const parsing::RtpHeaderExtensionReader headerExtensionReader_;
    const parsing::RtpHeaderExtensionElementScanner elementScanner_;
    const std::shared_ptr<logging::Logger> logger_;
    // The stamped copies of blocks; one goes back when the last payload holding it is gone.
    const memory::RecyclingBufferPool blocks_;
    // The element's id in the map; 0 when the map binds none.
    uint8_t sendTimeId_ = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
