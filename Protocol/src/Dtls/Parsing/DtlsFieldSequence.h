#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Protocol/Dtls/Parsing/DtlsViewCursor.h"
#include "Protocol/Dtls/Parsing/IDtlsVariableLengthFieldReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Walks the fields of one handshake body in wire order: what is left of the body and the bytes taken so
// far. Every read is checked against the bytes left; a failure is reported once, as a warning.
class DtlsFieldSequence {
public:
    DtlsFieldSequence(const memory::Buffer2View<const uint8_t*>& body, const char* owner)
        : rest_(body), owner_(owner) {}

    // A length-prefixed field; the warning names the owner and the member.
    bool TryRead(IDtlsVariableLengthFieldReader* field, const char* member) {
        int consumed = 0;
        std::string error;
        if (!field->TryParse(rest_, &consumed, &error)) {
            TAVRIN_DEBUG_ASSERT(false, "Error trying to parse " << owner_ << "::" << member << ": " << error);
            return false;
        }
        return TrySkip(static_cast<size_t>(consumed));
    }

    // A big-endian unsigned number of `size` bytes (1, 2 or 4) into *value.
    template <typename T>
    bool TryReadNumber(T* value) {
        if (!DtlsViewCursor::HasBytes(rest_, sizeof(T))) {
            return false;
        }
        memory::BufferUtilities::GetUnsignedValue(rest_, 0, sizeof(T), value);
        return TrySkip(sizeof(T));
    }

    bool TrySkip(size_t count) {
        if (!DtlsViewCursor::TryAdvance(&rest_, count)) {
            return false;
        }
        taken_ += count;
        return true;
    }

    const memory::Buffer2View<const uint8_t*>& GetRest() const { return rest_; }
    uint64_t GetTaken() const { return taken_; }

private:
    memory::Buffer2View<const uint8_t*> rest_;
    const char* const owner_;
    uint64_t taken_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
