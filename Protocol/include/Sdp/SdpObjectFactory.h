/*
 * Wires up the SDP object graph in one constructor: the attribute codec factory goes into the line
 * codec factory, the reader and the writer both take that same line codec factory, and the string
 * reader-writer wraps the two. Each getter hands out the one instance made here, so text read and
 * text written through this object pass through the same codecs.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/SdpAttributeValueCodecFactory.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpLineValueCodecFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpReader.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SdpWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// Makes the SDP codecs, the description reader and writer once and shares them.
class SdpObjectFactory {
public:
    SdpObjectFactory(const std::shared_ptr<const SdpBuilderFactory>& builderFactory,
                     const std::shared_ptr<const SdpMediaBuilderFactory>& mediaBuilderFactory,
                     const std::shared_ptr<const SdpLineFactory>& lineFactory,
                     const std::shared_ptr<logging::Logger>& logger)
        : attributeCodecFactory_(std::make_shared<const SdpAttributeValueCodecFactory>(logger)),
          lineCodecFactory_(
              std::make_shared<const SdpLineValueCodecFactory>(lineFactory, attributeCodecFactory_, logger)),
          reader_(std::make_shared<const SdpReader>(builderFactory, mediaBuilderFactory, lineCodecFactory_)),
          writer_(std::make_shared<const SdpWriter>(lineCodecFactory_)),
          stringReaderWriter_(std::make_shared<const SdpStringReaderWriter>(reader_, writer_)) {}

    // Returned as a reference to the member: a caller that may outlive this factory must copy the
    // shared_ptr, which then keeps the object alive on its own.
    const std::shared_ptr<const SdpAttributeValueCodecFactory>& GetAttributeValueCodecFactory() const {
        return attributeCodecFactory_;
    }
    const std::shared_ptr<const SdpLineValueCodecFactory>& GetLineValueCodecFactory() const {
        return lineCodecFactory_;
    }
    const std::shared_ptr<const SdpReader>& GetReader() const { return reader_; }
    const std::shared_ptr<const SdpWriter>& GetWriter() const { return writer_; }
    const std::shared_ptr<const SdpStringReaderWriter>& GetStringReaderWriter() const { return stringReaderWriter_; }

private:
    // Declaration order is construction order, whatever the initializer list says. Later members
    // are built from earlier ones, so moving lineCodecFactory_ below reader_, for example, would
    // hand the reader a pointer that is not yet constructed.
    const std::shared_ptr<const SdpAttributeValueCodecFactory> attributeCodecFactory_;
    const std::shared_ptr<const SdpLineValueCodecFactory> lineCodecFactory_;
    const std::shared_ptr<const SdpReader> reader_;
    const std::shared_ptr<const SdpWriter> writer_;
    const std::shared_ptr<const SdpStringReaderWriter> stringReaderWriter_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
