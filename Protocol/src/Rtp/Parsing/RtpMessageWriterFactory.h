/*
 * Holds what RTP message writers are built from, so that callers can ask for a writer without
 * supplying its parts.
 */
#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Rtp/Parsing/RtpMessageWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

class RtpMessageWriterFactory {
public:
    explicit RtpMessageWriterFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    std::shared_ptr<const RtpMessageWriter> CreateRtpWriter() const;
    // The reference points into this factory and must not be used after the factory is gone.
    const RtpHeaderExtensionWriter& GetHeaderExtensionWriter() const { return extensionWriter_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    RtpHeaderExtensionWriter extensionWriter_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
