#pragma once

#include "Media/Stream/Exporting/IExporter.h"

#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
class IStreamManager;
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// The exporter over its subscription, which keeps the exporting pipeline.
class Exporter final : public IExporter {
public:
    Exporter(const std::shared_ptr<const webrtc::IStreamManager>& streamManager,
             const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription, const Options& options);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<webrtc::IStreamOrigin> GetInputStream() const override;
    const Options& GetOptions() const override { return options_; }
    // Nothing sets it: the files are named by the export filter on its own thread.
    std::string GetLastChunkName() const override { return lastChunkName_; }

private:
    const std::shared_ptr<const webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<webrtc::IStreamSubscription> inputStreamSubscription_;
    const Options options_;
    const std::string lastChunkName_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
