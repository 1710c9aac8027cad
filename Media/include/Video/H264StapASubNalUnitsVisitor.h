#pragma once

#include "Common/Memory/IBuffer.h"
#include "Common/System/IPrintable.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace video {

// Walks the aggregation units of an H.264 STAP-A payload (a header byte, then units each made of a
// 16-bit size in network byte order and that many bytes). Stateless; never throws.
class H264StapASubNalUnitsVisitor final : public system::IPrintable {
public:
    H264StapASubNalUnitsVisitor(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                const std::shared_ptr<logging::Logger>& logger);

    // Calls function(size, offset) once per unit that lies wholly inside the buffer, in order; a unit
    // size of 0 ends the walk, a unit running past the end ends it with a line.
    template <typename Function>
    void Visit(const std::shared_ptr<const memory::IBuffer>& buffer, Function&& function) const;

    void Print(std::ostream* stream) const override;

private:
    void ReportTooSmall(uint64_t size) const;
    void ReportOverrun(uint64_t unitSize, uint64_t offset, uint64_t size) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

template <typename Function>
void H264StapASubNalUnitsVisitor::Visit(const std::shared_ptr<const memory::IBuffer>& buffer,
                                        Function&& function) const {
    const uint64_t size = buffer->GetSize();
    if (size < 4) {
        ReportTooSmall(size);
        return;
    }
    uint64_t offset = 1;
    uint64_t unitSize = buffer->GetUInt16(static_cast<size_t>(offset));
    while (unitSize != 0) {
        offset += 2;
        if (offset + unitSize > size) {
            ReportOverrun(unitSize, offset, size);
            return;
        }
        const uint64_t unitOffset = offset;
        function(static_cast<const uint64_t&>(unitSize), unitOffset);
        offset += unitSize;
        if (offset + 1 >= size) {
            return;
        }
        unitSize = buffer->GetUInt16(static_cast<size_t>(offset));
    }
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
