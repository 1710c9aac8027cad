#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtp {

// The one way in which the send stages between the initializing and the closing filter touch the
// packet under assembly. The packet lives in one buffer allocated by the creating filter with room
// for everything later stages add. When the container alone holds the line, an update works on the
// line's own buffer and publishing rewrites the line's fields; else it works on a shallow copy of the
// buffer, so bytes land in place, and publishing stores a new small Payload in the container:
//
//   [0, HeaderSize)            reserved for the RTP fixed header and CSRCs (header-serializing stage)
//   [HeaderSize, ...)          header extension, media payload, padding (initializing filter)
//   [..., size)                footer such as the SRTP authentication tag
//
// The buffer never grows past the capacity it was allocated with: an update that needs more fails.
// To another holder of the line nothing is visible before UpdateAssemblyLinePayload but the bytes
// written.
class RtpAssemblyLineUtilities {
public:
    class AssemblyLineInfoUpdaterBuilder;

    // Changes the packet's bytes and length; used once and dropped.
    class AssemblyLineBufferUpdaterBuilder {
    public:
        AssemblyLineBufferUpdaterBuilder(AssemblyLineBufferUpdaterBuilder&&) noexcept = default;
        AssemblyLineBufferUpdaterBuilder& operator=(AssemblyLineBufferUpdaterBuilder&&) noexcept = default;

        // Appends length bytes at the end of the packet; throws when the capacity is exceeded.
        AssemblyLineBufferUpdaterBuilder& WithAppendedData(const void* data, size_t length);
        // Copies length bytes of source from sourceOffset to offset of the packet, within its current
        // length.
        AssemblyLineBufferUpdaterBuilder& WithCopiedData(size_t offset, const memory::Buffer2& source,
                                                         size_t sourceOffset, size_t length);
        // Sets the packet length; throws when it exceeds the capacity.
        AssemblyLineBufferUpdaterBuilder& WithSize(size_t size);
        // The media type of the payload to publish (the encrypting stage makes it SRTP).
        AssemblyLineBufferUpdaterBuilder& WithMediaType(pipeline::MediaType mediaType);

        // The packet's bytes over its current length, for writing in place.
        memory::Buffer2View<uint8_t*> GetWritableView() const { return memory::Buffer2View<uint8_t*>(Buffer()); }
        size_t GetSize() const { return Buffer().GetTotalSize(); }
        size_t GetCapacity() const { return static_cast<size_t>(Buffer().GetAvailableCapacity()); }

        // Publishes the buffer; the RTP info stays as it was.
        void UpdateAssemblyLinePayload();
        // Hands the buffer over to an update of the RTP info as well; this updater is spent.
        AssemblyLineInfoUpdaterBuilder UsingUpdatedRtpInfo(
            const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory = nullptr);

    private:
        friend class RtpAssemblyLineUtilities;
        friend class AssemblyLineInfoUpdaterBuilder;

        AssemblyLineBufferUpdaterBuilder(memory::Buffer2&& buffer, pipeline::PayloadContainer* container);
        AssemblyLineBufferUpdaterBuilder(memory::Buffer2* lineBuffer, pipeline::PayloadContainer* container);

        const memory::Buffer2& Buffer() const { return lineBuffer_ != nullptr ? *lineBuffer_ : *assemblyLineBuffer_; }
        memory::Buffer2& Buffer() { return lineBuffer_ != nullptr ? *lineBuffer_ : *assemblyLineBuffer_; }

        // Builds the payload to publish: the current line's fields with this buffer and media type.
        std::shared_ptr<pipeline::Payload> Build(const pipeline::rtp::RtpPayloadInfo* info);
        // Publishes this buffer and media type (and info, if not null): in the line itself when the
        // container is its only holder, else as a new payload from Build.
        void Publish(const pipeline::rtp::RtpPayloadInfo* info);

        // The shallow copy, empty when the update works on the line's own buffer.
        std::optional<memory::Buffer2> assemblyLineBuffer_;
        // The line's own buffer when the container alone holds the line, else null.
        memory::Buffer2* lineBuffer_ = nullptr;
        std::optional<pipeline::MediaType> mediaType_;
        pipeline::PayloadContainer* container_;
    };

    // Changes the RTP info too; the fields of rtpInfo start as the line's current ones.
    class AssemblyLineInfoUpdaterBuilder {
    public:
        AssemblyLineInfoUpdaterBuilder(AssemblyLineInfoUpdaterBuilder&&) noexcept = default;
        AssemblyLineInfoUpdaterBuilder& operator=(AssemblyLineInfoUpdaterBuilder&&) noexcept = default;

        // Publishes the buffer with rtpInfo, under the media type of the published payload.
        void UpdateAssemblyLinePayload();

        pipeline::rtp::RtpPayloadInfo rtpInfo;

    private:
        friend class AssemblyLineBufferUpdaterBuilder;

        AssemblyLineInfoUpdaterBuilder(AssemblyLineBufferUpdaterBuilder&& buffer,
                                       const pipeline::rtp::RtpPayloadInfo& info);

        AssemblyLineBufferUpdaterBuilder buffer_;
    };

    // The packet under assembly; throws "Assembly line is closed" when the line is not open.
    static const std::shared_ptr<pipeline::Payload>& GetAssemblyLinePayload(
        const pipeline::PayloadContainer& container);

    // Starts an update; throws "Assembly line is not open" when the line is not open. The payload
    // factory is not consulted.
    static AssemblyLineBufferUpdaterBuilder CreateAssemblyLineBufferUpdater(
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory, pipeline::PayloadContainer* container);

    static bool IsOpen(const pipeline::PayloadContainer& container) {
        return container.assemblyLinePayload.has_value() && *container.assemblyLinePayload != nullptr;
    }

    static bool IsRtpOrSrtp(pipeline::MediaType type) {
        return type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp;
    }
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
