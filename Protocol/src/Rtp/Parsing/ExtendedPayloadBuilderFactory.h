#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Rtp/Parsing/ExtendedPayloadBuilder.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

class ExtendedPayloadBuilderFactory {
public:
    ExtendedPayloadBuilderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                  const RtpHeaderExtensionWriter& writer)
        : bufferFactory_(std::move(bufferFactory)), headerExtensionWriter_(writer) {}

    ExtendedPayloadBuilder CreateExtendedPayloadBuilder() const {
        return ExtendedPayloadBuilder(bufferFactory_, headerExtensionWriter_);
    }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    RtpHeaderExtensionWriter headerExtensionWriter_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
