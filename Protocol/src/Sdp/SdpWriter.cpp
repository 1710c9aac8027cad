/*
 * Turns a description back into text, its own lines first and then those of each media section in
 * order. TryWrite calls TryWriteLine per line, and both cut the text back to its former length on
 * failure, so a caller never keeps a partial result.
 */
#include "Protocol/Sdp/SdpWriter.h"

#include "Sdp/SdpParseUtilities.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpWriter::SdpWriter(std::shared_ptr<const SdpLineValueCodecFactory> lineCodecFactory)
    : lineCodecFactory_(std::move(lineCodecFactory)) {}

bool SdpWriter::TryWriteLine(const ISdpLineValue& line, std::string* text) const {
    const std::size_t start = text->size();
    const auto type = line.GetType();
    // The enum value of a line type is its letter in the text.
    text->push_back(static_cast<char>(type));
    text->push_back('=');
    // A line break inside a value would read back as a second line, so the finished line is
    // searched before its own break is added.
    if (!lineCodecFactory_->GetWriter(type).TryWrite(line, text) ||
        SdpParseUtilities::HasLineBreakOrNul(std::string_view(*text).substr(start))) {
        text->resize(start);
        return false;
    }
    text->push_back('\n');
    return true;
}

bool SdpWriter::TryWrite(const Sdp& sdp, std::string* text) const {
    const std::size_t start = text->size();
    bool written = true;
    for (const auto& line : sdp.GetLineValues()) {
        // After the first failure the remaining lines are skipped.
        written = written && line != nullptr && TryWriteLine(*line, text);
    }
    for (const auto& media : sdp.GetSdpMedias()) {
        for (const auto& line : media->GetLineValues()) {
            written = written && line != nullptr && TryWriteLine(*line, text);
        }
    }
    // A description without lines is no description: nothing is reported written.
    if (!written || text->size() == start) {
        text->resize(start);
        return false;
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
