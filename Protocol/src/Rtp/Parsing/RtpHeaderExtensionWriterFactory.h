#pragma once

#include "Rtp/Parsing/RtpHeaderExtensionElementWriter.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The block writer for the message writer and the extended payload builder, and the element writer,
// the twin of the factory's element reader, over the same profile and id tables.
class RtpHeaderExtensionWriterFactory {
public:
    RtpHeaderExtensionWriterFactory();

    RtpHeaderExtensionWriter GetHeaderExtensionWriter() const { return headerExtensionWriter_; }
    const std::shared_ptr<const RtpHeaderExtensionElementWriter>& GetHeaderExtensionElementWriter() const {
        return elementWriter_;
    }

private:
    const std::shared_ptr<IRtpHeaderExtensionElementHeaderWriter> oneByteHeaderWriter_;
    const std::shared_ptr<IRtpHeaderExtensionElementHeaderWriter> twoBytesHeaderWriter_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataWriter> oriSeqWriter_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataWriter> absoluteSendTimeWriter_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataWriter> playoutDelayWriter_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataWriter> extMarkerWriter_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataWriter> genericFieldWriter_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataWriter> unknownFieldWriter_;
    const std::shared_ptr<const RtpHeaderExtensionElementWriter::HeaderWriters> headerWriters_;
    const std::shared_ptr<const RtpHeaderExtensionElementWriter::DataWriters> dataWriters_;
    const std::shared_ptr<const RtpHeaderExtensionElementWriter> elementWriter_;
    RtpHeaderExtensionWriter headerExtensionWriter_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
