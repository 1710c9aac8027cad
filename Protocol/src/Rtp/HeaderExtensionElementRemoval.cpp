#include "Rtp/HeaderExtensionElementRemoval.h"

#include "Common/Memory/Buffer2View.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"

#include <cstring>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

// Blocks up to this length are rewritten on the stack.
constexpr size_t kLocalBlockLength = 1024;

}  // namespace

HeaderExtensionElementRemoval::HeaderExtensionElementRemoval(
    std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> payloadBuilderFactory,
    parsing::RtpHeaderExtensionReader reader, std::shared_ptr<const parsing::RtpHeaderExtensionMap> map,
    std::vector<sdp::HeaderExtensionElementDataType> removed)
    : payloadBuilderFactory_(std::move(payloadBuilderFactory)),
      reader_(std::move(reader)),
      map_(std::move(map)),
      removed_(std::move(removed)),
      remover_(*map_, removed_) {}

HeaderExtensionElementRemoval::Result HeaderExtensionElementRemoval::Apply(
    const std::shared_ptr<pipeline::Payload>& payload, std::shared_ptr<pipeline::Payload>* rebuilt) const {
    const size_t extensionSize = payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize;
    const memory::BufferFragment& first = payload->GetBuffer2().GetFragment(0);
    if (extensionSize > kLocalBlockLength || !first.IsInUse() || first.size < extensionSize) {
        return ApplyByRebuilding(payload, rebuilt);
    }
    const uint8_t* const block = first.GetBytes();
    uint8_t written[kLocalBlockLength];
    size_t length = 0;
    if (!remover_.TryRemove(block, extensionSize, written, &length)) {
        return Result::kPassed;
    }
    if (length == extensionSize && std::memcmp(written, block, length) == 0) {
        return Result::kPassed;
    }
    return payloadBuilderFactory_->TryBuildPayloadWithHeaderExtensionBlock(*payload, written, length, rebuilt)
               ? Result::kRebuilt
               : Result::kFailed;
}

HeaderExtensionElementRemoval::Result HeaderExtensionElementRemoval::ApplyByRebuilding(
    const std::shared_ptr<pipeline::Payload>& payload, std::shared_ptr<pipeline::Payload>* rebuilt) const {
    parsing::RtpHeaderExtension read;
    if (!reader_.TryRead(memory::Buffer2View<const uint8_t*>(payload->GetBuffer2()),
                         payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, nullptr, &read)) {
        return Result::kPassed;
    }
    parsing::RtpHeaderExtensionBuilder builder(map_);
    builder.WithHeaderExtension(std::move(read));
    for (const sdp::HeaderExtensionElementDataType element : removed_) {
        builder.WithoutElement(element);
    }
    parsing::RtpHeaderExtension extension;
    return builder.TryBuildHeaderExtension(&extension) && payloadBuilderFactory_->CreateExtendedPayloadBuilder()
                                                              .WithPayload(payload)
                                                              .WithHeaderExtension(extension)
                                                              .TryBuildPayload(rebuilt)
               ? Result::kRebuilt
               : Result::kFailed;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
