/*
 * Writes warnings for STAP packets whose sizes do not add up. The two report methods just log what
 * they are given: they change no state and return nothing, so giving up the packet is left to the
 * caller.
 */
#include "Media/Video/H264StapASubNalUnitsVisitor.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

H264StapASubNalUnitsVisitor::H264StapASubNalUnitsVisitor(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory), logger_(logger) {}

void H264StapASubNalUnitsVisitor::ReportTooSmall(uint64_t size) const {
    TAVRIN_LOG(logger_, Warn) << "STAP buffer size [" << size << "] is too small";
}

// The offset and the packet size are logged next to the unit size, so the line shows how far the
// unit would reach.
void H264StapASubNalUnitsVisitor::ReportOverrun(uint64_t unitSize, uint64_t offset, uint64_t size) const {
    TAVRIN_LOG(logger_, Warn) << "STAP subunit size [" << unitSize << "] offset [" << offset
                              << "] runs over the packet size [" << size << "]";
}

void H264StapASubNalUnitsVisitor::Print(std::ostream* stream) const {
    *stream << "H264StapASubNalUnitsVisitor[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
