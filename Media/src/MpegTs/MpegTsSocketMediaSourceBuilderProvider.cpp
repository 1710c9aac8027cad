/*
 * Keeps one source builder per socket address, so that audio and video requests for an address
 * meet in the same builder and thus share one head.
 */
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilderProvider.h"

#include "Media/MpegTs/MpegTsSocketMediaSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceProvider.h"

namespace tavrin {
namespace media {
namespace mpegts {

std::shared_ptr<MpegTsSocketMediaSourceBuilder>
MpegTsSocketMediaSourceBuilderProvider::GetMpegTsSocketMediaSourceBuilder(const std::string& address) {
    // Held across lookup and creation, so two threads asking for a new address cannot each create
    // a builder.
    const MpegTsSocketMediaSourceProvider::Lock lock(&flag_);
    const auto found = builders_.find(address);
    if (found != builders_.end()) {
        return found->second;
    }
    auto builder = builderFactory_->Create();
    builders_.emplace(address, builder);
    return builder;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
