#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// Whether a render pipeline reassembles and decodes frames, or presents video packet by packet.
enum class RenderPipelineDecodeMode : uint32_t {
    kNormal = 0,
    kNoDefragmentizationNoDecode = 1,
};

inline std::ostream& operator<<(std::ostream& stream, RenderPipelineDecodeMode value) {
    switch (value) {
        case RenderPipelineDecodeMode::kNormal:
            return stream << "Normal";
        case RenderPipelineDecodeMode::kNoDefragmentizationNoDecode:
            return stream << "NoDefragmentizationNoDecode";
    }
    return stream << "[Unknown tavrin::media::RenderPipelineDecodeMode=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
