#include "Rtcp/Parsing/RtcpTavrinKeyTypeValueDataReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTavrinKeyTypeValueDataReader::TryRead(const RtcpApplicationDefinedPacketHeader& header,
                                               const memory::Buffer2View<const uint8_t*>& view,
                                               std::shared_ptr<const RtcpTavrinKeyTypeValueData>* data) const {
    const size_t expected = 4 * static_cast<size_t>(header.rtcpHeader.length) - 8;
    if (header.rtcpHeader.length < 2 || view.GetSize() != expected) {
        TAVRIN_DROP_DETAIL() << "Size of remaining buffer [" << view.GetSize()
                             << "] is not consistent with remaining size [" << expected
                             << "] according to RTCP Header length field";
        return false;
    }
    std::vector<RtcpTavrinKeyTypeValuePacketBlock> blocks;
    if (!TryReadAllBlocks(view, &blocks)) {
        return false;
    }
    auto read = RtcpCompoundArena::MakeShared<const RtcpTavrinKeyTypeValueData>(
        RtcpTavrinKeyTypeValueData::kMaximumNumberOfBlocks, std::move(blocks));
    if (!read->VerifyValid(nullptr)) {
        TAVRIN_DROP_DETAIL() << "RtcpTavrinKeyTypeValueDataReader::TryRead with error ["
                             << RtcpParsingUtilities::ErrorsOf(*read) << "]. Packet header: [" << header
                             << "] Application-dependent data: [" << *read << "]";
        return false;
    }
    *data = std::move(read);
    return true;
}

bool RtcpTavrinKeyTypeValueDataReader::TryReadAllBlocks(const memory::Buffer2View<const uint8_t*>& view,
                                                        std::vector<RtcpTavrinKeyTypeValuePacketBlock>* blocks) const {
    memory::Buffer2View<const uint8_t*> rest = view;
    while (rest.GetSize() >= 5) {
        if (!TryReadBlock(rest, blocks)) {
            return false;
        }
        const size_t read = blocks->back().GetSize();
        rest = rest.Slice(read, rest.GetSize() - read);
    }
    if (rest.GetSize() == 4) {
        TAVRIN_DROP_DETAIL() << "Finished reading last key-type-value block [4] bytes before end of packet.  Final "
                                "block must end within [4] bytes of end of packet.";
        return false;
    }
    uint8_t padding[3] = {};
    memory::Buffer2ViewAccessor::ReadBytes(rest, padding, 0, rest.GetSize());
    bool zero = true;
    for (size_t index = 0; index < rest.GetSize(); ++index) {
        if (padding[index] != 0) {
            TAVRIN_DROP_DETAIL() << "Extra data detected beyond final key-type-value block ["
                                 << unsigned{padding[index]} << "]";
            zero = false;
        }
    }
    return zero;
}

bool RtcpTavrinKeyTypeValueDataReader::TryReadBlock(const memory::Buffer2View<const uint8_t*>& view,
                                                    std::vector<RtcpTavrinKeyTypeValuePacketBlock>* blocks) const {
    uint8_t typeAndKeyLength[2];
    memory::Buffer2ViewAccessor::ReadBytes(view, typeAndKeyLength, 0, 2);
    const size_t keyLength = typeAndKeyLength[1];
    if (keyLength == 0) {
        TAVRIN_DROP_DETAIL() << "Key length field is too small [0], must be at least 1.";
        return false;
    }
    if (3 + keyLength > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "A key of [" << keyLength << "] bytes and its value length need [" << 3 + keyLength
                             << "] bytes of a key-type-value block, but [" << view.GetSize() - 2
                             << "] remain after the type";
        return false;
    }
    std::string key(keyLength, '\0');
    memory::Buffer2ViewAccessor::ReadBytes(view, reinterpret_cast<uint8_t*>(key.data()), 2, keyLength);
    uint8_t valueLength = 0;
    memory::Buffer2ViewAccessor::ReadBytes(view, &valueLength, 2 + keyLength, 1);
    const auto type = static_cast<RtcpTavrinValueType>(typeAndKeyLength[0]);
    std::shared_ptr<IRtcpTavrinValue> value;
    if (!valueReaderFactory_->CreateRtcpTavrinValueReader(typeAndKeyLength[0])
             ->TryRead(valueLength, view.Slice(3 + keyLength, view.GetSize() - 3 - keyLength), &value)) {
        TAVRIN_DROP_DETAIL() << "Unable to read value part of key-type-value block. Type: [" << type << "] Key: ["
                             << key << "] Value Length: [" << unsigned{valueLength} << "]";
        return false;
    }
    blocks->emplace_back(type, std::move(key), std::move(value), valueLength);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
