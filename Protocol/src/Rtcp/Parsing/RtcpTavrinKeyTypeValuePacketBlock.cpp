#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValuePacketBlock.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <cstring>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTavrinKeyTypeValuePacketBlock::VerifyValid(std::ostringstream* errors) const {
    const size_t valueSize = value_->GetSize();
    if (!key_.empty() && key_.size() <= kMaximumKeyLength && valueSize <= kMaximumValueLength) {
        return true;
    }
    if (errors == nullptr) {
        return false;
    }
    // Keys are shown as C strings, up to a first zero byte.
    const std::string key(key_.c_str());
    std::vector<std::string> found;
    if (key_.size() > kMaximumKeyLength) {
        found.push_back("key is too many characters. key: [" + key + "] length: [" + std::to_string(key_.size()) +
                        "] Maximum length is [255] due to 8-bit Key Length field.");
    }
    if (key_.empty()) {
        found.push_back("key must have at least 1 character. key: [" + key + "] length: [0]");
    }
    if (valueSize > kMaximumValueLength) {
        found.push_back("value is too many bytes: [" + std::to_string(valueSize) +
                        "] Maximum is [255] due to 8-bit Value Length field.");
    }
    RtcpParsingUtilities::BuildErrorMessage(found, errors);
    return false;
}

std::ostream& operator<<(std::ostream& stream, const RtcpTavrinKeyTypeValuePacketBlock& block) {
    stream << "KeyTypeValueBlock[Type=" << block.GetValueType() << ", KeyLength=" << block.GetKey().size() << ", Key=";
    stream.write(block.GetKey().data(), static_cast<std::streamsize>(block.GetKey().size()));
    return stream << ", ValueLength=" << block.GetValue()->GetSize()
                  << ", Value=" << block.GetValue()->GetValueAsString() << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
