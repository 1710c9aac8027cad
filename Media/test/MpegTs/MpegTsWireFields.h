/*
 * Decodes single transport packets and the PAT and PMT sections in them by plain bit arithmetic,
 * so that a test can compare what was written with an independent reading. ReadWireFields walks
 * one packet from header to adaptation field to PES header, moving one offset forward, and leaves
 * the remaining bytes as data. The two table readers take a packet already known to carry the
 * section and do no validation of their own. Nothing is kept between calls.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace test {

// The fields of one 188-byte transport packet, read straight from its bytes by ISO/IEC 13818-1 2.4.3,
// without the readers under test.
struct WireFields {
    // Check this first. It stays false for a wrong size, a wrong sync byte or an adaptation field
    // that runs past the packet; in the last case the header fields are already filled in.
    bool valid = false;
    bool payloadUnitStart = false;
    uint16_t pid = 0;
    uint8_t adaptationFieldControl = 0;
    uint8_t continuityCounter = 0;
    int adaptationFieldLength = -1;  // -1: no adaptation field
    uint8_t adaptationFieldFlags = 0;
    boost::optional<uint64_t> pcrBase;
    uint8_t pcrReserved = 0;
    uint16_t pcrExtension = 0;
    // Also true when there is no stuffing at all.
    bool stuffingIsAllOnes = true;
    // A PES header at the payload's start.
    int pesPacketLength = -1;
    uint8_t pesStreamId = 0;
    boost::optional<uint64_t> pts;
    // The bytes after the adaptation field and the PES header.
    std::string data;
};

inline uint64_t ReadPts(const std::string& b, size_t at) {
    // The 33 bits lie in groups of 3, 15 and 15, each followed by a marker bit that the shifts
    // discard. The bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000, one second at 90 kHz.
    const auto u = [&b](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(b[i])); };
    return ((u(at) >> 1) & 0x07) << 30 | (u(at + 1) << 22) | ((u(at + 2) >> 1) << 15) | (u(at + 3) << 7) |
           (u(at + 4) >> 1);
}

inline WireFields ReadWireFields(const std::string& b) {
    WireFields f;
    if (b.size() != 188 || static_cast<uint8_t>(b[0]) != 0x47) {
        return f;
    }
    const auto u = [&b](size_t i) { return static_cast<uint8_t>(b[i]); };
    f.payloadUnitStart = (u(1) & 0x40) != 0;
    f.pid = static_cast<uint16_t>(((u(1) & 0x1F) << 8) | u(2));
    // 1 is payload only, 2 adaptation field only, 3 both; hence the tests of bit 2 and bit 1
    // below.
    f.adaptationFieldControl = static_cast<uint8_t>((u(3) >> 4) & 3);
    f.continuityCounter = static_cast<uint8_t>(u(3) & 0xF);
    size_t at = 4;
    if (f.adaptationFieldControl & 2) {
        f.adaptationFieldLength = u(4);
        // The length does not count its own byte at index 4, so a length of 183 ends exactly at
        // 188.
        const size_t end = 5 + static_cast<size_t>(f.adaptationFieldLength);
        if (end > 188) {
            return f;
        }
        size_t field = 5;
        // A length of 0 is a field of just its length byte: there are no flags to read and no
        // stuffing to check.
        if (f.adaptationFieldLength > 0) {
            f.adaptationFieldFlags = u(5);
            field = 6;
            // The PCR takes six bytes: 33 bits of base, 6 reserved and 9 of extension, so byte 10
            // is shared by all three.
            if (f.adaptationFieldFlags & 0x10) {
                const uint64_t base = (static_cast<uint64_t>(u(6)) << 25) | (static_cast<uint64_t>(u(7)) << 17) |
                                      (static_cast<uint64_t>(u(8)) << 9) | (static_cast<uint64_t>(u(9)) << 1) |
                                      (u(10) >> 7);
                f.pcrBase = base;
                f.pcrReserved = static_cast<uint8_t>((u(10) >> 1) & 0x3F);
                f.pcrExtension = static_cast<uint16_t>(((u(10) & 1) << 8) | u(11));
                field = 12;
            }
        }
        // The PCR is the one optional field decoded; whatever follows it up to the end is checked
        // as stuffing.
        for (size_t i = field; i < end; ++i) {
            f.stuffingIsAllOnes = f.stuffingIsAllOnes && u(i) == 0xFF;
        }
        at = end;
    }
    // A PES header is looked for just in a packet that starts a payload unit, and only if its nine
    // fixed bytes fit.
    if (f.payloadUnitStart && (f.adaptationFieldControl & 1) && at + 9 <= 188 && u(at) == 0 && u(at + 1) == 0 &&
        u(at + 2) == 1) {
        f.pesStreamId = u(at + 3);
        f.pesPacketLength = (u(at + 4) << 8) | u(at + 5);
        const size_t headerDataLength = u(at + 8);
        // Accepts a PTS without a DTS: the mask 0xF1 checks the prefix 0010 and the first marker
        // bit. The five bytes from at + 9 must end within the packet, hence at + 14.
        if ((u(at + 7) & 0xC0) == 0x80 && at + 14 <= 188 && (u(at + 9) & 0xF1) == 0x21) {
            f.pts = ReadPts(b, at + 9);
        }
        at += 9 + headerDataLength;
    }
    if (f.adaptationFieldControl & 1) {
        f.data = b.substr(at);
    }
    f.valid = true;
    return f;
}

// The program map PID of a PAT packet's first program, and the entries (stream type, PID) and PCR PID of
// a PMT packet; one section starting in the packet.
struct WireProgramMap {
    uint16_t programNumber = 0;
    uint16_t pcrPid = 0;
    std::vector<std::pair<uint8_t, uint16_t>> streams;
};

inline uint16_t ReadPatProgramMapPid(const std::string& b, uint16_t* programNumber) {
    const auto u = [&b](size_t i) { return static_cast<uint8_t>(b[i]); };
    // The packet must have no adaptation field, so that the pointer field is at byte 4. The first
    // program entry follows the eight bytes of the section header.
    const size_t section = 5 + u(4);  // after the pointer field
    *programNumber = static_cast<uint16_t>((u(section + 8) << 8) | u(section + 9));
    return static_cast<uint16_t>(((u(section + 10) & 0x1F) << 8) | u(section + 11));
}

inline WireProgramMap ReadPmt(const std::string& b) {
    const auto u = [&b](size_t i) { return static_cast<uint8_t>(b[i]); };
    WireProgramMap map;
    const size_t section = 5 + u(4);
    const size_t sectionLength = ((u(section + 1) & 0x0F) << 8) | u(section + 2);
    map.programNumber = static_cast<uint16_t>((u(section + 3) << 8) | u(section + 4));
    map.pcrPid = static_cast<uint16_t>(((u(section + 8) & 0x1F) << 8) | u(section + 9));
    const size_t programInfoLength = ((u(section + 10) & 0x0F) << 8) | u(section + 11);
    size_t at = section + 12 + programInfoLength;
    // The section length counts from after its own two bytes and includes the four CRC bytes.
    const size_t end = section + 3 + sectionLength - 4;  // before the CRC
    // Each entry is five bytes plus its descriptors. Two streams without any descriptors make a
    // section length of 23: at goes from 12 to 17 to 22, and end is 22, all relative to the
    // section.
    while (at + 5 <= end) {
        map.streams.emplace_back(u(at), static_cast<uint16_t>(((u(at + 1) & 0x1F) << 8) | u(at + 2)));
        at += 5 + (((u(at + 3) & 0x0F) << 8) | u(at + 4));
    }
    return map;
}

}  // namespace test
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
