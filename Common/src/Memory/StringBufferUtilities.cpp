#include "Memory/StringBufferUtilities.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace memory {
namespace {

constexpr const char* kNullText = "<null>";

void CheckLength(size_t length, size_t size) {
    TAVRIN_CHECK(size >= length, "Cannot read beyond end of buffer.  Tried to read ["
                                     << length << "] characters from buffer of size [" << size << "]");
}

}  // namespace

std::string StringBufferUtilities::ToAsciiString(const std::shared_ptr<const IBuffer>& buffer) {
    if (buffer == nullptr) {
        return kNullText;
    }
    return BufferUtilities::BufferToString(buffer);
}

std::string StringBufferUtilities::ToAsciiString(const std::shared_ptr<const IBuffer>& buffer, size_t length) {
    if (buffer == nullptr) {
        return kNullText;
    }
    CheckLength(length, buffer->GetSize());
    std::string text;
    text.reserve(length);
    buffer->Visit([&text, length](const uint8_t* data, size_t size) {
        const size_t count = std::min(size, length - text.size());
        text.append(reinterpret_cast<const char*>(data), count);
    });
    return text;
}

std::string StringBufferUtilities::ToAsciiString(const Buffer2View<const uint8_t*>& view) {
    return BufferUtilities::Buffer2ViewToString(view);
}

std::string StringBufferUtilities::ToAsciiString(const Buffer2View<const uint8_t*>& view, size_t length) {
    CheckLength(length, view.GetSize());
    return BufferUtilities::Buffer2ViewToString(view.Slice(0, length));
}

}  // namespace memory
}  // namespace tavrin
