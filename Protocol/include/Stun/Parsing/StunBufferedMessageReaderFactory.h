#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Meta/TypeList.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReader.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunTransportFraming.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

using IStunBufferedMessageReaderFactory =
    generic::IFactory<StunBufferedMessageReader, meta::TypeList<const std::shared_ptr<logging::Logger>&>>;

// Buffered readers of one framing (one factory for datagram sockets, one for stream connections).
class StunBufferedMessageReaderFactory final : public IStunBufferedMessageReaderFactory {
public:
    StunBufferedMessageReaderFactory(const std::shared_ptr<const StunHeaderReader>& headerReader,
                                     const std::shared_ptr<const IStunMessageReaderFactory>& messageReaderFactory,
                                     const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                                     StunTransportFraming framing);

    std::shared_ptr<StunBufferedMessageReader> Create(const std::shared_ptr<logging::Logger>& logger) const override;

private:
    std::shared_ptr<const StunHeaderReader> headerReader_;
    std::shared_ptr<const IStunMessageReaderFactory> messageReaderFactory_;
    std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const StunTransportFraming framing_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
