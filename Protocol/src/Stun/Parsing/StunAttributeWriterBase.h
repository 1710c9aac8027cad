#pragma once

#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/IStunAttributeWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Sends both AddToBuffer overloads to Writer::Write, a template over the destination, once the
// attribute is known to be an Attribute. Any other attribute, or none, is reported (log only) and
// nothing is written.
template <typename Writer, typename Attribute>
class StunAttributeWriterBase : public IStunAttributeWriter {
public:
    size_t AddToBuffer(const std::shared_ptr<IStunAttribute>& attribute, const StunTransactionId& transactionId,
                       const std::shared_ptr<memory::Buffer>& buffer, size_t offset) const final {
        const Attribute* typed = Cast(attribute);
        return typed == nullptr ? 0 : static_cast<const Writer&>(*this).Write(*typed, transactionId, buffer, offset);
    }

    size_t AddToBuffer(const std::shared_ptr<IStunAttribute>& attribute, const StunTransactionId& transactionId,
                       const memory::Buffer2View<uint8_t*>& view, size_t offset) const final {
        const Attribute* typed = Cast(attribute);
        return typed == nullptr ? 0 : static_cast<const Writer&>(*this).Write(*typed, transactionId, view, offset);
    }

private:
    static const Attribute* Cast(const std::shared_ptr<IStunAttribute>& attribute) {
        // The exact class first, a comparison of the dynamic type that costs less than dynamic_cast.
        if (attribute != nullptr && typeid(*attribute) == typeid(Attribute)) {
            return static_cast<const Attribute*>(attribute.get());
        }
        const auto* typed = dynamic_cast<const Attribute*>(attribute.get());
        if (typed == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to cast stun attribute [" << PrintOrNull(attribute) << "] to type ["
                                                                         << Attribute::kClassName << "]");
        }
        return typed;
    }

    struct PrintOrNull {
        explicit PrintOrNull(const std::shared_ptr<IStunAttribute>& attribute) : attribute(attribute) {}

        friend std::ostream& operator<<(std::ostream& stream, const PrintOrNull& printed) {
            if (printed.attribute == nullptr) {
                return stream << "NULL";
            }
            return stream << *printed.attribute;
        }

        const std::shared_ptr<IStunAttribute>& attribute;
    };
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
