/*
 * Defines the default frame position and writes positions, widths and their enums as text. The
 * printers build on each other: an insertion info prints its position and width, which in turn
 * print their type enums. The type field decides which of the optional values is shown.
 */
#include "Media/Video/FramePosition.h"

#include "Media/Video/FrameInsertionInfo.h"
#include "Media/Video/FrameWidth.h"

namespace tavrin {
namespace media {
namespace video {

// The absolute offset stays empty because the type is Relative; a position needs the offset that
// matches its type to print a value.
const FramePosition FramePosition::kDefaultPosition{OffsetType::Relative, Anchor::BottomRight, boost::none,
                                                    RelativeOffset{0.0f, 0.0f}};

// The switch has no default, so compilers that check enum switches can report an enumerator added
// without a name here.
std::ostream& operator<<(std::ostream& stream, const Anchor& value) {
    switch (value) {
        case Anchor::TopLeft:
            return stream << "TopLeft";
        case Anchor::TopCenter:
            return stream << "TopCenter";
        case Anchor::TopRight:
            return stream << "TopRight";
        case Anchor::CenterLeft:
            return stream << "CenterLeft";
        case Anchor::Center:
            return stream << "Center";
        case Anchor::CenterRight:
            return stream << "CenterRight";
        case Anchor::BottomLeft:
            return stream << "BottomLeft";
        case Anchor::BottomCenter:
            return stream << "BottomCenter";
        case Anchor::BottomRight:
            return stream << "BottomRight";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer. Without
    // the cast, the insertion would choose this same operator and recurse.
    return stream << "[Unknown tavrin::media::video::Anchor=" << static_cast<int64_t>(value) << "]";
}

std::ostream& operator<<(std::ostream& stream, const OffsetType& value) {
    switch (value) {
        case OffsetType::Absolute:
            return stream << "Absolute";
        case OffsetType::Relative:
            return stream << "Relative";
    }
    return stream << "[Unknown tavrin::media::video::OffsetType=" << static_cast<int64_t>(value) << "]";
}

std::ostream& operator<<(std::ostream& stream, const FrameWidthType& value) {
    switch (value) {
        case FrameWidthType::Absolute:
            return stream << "Absolute";
        case FrameWidthType::Relative:
            return stream << "Relative";
    }
    return stream << "[Unknown tavrin::media::video::FrameWidthType=" << static_cast<int64_t>(value) << "]";
}

// Only the offset selected by the type is printed, even if the other one is set too. A missing
// selected offset shows as N/A, and an unknown type leaves the offset text blank.
std::ostream& operator<<(std::ostream& stream, const FramePosition& position) {
    stream << "FramePosition[type=" << position.type << ", anchor=" << position.anchor << ", offset=";
    if (position.type == OffsetType::Relative) {
        if (position.relativeOffset) {
            stream << *position.relativeOffset;
        } else {
            stream << "N/A";
        }
    } else if (position.type == OffsetType::Absolute) {
        if (position.absoluteOffset) {
            stream << *position.absoluteOffset;
        } else {
            stream << "N/A";
        }
    }
    return stream << "]";
}

// Unlike the position printer, this one shows N/A both for a missing width and for an unknown
// type.
std::ostream& operator<<(std::ostream& stream, const FrameWidth& width) {
    stream << "FrameWidth[type=" << width.type << ", width=";
    if (width.type == FrameWidthType::Relative && width.relativeWidth) {
        stream << *width.relativeWidth;
    } else if (width.type == FrameWidthType::Absolute && width.absoluteWidth) {
        stream << *width.absoluteWidth;
    } else {
        stream << "N/A";
    }
    return stream << "]";
}

std::ostream& operator<<(std::ostream& stream, const FrameInsertionInfo& info) {
    return stream << "FrameInsertionInfo[position=" << info.position << ", width=" << info.width << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
