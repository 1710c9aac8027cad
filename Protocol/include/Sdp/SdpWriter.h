#pragma once

#include "Protocol/Sdp/ISdpWriter.h"
#include "Protocol/Sdp/SdpLineValueCodecFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// Writes each line as its letter, "=", the text of the letter's codec and a line feed (no carriage
// return): the session's lines in order, then each section's, its m= line first. A line that cannot
// be written, or whose text would hold a carriage return, a line feed or a NUL, fails the write, and
// so does a description without lines.
class SdpWriter final : public ISdpWriter {
public:
    explicit SdpWriter(std::shared_ptr<const SdpLineValueCodecFactory> lineCodecFactory);

    bool TryWrite(const Sdp& sdp, std::string* text) const override;

    // Appends one line, its line end included.
    bool TryWriteLine(const ISdpLineValue& line, std::string* text) const;

private:
    const std::shared_ptr<const SdpLineValueCodecFactory> lineCodecFactory_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
