/*
 * Lets H.264 payloads through or drops them by the type in their first byte, using a set of types
 * read as either a whitelist or a blacklist. It fails open: other media, empty units and units
 * with unreadable headers go on to the sink, the last two being reported through drop counters
 * although the payload is kept. A dropped payload simply never reaches the sink.
 */
#include "Media/Video/H264NalUnitTypeFilter.h"

#include "Media/Video/H264BitStreamParser.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <chrono>
#include <ios>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

// These sit at namespace scope, so all filter instances share them.
system::InputDropCounter h264NalFilterEmptyUnits("h264-empty-nal-unit");
system::InputDropCounter h264NalFilterUnreadableHeaders("h264-unreadable-nal-header");

}  // namespace

H264NalUnitTypeFilter::H264NalUnitTypeFilter(const std::shared_ptr<const H264BitStreamParser>& parser,
                                             const std::shared_ptr<logging::Logger>& logger,
                                             const std::unordered_set<H264NalUnitType>& types,
                                             H264NalUnitTypeFilteringMode mode)
    : parser_(parser), logger_(logger->Clone()), types_(types), mode_(mode) {}

void H264NalUnitTypeFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                        const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        payload->GetMediaProtocol() != pipeline::MediaProtocol::kH264) {
        sink(payload);
        return;
    }
    // Input from a file or the network: an empty unit (two start codes in a row) has no header and
    // is treated as an unreadable one rather than failing the pipeline.
    if (payload->GetMediaData()->GetSize() == 0) {
        TAVRIN_DROP_INPUT_TO(logger_, h264NalFilterEmptyUnits)
            << "[" << *this << "]: Empty NAL unit. Payload will be allowed through.";
        sink(payload);
        return;
    }
    // Only the outer header is looked at, so a STAP-A or FU-A packet is judged as type 24 or 28,
    // not by the units it carries.
    const uint8_t header = payload->GetMediaData()->GetUInt8(0);
    const auto type = parser_->TryGetNalUnitType(header);
    if (!type) {
        // The cast to int makes the byte print as a number, and std::dec undoes std::hex, which
        // would otherwise stick to the stream.
        TAVRIN_DROP_INPUT_TO(logger_, h264NalFilterUnreadableHeaders)
            << "[" << *this << "]: Failed to parse NAL unit header [" << std::hex << static_cast<int>(header)
            << std::dec << "]. Payload will be allowed through.";
        sink(payload);
        return;
    }
    if (Passes(*type)) {
        sink(payload);
        return;
    }
    TAVRIN_LOG_THROTTLED(logger_, Debug, std::chrono::seconds(2))
        << "[" << *this << "]: Dropping payload [" << *payload << "] with NAL unit type [" << *type << "]";
}

bool H264NalUnitTypeFilter::Passes(H264NalUnitType type) const {
    // With an empty set a whitelist rejects every readable unit and a blacklist accepts every one.
    // For the set {7}, type 7 passes only the whitelist and type 1 only the blacklist.
    const bool listed = types_.count(type) != 0;
    switch (mode_) {
        case H264NalUnitTypeFilteringMode::kWhitelist:
            return listed;
        case H264NalUnitTypeFilteringMode::kBlacklist:
            return !listed;
    }
    // Reached only when mode_ holds a value other than the two handled above.
    TAVRIN_FAIL("Unhandled FilteringMode value");
    return false;
}

void H264NalUnitTypeFilter::Print(std::ostream* stream) const {
    *stream << "H264NalUnitTypeFilter[nalUnitTypes=";
    bool first = true;
    // The set is unordered, so the types may print in a different order from the one they were
    // given in.
    for (const auto type : types_) {
        *stream << (first ? "" : ", ") << type;
        first = false;
    }
    *stream << ", filteringMode=" << mode_ << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
