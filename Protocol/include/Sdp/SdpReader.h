#pragma once

#include "Protocol/Sdp/ISdpReader.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineValueCodecFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// Cuts the text into lines, reads each with the codec of its letter and builds the description:
// lines before the first m= line belong to the session, every later line to the section of the m=
// line before it. One line that cannot be read, or that the builders refuse, fails the whole read,
// and so does a text without any line.
class SdpReader final : public ISdpReader {
public:
    SdpReader(std::shared_ptr<const SdpBuilderFactory> builderFactory,
              std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory,
              std::shared_ptr<const SdpLineValueCodecFactory> lineCodecFactory);

    bool TryRead(std::string_view text, std::shared_ptr<Sdp>* sdp) const override;

    // One line without its line end: its letter, "=" and the text. False for a line shorter than
    // two bytes, of a letter that SDP does not define, without "=" as its second byte, holding a
    // carriage return or NUL, or whose text the letter's codec refuses.
    bool TryReadLine(std::string_view line, std::shared_ptr<ISdpLineValue>* value) const;

private:
    // The description built through the builders, which refuse what may not stand where it is with
    // the reason.
    template <typename Sections>
    bool TryBuild(const ISdpHasLineValue::LineValues& sessionLines, const Sections& sections,
                  std::shared_ptr<Sdp>* sdp) const;

    const std::shared_ptr<const SdpBuilderFactory> builderFactory_;
    const std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory_;
    const std::shared_ptr<const SdpLineValueCodecFactory> lineCodecFactory_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
