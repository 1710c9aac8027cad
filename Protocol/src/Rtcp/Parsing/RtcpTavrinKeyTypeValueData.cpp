#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValueData.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpTavrinKeyTypeValueData::Print(std::ostream* stream) const {
    *stream << "[";
    for (size_t index = 0; index < blocks_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << blocks_[index];
    }
    *stream << "]";
}

size_t RtcpTavrinKeyTypeValueData::GetSize() const {
    size_t size = 0;
    for (const auto& block : blocks_) {
        size += block.GetSize();
    }
    return (size + 3) / 4 * 4;
}

bool RtcpTavrinKeyTypeValueData::VerifyValid(std::ostringstream* errors) const {
    bool valid = blocks_.size() <= maximumNumberOfBlocks_;
    for (const auto& block : blocks_) {
        valid = valid && block.VerifyValid(nullptr);
    }
    if (valid || errors == nullptr) {
        return valid;
    }
    std::vector<std::string> found;
    if (blocks_.size() > maximumNumberOfBlocks_) {
        found.push_back("Packet contains too many key-type-value blocks [" + std::to_string(blocks_.size()) +
                        "].  Conservative upper limit is [" + std::to_string(maximumNumberOfBlocks_) + "].");
    }
    for (const auto& block : blocks_) {
        std::ostringstream blockErrors;
        if (!block.VerifyValid(&blockErrors)) {
            found.push_back(blockErrors.str());
        }
    }
    RtcpParsingUtilities::BuildErrorMessage(found, errors);
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
