/*
 * Does in a single call, for a block that is already serialized, what ExtendedPayloadBuilder does
 * in steps. The new payload is derived directly from the source payload, and block storage comes
 * from the same CreateBlock, so the choice between pool and factory is identical. The method keeps
 * no state between calls.
 */
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadDeriver.h"
#include "Pipeline/PayloadInfo.h"

#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

bool ExtendedPayloadBuilderFactory::TryBuildPayloadWithHeaderExtensionBlock(
    const pipeline::Payload& payload, const uint8_t* bytes, size_t length,
    std::shared_ptr<pipeline::Payload>* built) const {
    const memory::Buffer2& data = payload.GetBuffer2();
    pipeline::rtp::RtpPayloadInfo info = payload.GetPayloadInfo().GetRtpInfo();
    const size_t extensionSize = info.extensionHeaderSize;
    // Guards the subtraction below against wrapping; on this path built is left untouched.
    if (data.GetTotalSize() < extensionSize) {
        TAVRIN_DEBUG_ASSERT(false, "Data Buffer2 size [" << data.GetTotalSize()
                                                         << "] is less than the length of header extension ["
                                                         << extensionSize << "]");
        return false;
    }
    const size_t restSize = data.GetTotalSize() - extensionSize;
    memory::Buffer2 rest = restSize == 0
                               ? memory::Buffer2()
                               : memory::Buffer2(memory::Buffer2View<const uint8_t*>(data, extensionSize, restSize));
    // Set ahead of the branch because both results use it; a length of 0 records that no block is
    // left.
    info.extensionHeaderSize = static_cast<uint32_t>(length);
    const pipeline::PayloadInfo derivedInfo(info, payload.GetMediaType());
    // Returns before the copy, so bytes is not read when the length is 0.
    if (length == 0) {
        *built = pipeline::PayloadDeriver::Derive(payload, std::move(rest), payload.GetMediaType(), derivedInfo);
        return true;
    }
    memory::Buffer2 block = ExtendedPayloadBuilder::CreateBlock(*bufferFactory_, blocks_.get(), length);
    // The bytes are copied, so the caller may reuse its own buffer after the call.
    std::memcpy(block.GetFragment(0).GetBytes(), bytes, length);
    *built = pipeline::PayloadDeriver::Derive(payload, bufferFactory_->CreateBuffer2(std::move(block), std::move(rest)),
                                              payload.GetMediaType(), derivedInfo);
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
