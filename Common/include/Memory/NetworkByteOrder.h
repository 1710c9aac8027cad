/*
 * Converts integers to and from big-endian bytes, with the width and an unsigned carrier type
 * chosen at compile time by Traits. Read and Write go through that carrier to private helpers,
 * which handle one byte directly, swap values that fill the carrier, and move 3- and 6-byte values
 * byte by byte. Nothing here checks bounds, so the caller must ensure that the full width is
 * accessible at data.
 */
#pragma once

#include "Common/System/Uint24_t.h"
#include "Common/System/Uint48_t.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tavrin {
namespace memory {

// Reads and writes the integers of the buffer getters and setters most significant byte first,
// and names them in messages.
class NetworkByteOrder {
public:
    // Declared without a body, so using a type that has no specialization below fails to compile.
    template <typename T>
    struct Traits;

    template <typename T>
    static constexpr size_t kWidth = Traits<T>::kWidth;

    template <typename T>
    static constexpr const char* TypeName() {
        return Traits<T>::kName;
    }

    // The W bytes at data as a big-endian number; signed types take them as two's complement.
    template <typename T>
    static T Read(const uint8_t* data) {
        using Unsigned = typename Traits<T>::Unsigned;
        // The bytes FF FE read as int16_t become 0xFFFE in the carrier, and the cast turns that
        // into -2.
        return static_cast<T>(ReadUnsigned<Unsigned, kWidth<T>>(data));
    }

    template <typename T>
    static void Write(uint8_t* data, T value) {
        using Unsigned = typename Traits<T>::Unsigned;
        WriteUnsigned<Unsigned, kWidth<T>>(data, static_cast<Unsigned>(value));
    }

    // Unsigned big-endian value of width bytes (1 to 8).
    static uint64_t ReadUnsigned(const uint8_t* data, size_t width) {
        uint64_t value = 0;
        // The bytes 01 02 03 build up as 0x01, 0x0102, 0x010203. A width above 8 would shift the
        // leading bytes out.
        for (size_t i = 0; i < width; ++i) {
            value = value << 8 | data[i];
        }
        return value;
    }

private:
    template <typename U, size_t W>
    static U ReadUnsigned(const uint8_t* data) {
        if constexpr (W == 1) {
            return data[0];
        } else if constexpr (W == sizeof(U)) {
            U value;
            // Copying rather than dereferencing a cast pointer lets data have any alignment.
            std::memcpy(&value, data, W);
            return Swap(value);
        } else {
            // Copying a whole carrier here would read past the value, by one byte for width 3 and
            // two for width 6.
            return static_cast<U>(ReadUnsigned(data, W));
        }
    }

    template <typename U, size_t W>
    static void WriteUnsigned(uint8_t* data, U value) {
        if constexpr (W == 1) {
            data[0] = static_cast<uint8_t>(value);
        } else if constexpr (W == sizeof(U)) {
            const U swapped = Swap(value);
            std::memcpy(data, &swapped, W);
        } else {
            // Fills from the last byte backwards: 0x010203 with W = 3 stores 03, then 02, then 01
            // at data[0]. Carrier bits above W bytes are dropped.
            for (size_t i = 0; i < W; ++i) {
                data[W - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
            }
        }
    }

    // The swaps are unconditional, so the memcpy paths give big-endian bytes only on a
    // little-endian machine.
    static uint16_t Swap(uint16_t value) { return __builtin_bswap16(value); }
    static uint32_t Swap(uint32_t value) { return __builtin_bswap32(value); }
    static uint64_t Swap(uint64_t value) { return __builtin_bswap64(value); }
};

// UnsignedType must hold at least Width bytes; when it is wider, the helpers take their
// byte-by-byte branch.
#define TAVRIN_NETWORK_BYTE_ORDER_TRAITS(Type, UnsignedType, Width, Name) \
    template <>                                                           \
    struct NetworkByteOrder::Traits<Type> {                               \
        using Unsigned = UnsignedType;                                    \
        static constexpr size_t kWidth = Width;                           \
        static constexpr const char* kName = Name;                        \
    }

TAVRIN_NETWORK_BYTE_ORDER_TRAITS(int8_t, uint8_t, 1, "int8_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(int16_t, uint16_t, 2, "int16_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(int32_t, uint32_t, 4, "int32_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(int64_t, uint64_t, 8, "int64_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(uint8_t, uint8_t, 1, "uint8_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(uint16_t, uint16_t, 2, "uint16_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(system::Uint24_t, uint32_t, 3, "system::Uint24_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(uint32_t, uint32_t, 4, "uint32_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(system::Uint48_t, uint64_t, 6, "system::Uint48_t");
TAVRIN_NETWORK_BYTE_ORDER_TRAITS(uint64_t, uint64_t, 8, "uint64_t");

#undef TAVRIN_NETWORK_BYTE_ORDER_TRAITS

}  // namespace memory
}  // namespace tavrin
