// The DTLS message reader on any datagram, whole or cut into fragments: it must never read past the
// input, throw or crash, and every message it builds must print.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Dtls/DtlsMessageReader.h"

#include <cstdint>
#include <cstring>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto reader = tavrin::protocol::dtls::DtlsMessageReader::Create();
    static const tavrin::memory::BufferFactory factory;
    if (size == 0) {
        return 0;
    }
    // The first byte says where the datagram is cut into fragments (at most three cuts).
    const uint8_t cuts = data[0];
    ++data;
    --size;
    tavrin::memory::Buffer2 datagram;
    size_t start = 0;
    size_t slot = 0;
    for (int cut = 0; cut < 4; ++cut) {
        size_t end = size;
        if (cut < 3 && ((cuts >> (cut * 2)) & 3) != 0 && size != 0) {
            end = std::min(size, start + 1 + (static_cast<size_t>(cuts >> (cut * 2)) & 3) * (size / 8 + 1));
        }
        if (end <= start) {
            continue;
        }
        tavrin::memory::Buffer2 piece = factory.CreateBuffer2(end - start, end - start);
        std::memcpy(piece.GetFragment(0).GetBytes(), data + start, end - start);
        tavrin::memory::BufferFragment fragment = piece.GetFragment(0);
        datagram.InsertFragment(slot++, std::move(fragment));
        start = end;
        if (start == size) {
            break;
        }
    }
    tavrin::memory::Buffer2View<const uint8_t*> remainder;
    std::ostringstream printed;
    for (const auto& entry : reader->ParseMessages(tavrin::memory::Buffer2View<const uint8_t*>(datagram), &remainder)) {
        if (entry.message && *entry.message) {
            (*entry.message)->Print(&printed);
        }
    }
    return 0;
}
