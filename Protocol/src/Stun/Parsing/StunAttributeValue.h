#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/Memory/OwningBufferIterator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Access to an attribute value in either of the forms the readers and writers take: a value to read
// is an iterator over an IBuffer or a view of a Buffer2; a destination is a Buffer or a writable
// view. Every read and write is range-checked by the buffer layer (TavrinException when outside).
class StunAttributeValue {
public:
    using View = memory::Buffer2View<const uint8_t*>;
    using WritableView = memory::Buffer2View<uint8_t*>;

    static size_t GetLength(const memory::OwningBufferIterator& value) { return value.iterator.GetBytesLeft(); }
    static size_t GetLength(const View& value) { return value.GetSize(); }

    static void Read(const memory::OwningBufferIterator& value, size_t offset, void* out, size_t length) {
        memory::BufferUtilities::CopyBufferIterator(out, value.iterator, offset, length);
    }
    static void Read(const View& value, size_t offset, void* out, size_t length) {
        memory::Buffer2ViewAccessor::ReadBytes(value, out, offset, length);
    }

    // The big-endian number at offset.
    template <typename T, typename Value>
    static T ReadInteger(const Value& value, size_t offset) {
        uint8_t bytes[memory::NetworkByteOrder::kWidth<T>];
        Read(value, offset, bytes, sizeof(bytes));
        return memory::NetworkByteOrder::Read<T>(bytes);
    }

    // Every byte of the value, zero bytes included.
    static std::string ReadText(const memory::OwningBufferIterator& value) {
        return memory::BufferUtilities::BufferIteratorToString(value.iterator);
    }
    static std::string ReadText(const View& value) { return memory::BufferUtilities::Buffer2ViewToString(value); }

    static void Write(const std::shared_ptr<memory::Buffer>& destination, size_t offset, const void* data,
                      size_t length) {
        destination->CopyDataToBuffer(offset, data, length);
    }
    static void Write(const WritableView& destination, size_t offset, const void* data, size_t length) {
        memory::Buffer2ViewAccessor::WriteBytes(destination, offset, data, length);
    }

    // value big-endian at offset.
    template <typename T, typename Destination>
    static void WriteInteger(const Destination& destination, size_t offset, T value) {
        uint8_t bytes[memory::NetworkByteOrder::kWidth<T>];
        memory::NetworkByteOrder::Write<T>(bytes, value);
        Write(destination, offset, bytes, sizeof(bytes));
    }

    // Raw bytes held as an IBuffer or a Buffer2 (the form that is not empty) written at offset; returns
    // the count written.
    static size_t WriteBytes(const std::shared_ptr<memory::Buffer>& destination, size_t offset,
                             const std::shared_ptr<const memory::IBuffer>& buffer, const memory::Buffer2& buffer2);
    static size_t WriteBytes(const WritableView& destination, size_t offset,
                             const std::shared_ptr<const memory::IBuffer>& buffer, const memory::Buffer2& buffer2);
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
