#pragma once

#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadInfo.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The importer's last steps before its stream, in one pass: each media payload gets its RTP time stamp
// from its time stamp at the clock rate, a payload flagged as the last of its segment is reported as
// it is then, and the payload leaves as RTP of the payload type. A payload the reader handed over is
// changed where it lies, so that a read packet costs one payload; it leaves no longer handed over, as
// the stream's subscribers share it. Control payloads pass unchanged.
class ImporterRtpFilter final : public pipeline::ISharedPayloadFilter {
public:
    using LastPacketReporter = std::function<void(const std::shared_ptr<pipeline::Payload>&)>;

    ImporterRtpFilter(uint32_t clockRate, uint8_t payloadType, LastPacketReporter reportLastPacket);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    // The time stamp in ticks of the clock rate, rounded; a value past the unsigned range is its largest.
    static uint64_t ToRtpTimeStamp(pipeline::Payload::TimeStamp timeStamp, uint32_t clockRate);

private:
    const uint32_t clockRate_;
    const uint8_t payloadType_;
    const pipeline::PayloadInfo rtpPayloadInfo_;
    const LastPacketReporter reportLastPacket_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
