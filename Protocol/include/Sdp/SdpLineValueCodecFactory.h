#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/ISdpLineValueReader.h"
#include "Protocol/Sdp/ISdpLineValueWriter.h"
#include "Protocol/Sdp/SdpAttributeValueCodecFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// The reader and the writer of each line letter: a, b, c and m have codecs of their own, every other
// letter keeps its text. Immutable after construction: any thread may use it.
class SdpLineValueCodecFactory {
public:
    SdpLineValueCodecFactory(const std::shared_ptr<const SdpLineFactory>& lineFactory,
                             const std::shared_ptr<const SdpAttributeValueCodecFactory>& attributeCodecFactory,
                             const std::shared_ptr<logging::Logger>& logger);

    const ISdpLineValueReader& GetReader(SdpLineValueType type) const;
    const ISdpLineValueWriter& GetWriter(SdpLineValueType type) const;

private:
    struct Codecs;
    std::shared_ptr<const Codecs> codecs_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
