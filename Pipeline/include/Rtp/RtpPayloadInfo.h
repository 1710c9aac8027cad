#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace rtp {

// The RTP header values of an RTP or SRTP payload.
struct RtpPayloadInfo {
    static constexpr uint8_t kMaximumContributingSources = 15;

    uint8_t type = 0;
    bool padding = false;
    uint8_t contributingSrcCount = 0;
    std::array<uint32_t, kMaximumContributingSources> contributingSrcs{};
    uint32_t headerSize = 0;
    uint32_t extensionHeaderSize = 0;
    uint32_t footerSize = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const RtpPayloadInfo& info) {
    stream << "RtpPayloadInfo[Type=" << static_cast<unsigned>(info.type) << ", Padding=" << (info.padding ? 1 : 0)
           << ", ContributingSrcCount=" << static_cast<unsigned>(info.contributingSrcCount) << ", ContributingSrcs=[";
    // A count beyond the slots prints only the slots there are.
    const size_t used = std::min<size_t>(info.contributingSrcCount, RtpPayloadInfo::kMaximumContributingSources);
    for (size_t i = 0; i < used; ++i) {
        stream << (i == 0 ? "" : ", ") << info.contributingSrcs[i];
    }
    return stream << "], HeaderSize=" << info.headerSize << ", ExtensionHeaderSize=" << info.extensionHeaderSize
                  << ", FooterSize=" << info.footerSize << "]";
}

}  // namespace rtp
}  // namespace pipeline
}  // namespace tavrin
