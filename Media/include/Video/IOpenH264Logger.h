#pragma once

class ISVCEncoder;
class ISVCDecoder;

namespace tavrin {
namespace media {
namespace video {

// Connects the trace output of an OpenH264 instance to the program's log.
class IOpenH264Logger {
public:
    virtual ~IOpenH264Logger() = default;
    // False when a trace option could not be set; the instance should then not be used.
    virtual bool SetOpenH264EncoderLogCallbackOption(ISVCEncoder* encoder) const = 0;
    virtual bool SetOpenH264DecoderLogCallbackOption(ISVCDecoder* decoder) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
