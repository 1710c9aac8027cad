/*
 * Splits what a StunMessageReader needs into parts fixed at construction and a logger given per
 * call, so code holding the generic factory interface can obtain readers knowing only its logger.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Protocol/Stun/Parsing/StunAttributeHeaderReader.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

using IStunMessageReaderFactory =
    generic::IFactory<StunMessageReader, meta::TypeList<const std::shared_ptr<logging::Logger>&>>;

// Message readers over shared header, message and attribute readers, each with the caller's logger.
class StunMessageReaderFactory final : public IStunMessageReaderFactory {
public:
    // The StunMessageReader constructor also takes an attribute header reader, which is neither a
    // parameter here nor kept as a member.
    StunMessageReaderFactory(const std::shared_ptr<const StunHeaderReader>& headerReader,
                             const std::shared_ptr<StunMessageFactory>& messageFactory,
                             const std::shared_ptr<StunAttributeReaderFactory>& attributeReaderFactory);

    std::shared_ptr<StunMessageReader> Create(const std::shared_ptr<logging::Logger>& logger) const override;

private:
    // Pointer to const suffices, since TryRead is a const method.
    std::shared_ptr<const StunHeaderReader> headerReader_;
    // Not pointer to const, unlike the header reader: the StunMessageReader constructor takes this
    // and the attribute reader factory as pointers to non-const, and const ones would not convert.
    std::shared_ptr<StunMessageFactory> messageFactory_;
    std::shared_ptr<StunAttributeReaderFactory> attributeReaderFactory_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
