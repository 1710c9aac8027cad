/*
 * Computes the STUN FINGERPRINT value over a buffer or view that may lie in several pieces. Both
 * CalculateCrc32 overloads start a register at all ones, pass it through UpdateCrc32 piece by
 * piece in order, then apply the two final XORs. UpdateCrc32 uses carry-less multiplication for
 * long pieces where the processor has it, then tables for eight bytes at a time, then single
 * bytes. Each route leaves the same register, so the split into pieces does not affect the result.
 */
#include "Stun/Parsing/StunChecksumCalculator.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define TAVRIN_CRC32_CARRYLESS_MULTIPLY 1
#endif

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;
constexpr uint32_t kInitialRemainder = 0xFFFFFFFF;
constexpr uint32_t kFinalXor = 0xFFFFFFFF;
constexpr size_t kSlices = 8;

// Table k gives the CRC of a byte followed by k zero bytes, so eight bytes are folded in per step
// ("slicing by 8"); table 0 is the classic byte-wise table.
using Crc32Tables = std::array<std::array<uint32_t, 256>, kSlices>;

// Evaluated at compile time for kTables. For byte 0x80, seven steps shift it down to 1 and the
// eighth XORs in the polynomial, so entry 128 of table 0 is 0xEDB88320.
constexpr Crc32Tables MakeTables() {
    Crc32Tables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ kReflectedPolynomial : crc >> 1;
        }
        tables[0][byte] = crc;
    }
    // Each entry is that of the table before, pushed through one more zero byte, so the tables
    // have to be filled in ascending order.
    for (size_t slice = 1; slice < kSlices; ++slice) {
        for (uint32_t byte = 0; byte < 256; ++byte) {
            const uint32_t previous = tables[slice - 1][byte];
            tables[slice][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr Crc32Tables kTables = MakeTables();

uint32_t ReadLittleEndian32(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
           static_cast<uint32_t>(data[3]) << 24;
}

#if defined(TAVRIN_CRC32_CARRYLESS_MULTIPLY)
// Carry-less multiplication folding: 64 bytes a step in four 128-bit lanes, the lanes folded into
// one, 16 bytes a step, then a Barrett reduction to 32 bits. The constants are x^k mod P for the
// reflected polynomial (k = 4*128+32, 4*128-32, 128+32, 128-32, 64), P itself and floor(x^64 / P).
constexpr size_t kFoldedBlockSize = 64;
constexpr size_t kLaneSize = 16;

// Both instruction sets are needed: the functions below are compiled for them whatever the build's
// baseline, and would fault on a processor without them.
bool HasCarrylessMultiply() {
    unsigned int a = 0;
    unsigned int b = 0;
    unsigned int c = 0;
    unsigned int d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_PCLMUL) != 0 && (c & bit_SSE4_1) != 0;
}

// Set once during static initialization. Until then it is zero, so a checksum taken by an earlier
// initializer goes through the tables.
const bool kCarrylessMultiply = HasCarrylessMultiply();

// Moves a lane forward by the distance its constants stand for and adds the data found there: low
// half times low constant, high half times high constant, joined by XOR.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i lane, __m128i constants, __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00), _mm_clmulepi64_si128(lane, constants, 0x11)), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const uint8_t* data) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
}

// length is at least kFoldedBlockSize and a multiple of kLaneSize.
__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateCrc32WithCarrylessMultiply(uint32_t crc, const uint8_t* data,
                                                                                   size_t length) {
    const __m128i fourLanes = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i oneLane = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i toThirtyTwo = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

    // XORing the register into the first four bytes carries the CRC of earlier pieces into this
    // one.
    __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = Load(data + kLaneSize);
    __m128i x3 = Load(data + 2 * kLaneSize);
    __m128i x4 = Load(data + 3 * kLaneSize);
    data += kFoldedBlockSize;
    length -= kFoldedBlockSize;
    while (length >= kFoldedBlockSize) {
        x1 = Fold(x1, fourLanes, Load(data));
        x2 = Fold(x2, fourLanes, Load(data + kLaneSize));
        x3 = Fold(x3, fourLanes, Load(data + 2 * kLaneSize));
        x4 = Fold(x4, fourLanes, Load(data + 3 * kLaneSize));
        data += kFoldedBlockSize;
        length -= kFoldedBlockSize;
    }
    // Oldest lane first: each fold moves x1 on by 16 bytes, onto the lane that follows it.
    x1 = Fold(x1, oneLane, x2);
    x1 = Fold(x1, oneLane, x3);
    x1 = Fold(x1, oneLane, x4);
    while (length >= kLaneSize) {
        x1 = Fold(x1, oneLane, Load(data));
        data += kLaneSize;
        length -= kLaneSize;
    }
    // 128 bits to 64, 64 to 32, then the reduction.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, oneLane, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), toThirtyTwo, 0x00));
    // The first product gives the quotient, the second multiplies it by the polynomial. The XOR
    // then clears the low 32 bits and leaves the remainder in the next 32, which is element 1.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}
#endif

}  // namespace

uint32_t StunChecksumCalculator::UpdateCrc32(uint32_t crc, const uint8_t* data, size_t length) {
#if defined(TAVRIN_CRC32_CARRYLESS_MULTIPLY)
    if (kCarrylessMultiply && length >= kFoldedBlockSize) {
        // Rounds down to whole lanes: of 100 bytes, 96 are folded and 4 are left to the loops
        // below.
        const size_t folded = length & ~(kLaneSize - 1);
        crc = UpdateCrc32WithCarrylessMultiply(crc, data, folded);
        data += folded;
        length -= folded;
    }
#endif
    while (length >= kSlices) {
        // The register overlaps only the first four of the eight bytes. The first byte has seven
        // after it and so uses table 7, the last uses table 0.
        const uint32_t low = ReadLittleEndian32(data) ^ crc;
        const uint32_t high = ReadLittleEndian32(data + 4);
        crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
              kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
              kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
        data += kSlices;
        length -= kSlices;
    }
    while (length-- > 0) {
        crc = (crc >> 8) ^ kTables[0][(crc ^ *data++) & 0xFF];
    }
    return crc;
}

// For an empty buffer the initial and final values cancel, which leaves 0x5354554E. Over
// "123456789" the result is 0xCBF43926 XOR 0x5354554E, or 0x98A06C68.
uint32_t StunChecksumCalculator::CalculateCrc32(const std::shared_ptr<const memory::IBuffer>& buffer) const {
    uint32_t crc = kInitialRemainder;
    size_t remaining = buffer->GetSize();
    buffer->Visit([&](const uint8_t* data, size_t length) {
        const size_t count = std::min(length, remaining);
        crc = UpdateCrc32(crc, data, count);
        remaining -= count;
    });
    TAVRIN_DEBUG_ASSERT(remaining == 0, "No checksum was calculated for [" << remaining << "] byte(s)");
    return crc ^ kFinalXor ^ kFingerprintXor;
}

uint32_t StunChecksumCalculator::CalculateCrc32(const memory::Buffer2View<const uint8_t*>& view) const {
    uint32_t crc = kInitialRemainder;
    size_t remaining = view.GetSize();
    memory::BufferUtilities::ForEachPiece(view, [&](const uint8_t* data, size_t length) {
        // Bytes beyond the size of the view are left out, and remaining cannot wrap below zero.
        const size_t count = std::min(length, remaining);
        crc = UpdateCrc32(crc, data, count);
        remaining -= count;
    });
    TAVRIN_DEBUG_ASSERT(remaining == 0, "No checksum was calculated for [" << remaining << "] byte(s)");
    return crc ^ kFinalXor ^ kFingerprintXor;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
