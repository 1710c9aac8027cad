#pragma once

#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The block writer for the message writer and the extended payload builder.
class RtpHeaderExtensionWriterFactory {
public:
    RtpHeaderExtensionWriter GetHeaderExtensionWriter() const { return headerExtensionWriter_; }

private:
    RtpHeaderExtensionWriter headerExtensionWriter_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
