// PSI sections come from the transport packets that sockets and files deliver: reading one must never
// throw or read outside it, a section read is within the buffer, and writing it again (without the
// descriptors the reader skips) takes no more room than it came in.
//
// Input: the bytes after a packet's header and adaptation field, pointer field first.
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformationReader.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformationWriter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace psi = tavrin::media::mpegts::parsing::psi;
    const tavrin::memory::BufferFactory factory;
    auto buffer = factory.CreateBuffer(size, size);
    if (size > 0) {
        buffer->CopyDataToBuffer(0, data, size);
    }
    boost::optional<psi::ProgramSpecificInformation> section;
    size_t read = 0;
    try {
        section = psi::ProgramSpecificInformationReader::TryParse(
            std::shared_ptr<const tavrin::memory::IBuffer>(buffer), &read);
    } catch (...) {
        std::fprintf(stderr, "reading threw\n");
        std::abort();
    }
    if (!section) {
        return 0;
    }
    if (read > size) {
        std::fprintf(stderr, "a section of %zu bytes in %zu\n", read, size);
        std::abort();
    }
    // Written into a buffer of the bytes read: a section that was read fits where it came from.
    auto written = factory.CreateBuffer(read, read);
    size_t count = 0;
    try {
        count = psi::ProgramSpecificInformationWriter::AddToBuffer(*section, written, 0);
    } catch (...) {
        std::fprintf(stderr, "writing a section that was read threw\n");
        std::abort();
    }
    if (count > read) {
        std::fprintf(stderr, "a section of %zu bytes written as %zu\n", read, count);
        std::abort();
    }
    return 0;
}
