/*
 * Holds one connected set of RTCP message readers and writers and hands out its parts. The getters
 * return the same objects on every call, through pointers to const.
 */
#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Rtcp/Parsing/RtcpDecryptedCompoundMessageReader.h"
#include "Rtcp/Parsing/RtcpDecryptedCompoundMessageWriter.h"
#include "Rtcp/Parsing/RtcpEncryptedMessageReader.h"
#include "Rtcp/Parsing/RtcpHeaderReaderFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds the RTCP readers and the compound writer once; they are shared by all connections.
class RtcpMessageReaderFactory {
public:
    explicit RtcpMessageReaderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // The reference is to the member, so it lasts as long as this factory; copy the shared pointer
    // to keep the reader longer.
    const std::shared_ptr<const RtcpDecryptedCompoundMessageReader>& GetDecryptedCompoundMessageReader() const {
        return compoundReader_;
    }
    const std::shared_ptr<const RtcpEncryptedMessageReader>& GetEncryptedMessageReader() const {
        return encryptedReader_;
    }
    const std::shared_ptr<const RtcpDecryptedCompoundMessageWriter>& GetDecryptedCompoundMessageWriter() const {
        return compoundWriter_;
    }
    const std::shared_ptr<const RtcpIndexWriter>& GetIndexWriter() const { return indexWriter_; }
    const RtcpHeaderReaderFactory& GetRtcpHeaderReaderFactory() const { return headerReaderFactory_; }

private:
    // Must stay the first member, since the readers below are constructed with helpers taken from
    // it.
    const RtcpHeaderReaderFactory headerReaderFactory_;
    const std::shared_ptr<const RtcpIndexReader> indexReader_;
    // The compound writer is given this same instance, so it has to be declared before it.
    const std::shared_ptr<const RtcpIndexWriter> indexWriter_;
    const std::shared_ptr<const RtcpDecryptedCompoundMessageReader> compoundReader_;
    const std::shared_ptr<const RtcpEncryptedMessageReader> encryptedReader_;
    // Must stay last, because its initializer moves the buffer factory away.
    const std::shared_ptr<const RtcpDecryptedCompoundMessageWriter> compoundWriter_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
