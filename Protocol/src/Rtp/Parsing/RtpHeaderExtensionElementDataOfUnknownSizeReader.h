#pragma once

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfUnknownSize.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementDataReader.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementDrops.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Copies the declared number of data bytes (at most 256) into a new D.
template <typename D>
class RtpHeaderExtensionElementDataOfUnknownSizeReader final : public IRtpHeaderExtensionElementDataReader {
public:
    explicit RtpHeaderExtensionElementDataOfUnknownSizeReader(sdp::HeaderExtensionElementId id)
        : headerExtensionElementId_(id) {}

    bool TryRead(size_t length, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtpHeaderExtensionElementData>* data) const override {
        if (view.GetSize() < length) {
            TAVRIN_DROP_INPUT(rtpHeaderExtensionElementDrops)
                << "Buffer size [" << view.GetSize() << "] is less than the read length [" << length
                << "] for extension id [" << headerExtensionElementId_ << "] and ["
                << boost::core::demangle(typeid(D).name()) << "]";
            return false;
        }
        if (length > kMaximumUnknownSizeDataLength) {
            TAVRIN_DROP_INPUT(rtpHeaderExtensionElementDrops)
                << "Trying to read [" << length << "] bytes, which is larger than maximum supported size of ["
                << kMaximumUnknownSizeDataLength << "] for extension id [" << headerExtensionElementId_ << "] and ["
                << boost::core::demangle(typeid(D).name()) << "]";
            return false;
        }
        auto read = std::make_shared<D>();
        memory::Buffer2ViewAccessor::ReadBytes(view, read->bytes.data(), 0, length);
        read->length = length;
        *data = std::move(read);
        return true;
    }

    sdp::HeaderExtensionElementId GetHeaderExtensionElementId() const override { return headerExtensionElementId_; }

private:
    const sdp::HeaderExtensionElementId headerExtensionElementId_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
