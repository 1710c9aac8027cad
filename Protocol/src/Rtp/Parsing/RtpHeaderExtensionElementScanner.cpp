#include "Rtp/Parsing/RtpHeaderExtensionElementScanner.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

RtpHeaderExtensionElementScanner::RtpHeaderExtensionElementScanner(
    std::shared_ptr<const RtpHeaderExtensionMap> extensionMap)
    : extensionMap_(std::move(extensionMap)) {}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
