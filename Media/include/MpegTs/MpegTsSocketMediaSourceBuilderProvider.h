#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace media {
namespace mpegts {
class MpegTsSocketMediaSourceBuilder;
}  // namespace mpegts
}  // namespace media
namespace media {
namespace mpegts {

// Hands out the builder of each socket address, made by its factory on first use and kept for the
// provider's lifetime; it starts with none. Safe from any thread.
class MpegTsSocketMediaSourceBuilderProvider final {
public:
    explicit MpegTsSocketMediaSourceBuilderProvider(
        const std::shared_ptr<const generic::IFactory<MpegTsSocketMediaSourceBuilder, meta::TypeList<>>>&
            builderFactory)
        : builderFactory_(builderFactory) {}

    const std::shared_ptr<const generic::IFactory<MpegTsSocketMediaSourceBuilder, meta::TypeList<>>>&
    GetBuilderFactory() const {
        return builderFactory_;
    }

    std::shared_ptr<MpegTsSocketMediaSourceBuilder> GetMpegTsSocketMediaSourceBuilder(const std::string& address);

private:
    const std::shared_ptr<const generic::IFactory<MpegTsSocketMediaSourceBuilder, meta::TypeList<>>> builderFactory_;
    std::atomic<uint8_t> flag_{0};
    std::unordered_map<std::string, std::shared_ptr<MpegTsSocketMediaSourceBuilder>> builders_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
