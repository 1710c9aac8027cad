#pragma once

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementDataReader.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementDrops.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reads exactly D::kLength bytes as D's big-endian value.
template <typename D>
class RtpHeaderExtensionElementDataOfKnownSizeReader final : public IRtpHeaderExtensionElementDataReader {
public:
    explicit RtpHeaderExtensionElementDataOfKnownSizeReader(sdp::HeaderExtensionElementId id)
        : headerExtensionElementId_(id) {}

    bool TryRead(size_t length, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtpHeaderExtensionElementData>* data) const override {
        constexpr size_t kLength = D::kLength;
        if (length != kLength) {
            TAVRIN_DROP_INPUT(rtpHeaderExtensionElementDrops)
                << "Read length [" << length << "] is different from the declared size of data [" << kLength
                << "] for extension id [" << headerExtensionElementId_ << "] and ["
                << boost::core::demangle(typeid(D).name()) << "]";
            return false;
        }
        if (view.GetSize() < kLength) {
            TAVRIN_DROP_INPUT(rtpHeaderExtensionElementDrops)
                << "Buffer size [" << view.GetSize() << "] is less than the read length [" << kLength
                << "] for extension id [" << headerExtensionElementId_ << "] and ["
                << boost::core::demangle(typeid(D).name()) << "]";
            return false;
        }
        uint8_t bytes[kLength];
        memory::Buffer2ViewAccessor::ReadBytes(view, bytes, 0, kLength);
        typename D::ValueType value = 0;
        for (size_t index = 0; index < kLength; ++index) {
            value = static_cast<typename D::ValueType>(value << 8 | bytes[index]);
        }
        auto read = std::make_shared<D>();
        read->value = value;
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
