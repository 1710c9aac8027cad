#pragma once

#include "Media/ProcessedStreamException.h"
#include "Pipeline/MediaProtocol.h"
#include "ProcessedStreamThrow.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
class IStream;
}  // namespace webrtc
namespace media {
namespace stream {
namespace transcoder {

// What the audio and video transcoder factories share: their encoder thread's tag, the check of an
// input stream and the lists of their log lines.
class TranscoderFactoryHelper {
public:
    static constexpr char kEncoderThreadTag[] = "transcoder::Encoder";

    // Why the stream cannot be transcoded into the output, or nothing: it needs exactly one media
    // section with at least one payload type, and the output must be one the transcoder accepts.
    static std::optional<std::string> FindInputFault(const webrtc::IStream& stream, bool outputAccepted,
                                                     pipeline::MediaProtocol outputMediaProtocol);

    template <typename T>
    static void PrintJoined(std::ostream& stream, const std::vector<T>& values) {
        const char* separator = "";
        for (const auto& value : values) {
            stream << separator << value;
            separator = ", ";
        }
    }
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
