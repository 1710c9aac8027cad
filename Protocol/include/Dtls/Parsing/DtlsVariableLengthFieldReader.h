#pragma once

#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Uint24_t.h"
#include "Protocol/Dtls/Parsing/IDtlsVariableLengthFieldReader.h"

#include <cstddef>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// One length-prefixed field; its bytes keep sharing the datagram's storage. ElementType only names what
// the bytes are: the length counts bytes, never elements.
template <typename LengthType, typename ElementType>
class DtlsVariableLengthFieldReader : public IDtlsVariableLengthFieldReader {
public:
    static constexpr size_t kPrefixWidth = sizeof(LengthType);
    static_assert(kPrefixWidth == 1 || kPrefixWidth == 2 || kPrefixWidth == 3, "a 1, 2 or 3 byte prefix");

    bool TryParse(const memory::Buffer2View<const uint8_t*>& view, int* consumed, std::string* error) override {
        if (view.GetSize() < kPrefixWidth) {
            *error = PrefixError(view.GetSize(), kPrefixWidth);
            return false;
        }
        LengthType declared{};
        memory::BufferUtilities::GetUnsignedValue(view, 0, kPrefixWidth, &declared);
        const size_t length = static_cast<uint32_t>(declared);
        const size_t rest = view.GetSize() - kPrefixWidth;
        if (rest < length) {
            std::ostringstream text;
            text << "Remaing Buffer size [" << rest << "] isn't big enough to hold [" << length
                 << "] length of data from variable length field.";
            *error = text.str();
            return false;
        }
        length_ = declared;
        data_ = memory::Buffer2(view.Slice(kPrefixWidth, length));
        *consumed = static_cast<int>(kPrefixWidth + length);
        return true;
    }

    uint32_t GetLength() const override { return static_cast<uint32_t>(length_); }
    const memory::Buffer2& GetData() const { return data_; }

    // "[Length=3, Data=00 01 02]"
    void Print(std::ostream* stream) const override {
        *stream << "[Length=" << static_cast<uint32_t>(length_) << ", Data=";
        logging::LoggingUtilities::HexByteBufferToStream(stream, memory::Buffer2View<const uint8_t*>(data_));
        *stream << "]";
    }

    static std::string PrefixError(size_t size, size_t width) {
        std::ostringstream text;
        text << "Buffer size [" << size << "] isn't big enough to parse length of size [" << width
             << "] from variable length field.";
        return text.str();
    }

private:
    LengthType length_{};
    memory::Buffer2 data_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
