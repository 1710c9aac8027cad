#pragma once

#include "Media/MpegTs/Parsing/Psi/Pmt/ProgramDescriptorTag.h"

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

// The program-level descriptors of a PMT: the bodies of the registration descriptors, in section
// order, and the tags of every other descriptor met. Copies share the containers.
class ProgramInformation final {
public:
    using Descriptors = std::map<ProgramDescriptorTag, std::vector<std::vector<uint8_t>>>;

    // Reads `length` bytes of descriptors from byte 0; none when their lengths do not add up to it,
    // or when the buffer holds fewer bytes.
    static boost::optional<ProgramInformation> TryCreate(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                         size_t length);
    // The same from byte offset of a buffer whose bytes end at end, without a slice.
    static boost::optional<ProgramInformation> TryCreateAt(const memory::IBuffer& buffer, size_t offset, size_t end,
                                                           size_t length);

    // Reads the descriptor at *position, within length, and moves *position past it.
    void TryParseDescriptor(const std::shared_ptr<const memory::IBuffer>& buffer, size_t length, size_t* position);
    // The same for descriptors from byte offset of the buffer; *position counts from offset.
    void TryParseDescriptorAt(const memory::IBuffer& buffer, size_t offset, size_t length, size_t* position);

    const std::shared_ptr<Descriptors>& GetDescriptors() const { return descriptors_; }
    const std::shared_ptr<std::set<uint8_t>>& GetUnsupportedDescriptorTags() const {
        return unsupportedDescriptorTags_;
    }

private:
    std::shared_ptr<Descriptors> descriptors_ = std::make_shared<Descriptors>();
    std::shared_ptr<std::set<uint8_t>> unsupportedDescriptorTags_ = std::make_shared<std::set<uint8_t>>();
};

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
