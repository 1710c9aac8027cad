#pragma once

#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/BufferUtilities.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReader.h"
#include "Protocol/Dtls/Parsing/DtlsViewCursor.h"
#include "Protocol/Dtls/Parsing/IDtlsVariableLengthFieldReader.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A length-prefixed list whose entries are length-prefixed fields themselves (distinguished names,
// certificates). Entries are read until their sizes reach the declared length; the last one may end
// past it, never past the view.
template <typename LengthType, typename FieldReaderType>
class DtlsVariableLengthFieldReaderComposite : public IDtlsVariableLengthFieldReader {
public:
    static constexpr size_t kPrefixWidth = sizeof(LengthType);

    bool TryParse(const memory::Buffer2View<const uint8_t*>& view, int* consumed, std::string* error) override {
        if (view.GetSize() < kPrefixWidth) {
            *error = DtlsVariableLengthFieldReader<LengthType, uint8_t>::PrefixError(view.GetSize(), kPrefixWidth);
            return false;
        }
        memory::BufferUtilities::GetUnsignedValue(view, 0, kPrefixWidth, &length_);
        memory::Buffer2View<const uint8_t*> rest = view;
        if (!DtlsViewCursor::TryAdvance(&rest, kPrefixWidth)) {
            return false;
        }
        const uint32_t declared = static_cast<uint32_t>(length_);
        uint32_t sum = 0;
        while (sum < declared) {
            auto entry = std::make_shared<FieldReaderType>();
            int entryConsumed = 0;
            if (!entry->TryParse(rest, &entryConsumed, error)) {
                return false;
            }
            if (!DtlsViewCursor::TryAdvance(&rest, static_cast<size_t>(entryConsumed))) {
                return false;
            }
            fieldReaders_.push_back(std::move(entry));
            sum += static_cast<uint32_t>(entryConsumed);
        }
        *consumed = static_cast<int>(sum + kPrefixWidth);
        return true;
    }

    uint32_t GetLength() const override { return static_cast<uint32_t>(length_); }
    const std::vector<std::shared_ptr<FieldReaderType>>& GetFieldReaders() const { return fieldReaders_; }

    // "[Length=10, Data=[Length=3, Data=30 01 02], [Length=3, Data=30 03 04]]"
    void Print(std::ostream* stream) const override {
        *stream << "[Length=" << static_cast<uint32_t>(length_) << ", Data=";
        const char* separator = "";
        for (const auto& entry : fieldReaders_) {
            *stream << separator;
            separator = ", ";
            entry->Print(stream);
        }
        *stream << "]";
    }

private:
    LengthType length_{};
    std::vector<std::shared_ptr<FieldReaderType>> fieldReaders_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
