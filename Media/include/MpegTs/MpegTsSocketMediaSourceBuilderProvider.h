#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace media {
namespace mpegts {
class MpegTsSocketMediaSourceBuilder;
}  // namespace mpegts
}  // namespace media
namespace media {
namespace mpegts {

// Hands out the builders of MPEG-TS socket sources, made by its factory; it starts with none.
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

private:
    const std::shared_ptr<const generic::IFactory<MpegTsSocketMediaSourceBuilder, meta::TypeList<>>> builderFactory_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
