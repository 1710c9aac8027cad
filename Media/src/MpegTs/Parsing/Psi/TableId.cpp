#include "Media/MpegTs/Parsing/Psi/TableId.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

std::ostream& operator<<(std::ostream& stream, const TableId& tableId) {
    switch (tableId) {
        case TableId::kProgramAssociationTable:
            return stream << "kProgramAssociationTable";
        case TableId::kConditionalAccessTable:
            return stream << "kConditionalAccessTable";
        case TableId::kProgramMapTable:
            return stream << "kProgramMapTable";
        case TableId::kNetworkInformationTransportTable:
            return stream << "kNetworkInformationTransportTable";
        case TableId::kNetworkInformationforeignTransportTable:
            return stream << "kNetworkInformationforeignTransportTable";
        case TableId::kNetworkInformationLocalTransportTable:
            return stream << "kNetworkInformationLocalTransportTable";
    }
    return stream << "[Unknown tavrin::media::mpegts::parsing::psi::TableId=" << static_cast<int>(tableId) << "]";
}

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
