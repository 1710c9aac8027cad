/*
 * Tells from the first byte or two of an H.264 packet whether it begins or ends a unit and whether
 * it opens a key frame. The header byte goes through the parser; an empty buffer or unreadable
 * header is logged and gives no flags, or false. For a STAP-A packet the visitor walks the units
 * inside and each one's header is checked in turn. Nothing is kept between calls.
 */
#include "Media/Video/H264FragmentAnalyzer.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264StapASubNalUnitsVisitor.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

H264FragmentAnalyzer::H264FragmentAnalyzer(const std::shared_ptr<logging::Logger>& logger,
                                           const std::shared_ptr<const H264BitStreamParser>& parser,
                                           const std::shared_ptr<const H264StapASubNalUnitsVisitor>& stapAVisitor)
    : logger_(logger), parser_(parser), stapAVisitor_(stapAVisitor) {}

void H264FragmentAnalyzer::Print(std::ostream* stream) const {
    *stream << "H264FragmentAnalyzer[]";
}

boost::optional<IFragmentAnalyzer::FragmentFlags> H264FragmentAnalyzer::TryReadFragmentFlagsOfUnit(
    const std::shared_ptr<const memory::IBuffer>& data, const pipeline::MediaMarker&) const {
    const size_t size = data->GetSize();
    if (size == 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5)) << "Empty H.264 packet holds no NAL unit";
        return boost::none;
    }
    const auto type = parser_->TryGetNalUnitType(data->GetUInt8(0));
    if (!type) {
        TAVRIN_LOG(logger_, Warn) << "Errors during sequence NAL unit header parsing";
        return boost::none;
    }
    const auto value = static_cast<uint8_t>(*type);
    // Types 1 to 23 are whole units and 24 (STAP-A) carries whole units, so such a packet is both
    // first and last fragment.
    if (value >= 1 && value <= 24) {
        return FragmentFlags(true, true);
    }
    if (*type == H264NalUnitType::kFuA) {
        if (size < 2) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
                << "FU-A packet of [" << size << "] byte(s) has no FU header";
            return boost::none;
        }
        const uint8_t fuHeader = data->GetUInt8(1);
        // In the FU header 0x80 marks the first fragment and 0x40 the last: 0x85 gives (true,
        // false), 0x05 gives (false, false).
        return FragmentFlags((fuHeader & 0x80) != 0, (fuHeader & 0x40) != 0);
    }
    TAVRIN_LOG(logger_, Warn) << "Unexpected NAL Unit type [" << *type << "]";
    return boost::none;
}

bool H264FragmentAnalyzer::IsFirstFragmentOfKeyFrame(const std::shared_ptr<const memory::IBuffer>& data) const {
    if (data->GetSize() == 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5)) << "Empty H.264 packet holds no NAL unit";
        return false;
    }
    const auto type = parser_->TryGetNalUnitType(data->GetUInt8(0));
    if (!type) {
        TAVRIN_LOG(logger_, Warn) << "Errors during sequence NAL unit header parsing";
        return false;
    }
    if (*type == H264NalUnitType::kStapA) {
        return DoesStapAContainKeyframe(data);
    }
    // The sequence parameter set counts as the start of a key frame; a lone IDR slice (type 5)
    // gives false, and so does an FU-A fragment.
    return *type == H264NalUnitType::kSequenceParameterSet;
}

bool H264FragmentAnalyzer::DoesStapAContainKeyframe(const std::shared_ptr<const memory::IBuffer>& data) const {
    bool found = false;
    // The callback returns nothing and so can't end the walk early; once found is true it stays
    // true, and a sub-unit with an unreadable header is skipped. The offset must point at the
    // sub-unit's header byte.
    stapAVisitor_->Visit(data, [&](const uint64_t&, const uint64_t& offset) {
        const auto type = parser_->TryGetNalUnitType(data->GetUInt8(static_cast<size_t>(offset)));
        if (!type) {
            TAVRIN_LOG(logger_, Warn) << "Errors during sequence sub NAL unit header parsing";
            return;
        }
        found = found || *type == H264NalUnitType::kSequenceParameterSet;
    });
    return found;
}

pipeline::MediaProtocol H264FragmentAnalyzer::GetMediaProtocol() const {
    return pipeline::MediaProtocol::kH264;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
