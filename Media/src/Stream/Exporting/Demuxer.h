#pragma once

#include "Media/Stream/Exporting/IDemuxer.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The demuxer's options and outputs; its pipelines live with the input origin.
class Demuxer final : public IDemuxer {
public:
    Demuxer(const Options& options, std::vector<std::shared_ptr<webrtc::IStreamOrigin>> outputStreamOrigins)
        : options_(options), outputStreamOrigins_(std::move(outputStreamOrigins)) {}

    void Print(std::ostream* stream) const override;
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> GetOutputStreams() const override {
        return outputStreamOrigins_;
    }
    const Options& GetOptions() const override { return options_; }

private:
    const Options options_;
    const std::vector<std::shared_ptr<webrtc::IStreamOrigin>> outputStreamOrigins_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
