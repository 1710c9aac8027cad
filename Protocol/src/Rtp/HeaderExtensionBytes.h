#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Pipeline/Payload.h"

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Text of a packet's header-extension bytes for the warnings of the extension filters.
struct HeaderExtensionBytes {
    // The first bytes of the payload's data in hexadecimal, as many as it holds.
    static std::string HexOfFirstBytes(const pipeline::Payload& payload, size_t size) {
        const memory::Buffer2& data = payload.GetBuffer2();
        std::vector<uint8_t> bytes(std::min(size, data.GetTotalSize()));
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), bytes.data(), 0,
                                               bytes.size());
        std::ostringstream hex;
        hex << std::hex << std::setfill('0');
        for (const uint8_t byte : bytes) {
            hex << std::setw(2) << static_cast<unsigned>(byte);
        }
        return hex.str();
    }
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
