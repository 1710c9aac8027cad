#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Rtcp/Parsing/RtcpIndexWriter.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Appends the index word (E flag and the sequence number as the 31-bit SRTCP index) behind an RTCP
// or SRTCP payload that has no footer. A sequence number beyond 31 bits is refused: it would wrap
// onto an index already used.
class PayloadIndexAddingRtcpDestination final : public RtcpPayloadFilter {
public:
    PayloadIndexAddingRtcpDestination(bool encrypted, std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                      std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const bool encrypted_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
