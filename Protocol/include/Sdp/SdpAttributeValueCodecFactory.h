#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/ISdpAttributeValueReader.h"
#include "Protocol/Sdp/ISdpAttributeValueWriter.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"

#include <array>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The reader and the writer of each attribute type, made once and shared; a type without a codec of
// its own keeps its value text (the raw codec). Immutable after construction: any thread may use it.
class SdpAttributeValueCodecFactory {
public:
    // The logger takes the Info records of x-mbr lines whose parameters are unknown or do not convert.
    explicit SdpAttributeValueCodecFactory(const std::shared_ptr<logging::Logger>& logger);

    const std::shared_ptr<const ISdpAttributeValueReader>& GetReader(SdpAttributeValueType type) const {
        return readers_[static_cast<uint8_t>(type)];
    }
    const std::shared_ptr<const ISdpAttributeValueWriter>& GetWriter(SdpAttributeValueType type) const {
        return writers_[static_cast<uint8_t>(type)];
    }

    // The type of an attribute name, matched exactly; false for a name the table does not know.
    bool TryGetType(std::string_view name, SdpAttributeValueType* type) const;

private:
    template <typename TCodec>
    void Add(SdpAttributeValueType type);

    std::array<std::shared_ptr<const ISdpAttributeValueReader>, 256> readers_;
    std::array<std::shared_ptr<const ISdpAttributeValueWriter>, 256> writers_;
    // The names by group, of their length and last byte: a name is compared only with the few of its
    // group, without a hash.
    std::vector<std::vector<std::pair<std::string_view, SdpAttributeValueType>>> typesByGroup_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
