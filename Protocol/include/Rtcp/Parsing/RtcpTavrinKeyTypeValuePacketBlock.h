#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTavrinValue.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One block of a TVRN payload: a value type, a key of 1 to 255 bytes and a value of at most 255 bytes,
// on the wire type, key length, key, value length, value.
class RtcpTavrinKeyTypeValuePacketBlock {
public:
    static constexpr size_t kMaximumKeyLength = 255;
    static constexpr size_t kMaximumValueLength = 255;

    RtcpTavrinKeyTypeValuePacketBlock(RtcpTavrinValueType valueType, std::string key,
                                      std::shared_ptr<const IRtcpTavrinValue> value)
        : RtcpTavrinKeyTypeValuePacketBlock(valueType, std::move(key), value, static_cast<uint8_t>(value->GetSize())) {}
    // valueLengthField: the value-length byte as read, which a fixed-size type does not have to match;
    // it is written back as it came.
    RtcpTavrinKeyTypeValuePacketBlock(RtcpTavrinValueType valueType, std::string key,
                                      std::shared_ptr<const IRtcpTavrinValue> value, uint8_t valueLengthField)
        : valueType_(valueType), key_(std::move(key)), value_(std::move(value)), valueLengthField_(valueLengthField) {}

    RtcpTavrinValueType GetValueType() const { return valueType_; }
    const std::string& GetKey() const { return key_; }
    const std::shared_ptr<const IRtcpTavrinValue>& GetValue() const { return value_; }
    uint8_t GetValueLengthField() const { return valueLengthField_; }
    // On the wire: 3 + key + value.
    size_t GetSize() const { return 3 + key_.size() + value_->GetSize(); }
    // A key of 1 to 255 bytes, a value of at most 255.
    bool VerifyValid(std::ostringstream* errors) const;

private:
    RtcpTavrinValueType valueType_;
    std::string key_;
    std::shared_ptr<const IRtcpTavrinValue> value_;
    uint8_t valueLengthField_;
};

std::ostream& operator<<(std::ostream& stream, const RtcpTavrinKeyTypeValuePacketBlock& block);

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
