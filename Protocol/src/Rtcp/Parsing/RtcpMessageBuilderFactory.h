#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Hands out empty compound message builders to the code that generates RTCP.
class RtcpMessageBuilderFactory {
public:
    explicit RtcpMessageBuilderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    RtcpDecryptedCompoundMessageBuilder CreateRtcpDecryptedCompoundMessageBuilder() const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
