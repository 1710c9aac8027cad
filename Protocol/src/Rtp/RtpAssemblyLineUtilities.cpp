/*
 * Runs updates of the packet under assembly that a pipeline container holds.
 * CreateAssemblyLineBufferUpdater picks the buffer to work on: the line's own when PayloadRewriter
 * allows a rewrite, else a shallow copy. Length and bytes change at once, while a media type is
 * only remembered. Both UpdateAssemblyLinePayload methods end in Publish, which asks the rewriter
 * again, since the answer may have changed, and then either sets fields in the line or swaps a new
 * payload into the container. The container is held by raw pointer, so it must outlive the
 * updaters.
 */
#include "Rtp/RtpAssemblyLineUtilities.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"

#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {

using pipeline::Payload;
using pipeline::PayloadContainer;

namespace {

// The bytes [offset, offset + length) of the buffer when they lie in its first fragment, else null.
uint8_t* FirstFragmentBytes(const memory::Buffer2& buffer, size_t offset, size_t length) {
    const memory::BufferFragment& first = buffer.GetFragment(0);
    // The length is compared with what is left after offset, so that no sum can wrap. With a
    // fragment of 100 bytes and offset 90, a length of 10 passes and 11 gives null.
    return first.IsInUse() && offset <= first.size && length <= first.size - offset ? first.GetBytes() + offset
                                                                                    : nullptr;
}

}  // namespace

// The reference points into the container, so it shows the new payload once Publish has replaced
// the line. Copying the pointer keeps the old payload, but adds a holder.
const std::shared_ptr<Payload>& RtpAssemblyLineUtilities::GetAssemblyLinePayload(const PayloadContainer& container) {
    TAVRIN_CHECK(IsOpen(container), "Assembly line is closed");
    return *container.assemblyLinePayload;
}

RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(
    const std::shared_ptr<const pipeline::PayloadFactory>& /*payloadFactory*/, PayloadContainer* container) {
    TAVRIN_CHECK(container != nullptr && IsOpen(*container), "Assembly line is not open");
    // Bound by reference: a copy of the pointer here would itself be a second holder of the line.
    const std::shared_ptr<Payload>& line = *container->assemblyLinePayload;
    if (pipeline::PayloadRewriter::CanRewrite(line)) {
        return AssemblyLineBufferUpdaterBuilder(&pipeline::PayloadRewriter(line).GetMediaData(), container);
    }
    return AssemblyLineBufferUpdaterBuilder(line->GetBuffer2().CreateShallowCopy(), container);
}

// Copy mode: lineBuffer_ stays null, which is how Buffer() and Publish tell the two modes apart.
RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::AssemblyLineBufferUpdaterBuilder(
    memory::Buffer2&& buffer, PayloadContainer* container)
    : assemblyLineBuffer_(std::move(buffer)), container_(container) {}

// In-place mode: assemblyLineBuffer_ stays empty unless Publish finds that it needs a copy after
// all.
RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::AssemblyLineBufferUpdaterBuilder(
    memory::Buffer2* lineBuffer, PayloadContainer* container)
    : lineBuffer_(lineBuffer), container_(container) {}

RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder&
RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::WithAppendedData(const void* data, size_t length) {
    const size_t oldSize = GetSize();
    // The check subtracts the size from the capacity, which needs a size no larger than the
    // capacity. With 1200 of 1210 bytes used, a length of 10 passes and 11 throws.
    const size_t capacity = GetCapacity();
    // Compared without forming oldSize + length first, so that no length wraps past the check.
    TAVRIN_CHECK(length <= capacity - oldSize, "Append error when trying to add ["
                                                   << length << "] bytes: Needed buffer capacity ["
                                                   << static_cast<uint64_t>(oldSize) + length
                                                   << "] is higher than the avaliable capacity [" << capacity << "]");
    // Returning here lets data be null when there is nothing to append.
    if (length == 0) {
        return *this;
    }
    // The size is raised before the write, because the fragment check and the writable view reach
    // only over the current length. Appending 10 bytes to a packet of 1200 makes it 1210 long and
    // writes at offset 1200.
    Buffer().SetSize(oldSize + length);
    if (uint8_t* bytes = FirstFragmentBytes(Buffer(), oldSize, length)) {
        std::memcpy(bytes, data, length);
        return *this;
    }
    memory::Buffer2ViewAccessor::WriteBytes(GetWritableView(), oldSize, data, length);
    return *this;
}

RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder&
RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::WithCopiedData(size_t offset, const memory::Buffer2& source,
                                                                           size_t sourceOffset, size_t length) {
    if (length == 0) {
        return *this;
    }
    // A line is one fragment: the source's bytes are read straight into it, from one fragment or several.
    if (uint8_t* to = FirstFragmentBytes(Buffer(), offset, length)) {
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(source), to, sourceOffset, length);
        return *this;
    }
    // Reached when the target range does not lie wholly in the first fragment. The packet length
    // is not changed by this method, so room made with WithSize has to come first.
    memory::Buffer2ViewAccessor::WriteBytes(GetWritableView(), offset, memory::Buffer2View<const uint8_t*>(source),
                                            sourceOffset, length);
    return *this;
}

RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder&
RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::WithSize(size_t size) {
    const size_t capacity = GetCapacity();
    TAVRIN_CHECK(size <= capacity, "Requested new buffer size ["
                                       << size << "] is larger than assemblyLineBuffer capacity [" << capacity << "]");
    // No bytes are written when the length grows; the caller fills the new ones, for example
    // through GetWritableView.
    Buffer().SetSize(size);
    return *this;
}

RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder&
RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::WithMediaType(pipeline::MediaType mediaType) {
    mediaType_ = mediaType;
    return *this;
}

// Moves the copy out of assemblyLineBuffer_, so that must be filled and this can run only once.
// Publish fills it first when the update began on the line's own buffer.
std::shared_ptr<Payload> RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::Build(
    const pipeline::rtp::RtpPayloadInfo* info) {
    const std::shared_ptr<Payload>& line = GetAssemblyLinePayload(*container_);
    pipeline::PayloadBuilder builder;
    builder.WithPayload(line, std::move(*assemblyLineBuffer_));
    if (mediaType_.has_value()) {
        builder.WithMediaType(*mediaType_);
    }
    if (info != nullptr) {
        // The info's kind is the media type of the line as published so far.
        builder.WithPayloadInfo(pipeline::PayloadInfo(*info, line->GetMediaType()));
    }
    return builder.BuildPayloadWithMoving();
}

void RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::Publish(const pipeline::rtp::RtpPayloadInfo* info) {
    // Called for its check alone: the line may have been closed since the update began, and the
    // next line dereferences it.
    GetAssemblyLinePayload(*container_);
    std::shared_ptr<Payload>& line = *container_->assemblyLinePayload;
    if (!pipeline::PayloadRewriter::CanRewrite(line)) {
        if (lineBuffer_ != nullptr) {
            // Taken by another holder since the update began: a new payload over the same bytes.
            assemblyLineBuffer_.emplace(lineBuffer_->CreateShallowCopy());
            lineBuffer_ = nullptr;
        }
        // The new payload is finished before the line is replaced, because Build reads the current
        // line. If Build throws, the container keeps its old payload.
        std::shared_ptr<Payload> updated = Build(info);
        line = std::move(updated);
        return;
    }
    // The container alone holds the line: it takes the buffer where it lies.
    pipeline::PayloadRewriter rewriter(line);
    // The info is made before the media type is set, so its kind is the type the line had before
    // this update, as in Build. An RTP line being turned into SRTP gets an info of kind RTP.
    if (info != nullptr) {
        rewriter.WithPayloadInfo(pipeline::PayloadInfo(*info, line->GetMediaType()));
    }
    if (mediaType_.has_value()) {
        rewriter.WithMediaType(*mediaType_);
    }
    // An in-place update has already written to the line's buffer, so only a copy has to be moved
    // in. That happens when the line was shared at the start and is held by the container alone
    // now.
    if (lineBuffer_ == nullptr) {
        rewriter.WithMediaData(std::move(*assemblyLineBuffer_));
    }
}

void RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::UpdateAssemblyLinePayload() {
    Publish(nullptr);
}

RtpAssemblyLineUtilities::AssemblyLineInfoUpdaterBuilder
RtpAssemblyLineUtilities::AssemblyLineBufferUpdaterBuilder::UsingUpdatedRtpInfo(
    const std::shared_ptr<const pipeline::PayloadFactory>& /*payloadFactory*/) {
    // The line's own info, copied once into the updater; moving this updater leaves the line as it is.
    const pipeline::rtp::RtpPayloadInfo& info = GetAssemblyLinePayload(*container_)->GetPayloadInfo().GetRtpInfo();
    return AssemblyLineInfoUpdaterBuilder(std::move(*this), info);
}

RtpAssemblyLineUtilities::AssemblyLineInfoUpdaterBuilder::AssemblyLineInfoUpdaterBuilder(
    AssemblyLineBufferUpdaterBuilder&& buffer, const pipeline::rtp::RtpPayloadInfo& info)
    : rtpInfo(info), buffer_(std::move(buffer)) {}

void RtpAssemblyLineUtilities::AssemblyLineInfoUpdaterBuilder::UpdateAssemblyLinePayload() {
    // The values rtpInfo holds at this moment are published, so edits to it have to come before
    // this call.
    buffer_.Publish(&rtpInfo);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
