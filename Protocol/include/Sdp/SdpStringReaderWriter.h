#pragma once

#include "Protocol/Sdp/ISdpReader.h"
#include "Protocol/Sdp/ISdpWriter.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// A description from SDP text and back.
class SdpStringReaderWriter {
public:
    SdpStringReaderWriter(std::shared_ptr<const ISdpReader> reader, std::shared_ptr<const ISdpWriter> writer)
        : reader_(std::move(reader)), writer_(std::move(writer)) {}

    bool TryFromString(std::string_view text, std::shared_ptr<Sdp>* sdp) const { return reader_->TryRead(text, sdp); }

    // False, and *text empty, when a line cannot be written or the description has no line.
    bool TryToString(const Sdp& sdp, std::string* text) const {
        text->clear();
        return writer_->TryWrite(sdp, text);
    }

private:
    const std::shared_ptr<const ISdpReader> reader_;
    const std::shared_ptr<const ISdpWriter> writer_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
