#include "Media/MpegTs/Parsing/Psi/Pmt/ProgramInformation.h"
#include "Common/System/InputDropCounter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

boost::optional<ProgramInformation> ProgramInformation::TryCreate(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                                  size_t length) {
    return TryCreateAt(*buffer, 0, buffer->GetSize(), length);
}

boost::optional<ProgramInformation> ProgramInformation::TryCreateAt(const memory::IBuffer& buffer, size_t offset,
                                                                    size_t end, size_t length) {
    const size_t size = end > offset ? end - offset : 0;
    if (length > size) {
        TAVRIN_DROP_DETAIL() << "ProgramInformation section of PMT table of [" << length << "] bytes runs past ["
                             << size << "] bytes";
        return boost::none;
    }
    ProgramInformation information;
    size_t position = 0;
    while (position < length) {
        information.TryParseDescriptorAt(buffer, offset, length, &position);
    }
    if (position != length) {
        TAVRIN_DROP_DETAIL() << "ProgramInformation section of PMT table is corrupted: sum [" << position
                             << "] of lengths of descriptors is not equal to expected section length [" << length
                             << "] bytes";
        return boost::none;
    }
    return information;
}

void ProgramInformation::TryParseDescriptor(const std::shared_ptr<const memory::IBuffer>& buffer, size_t length,
                                            size_t* position) {
    TryParseDescriptorAt(*buffer, 0, length, position);
}

void ProgramInformation::TryParseDescriptorAt(const memory::IBuffer& buffer, size_t offset, size_t length,
                                              size_t* position) {
    const size_t at = *position;
    if (at + 2 > length) {
        *position = at + 2;
        return;
    }
    const uint8_t tag = buffer.GetUInt8(offset + at);
    const size_t bodyLength = buffer.GetUInt8(offset + at + 1);
    *position = at + 2 + bodyLength;
    if (*position > length) {
        return;
    }
    if (tag == static_cast<uint8_t>(ProgramDescriptorTag::kRegistrationDescriptor)) {
        std::vector<uint8_t> body(bodyLength);
        for (size_t i = 0; i < bodyLength; ++i) {
            body[i] = buffer.GetUInt8(offset + at + 2 + i);
        }
        (*descriptors_)[ProgramDescriptorTag::kRegistrationDescriptor].push_back(std::move(body));
    } else {
        unsupportedDescriptorTags_->insert(tag);
    }
}

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
