#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// The quantities a throughput logging filter measures.
enum class ThroughputType : uint8_t {
    // RTP and SRTP payloads only, without RTP header, header extension and footer.
    kWithoutRtpOverhead = 1,
    // The data of every payload that is not a control payload.
    kTotal = 2,
};

inline std::ostream& operator<<(std::ostream& stream, ThroughputType value) {
    switch (value) {
        case ThroughputType::kWithoutRtpOverhead:
            return stream << "kWithoutRtpOverhead";
        case ThroughputType::kTotal:
            return stream << "kTotal";
    }
    return stream << "[Unknown tavrin::pipeline::ThroughputType=" << static_cast<unsigned>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
