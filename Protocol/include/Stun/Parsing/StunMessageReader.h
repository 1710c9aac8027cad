#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Stun/Parsing/StunAttributeHeaderReader.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Builds a StunMessage from the bytes of exactly one whole message. Attributes are read in wire order
// through the reader of their type, each value complete and padded inside the message. Following RFC
// 5389 (section 15.4), attributes behind MESSAGE-INTEGRITY other than FINGERPRINT are skipped, not
// kept; comprehension-required types the codec does not know are kept raw and listed on the message
// for the caller to answer or discard. Malformed input is reported (log only, throttled) and
// refused. Immutable: share it between threads.
class StunMessageReader {
public:
    StunMessageReader(const std::shared_ptr<const StunHeaderReader>& headerReader,
                      const std::shared_ptr<StunMessageFactory>& messageFactory,
                      const std::shared_ptr<const StunAttributeHeaderReader>& attributeHeaderReader,
                      const std::shared_ptr<StunAttributeReaderFactory>& attributeReaderFactory,
                      const std::shared_ptr<logging::Logger>& logger);

    // messageBytes: the 20 header bytes and the attribute area, nothing else; header: the one read from
    // them. *message receives the new message on success and is untouched on failure.
    bool TryBuildMessageStructure(const memory::Buffer2View<const uint8_t*>& messageBytes,
                                  const std::shared_ptr<StunHeader>& header,
                                  std::shared_ptr<StunMessage>* message) const;

    // Reads the attribute at the start of attributeBytes into message; returns its length without
    // padding (4 + value length), or -1 when it cannot be read.
    int TryBuildMessageStructureFromAttributes(const memory::Buffer2View<const uint8_t*>& attributeBytes,
                                               const std::shared_ptr<StunMessage>& message) const;

private:
    // The same for the attribute at offset of bytes, into a message the caller holds; contiguous is
    // bytes' own storage when it is in one piece, null otherwise. *afterIntegrity tells whether the
    // message has its MESSAGE-INTEGRITY already and is set once it has.
    int TryReadAttribute(const memory::Buffer2View<const uint8_t*>& bytes, size_t offset, const uint8_t* contiguous,
                         StunMessage* message, const StunTransactionId& transactionId, bool* afterIntegrity) const;

    std::shared_ptr<const StunHeaderReader> headerReader_;
    std::shared_ptr<StunMessageFactory> messageFactory_;
    std::shared_ptr<const StunAttributeHeaderReader> attributeHeaderReader_;
    std::shared_ptr<StunAttributeReaderFactory> attributeReaderFactory_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
