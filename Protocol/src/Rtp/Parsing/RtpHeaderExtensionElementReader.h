#pragma once

#include "Common/Container/MapWithDefaultValue.h"
#include "Protocol/Rtp/Parsing/TypedRtpHeaderExtensionElement.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementDataReader.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementHeaderReader.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reads one element as header and data objects: the header reader by the block's profile word, the
// data reader by the element's id alone. Writes no message of its own; its readers do.
class RtpHeaderExtensionElementReader {
public:
    using HeaderReaders =
        container::MapWithDefaultValue<uint16_t, std::shared_ptr<IRtpHeaderExtensionElementHeaderReader>>;
    using DataReaders = container::MapWithDefaultValue<
        sdp::HeaderExtensionElementId, std::shared_ptr<IRtpHeaderExtensionElementDataReader>,
        std::function<std::shared_ptr<IRtpHeaderExtensionElementDataReader>(const sdp::HeaderExtensionElementId&)>>;

    RtpHeaderExtensionElementReader(std::shared_ptr<const HeaderReaders> headerReaders,
                                    std::shared_ptr<const DataReaders> dataReaders);

    // The element at the start of the view; *remaining is what follows it (it may be the view
    // itself). On failure both outputs are left as they were.
    bool TryRead(uint16_t profile, const memory::Buffer2View<const uint8_t*>& view,
                 memory::Buffer2View<const uint8_t*>* remaining, TypedRtpHeaderExtensionElement* element) const;

private:
    const std::shared_ptr<const HeaderReaders> headerReaders_;
    const std::shared_ptr<const DataReaders> dataReaders_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
