// Received RTCP bytes as plain compound RTCP (with and without an index word) and as SRTCP, in one
// fragment and in two. Every plain compound read must be written back to exactly its bytes, and be read
// alike in one fragment and in two: the same verdict and the same packets.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tavrin::protocol::rtcp::parsing;
using tavrin::memory::Buffer2;
using View = tavrin::memory::Buffer2View<const uint8_t*>;

// Lives as a function-local static in the entry point, so the factory is built once and shared by
// the inputs that follow. Boost.Log's core is a single process-wide object, so switching it off
// here silences logging for the whole run, not just for this reader.
struct Codec {
    Codec() { boost::log::core::get()->set_logging_enabled(false); }

    RtcpMessageReaderFactory factory{std::make_shared<tavrin::memory::BufferFactory>()};
};

// Puts bytes [0, cut) and [cut, size) into separate heap blocks and joins them as fragments of one
// buffer. Needs cut <= size, since end - begin is unsigned. With size 12 and cut 6 there are two
// fragments of 6 bytes; with cut 0 the first range is empty and skipped, leaving one fragment;
// with size 0 the buffer stays empty.
Buffer2 Copy(const uint8_t* data, size_t size, size_t cut) {
    Buffer2 buffer;
    size_t count = 0;
    for (const auto& [begin, end] : {std::make_pair(size_t{0}, cut), std::make_pair(cut, size)}) {
        if (end == begin) {
            continue;
        }
        // The block has exactly the length of its range, so under a memory checker a read one byte
        // past a fragment is reported, even where the input itself goes on. The array deleter is
        // needed because a shared_ptr<uint8_t> would otherwise release new[] memory with plain
        // delete.
        std::shared_ptr<uint8_t> block(new uint8_t[end - begin], std::default_delete<uint8_t[]>());
        std::memcpy(block.get(), data + begin, end - begin);
        Buffer2::TryAddToCompositeWithMove(&buffer, &count,
                                           Buffer2(tavrin::memory::BufferFragment(block, end - begin, end - begin, 0)));
    }
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Codec codec;
    // What one fragment read, by footer: empty when refused.
    std::string wholePrinted[2];
    // The uncut pass has to come first: it fills wholePrinted, which the second pass compares
    // against. For size 0 or 1, size / 2 is 0 as well, so both passes read the same layout.
    for (const size_t cut : {size_t{0}, size / 2}) {
        const Buffer2 buffer = Copy(data, size, cut);
        for (const uint32_t footer : {0u, 4u}) {
            // Maps footer 0 to slot 0 and footer 4 to slot 1, so a verdict with an index word is
            // never compared with one without.
            std::string& whole = wholePrinted[footer / 4];
            std::shared_ptr<RtcpDecryptedCompoundMessage> message;
            if (!codec.factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(View(buffer), footer, &message)) {
                // Refused in two fragments although accepted in one. The opposite case, accepted
                // only when split, is caught further down, because the printed text then differs
                // from an empty string.
                if (cut != 0 && !whole.empty()) {
                    std::abort();
                }
                continue;
            }
            std::ostringstream printed;
            message->Print(&printed);
            if (cut == 0) {
                whole = printed.str();
            } else if (printed.str() != whole) {
                std::abort();
            }
            Buffer2 written;
            // The footer bytes are not part of the message, so a 32-byte input read with footer 4
            // must be written as 28 bytes. Should the reader accept fewer than 4 bytes with footer
            // 4, size - footer wraps to a huge number and the comparison aborts.
            if (!codec.factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written) ||
                written.GetTotalSize() != size - footer) {
                std::abort();
            }
            std::vector<uint8_t> bytes(written.GetTotalSize());
            tavrin::memory::Buffer2ViewAccessor::ReadBytes(View(written), bytes.data(), 0, bytes.size());
            // An empty vector may return a null data(), which must not be passed to memcmp even
            // with length 0.
            if (!bytes.empty() && std::memcmp(bytes.data(), data, bytes.size()) != 0) {
                std::abort();
            }
        }
        std::shared_ptr<IRtcpMessage> encrypted;
        // Refusal is a valid outcome here. Only after a successful read is the message
        // dereferenced, and its length must then cover the whole input.
        if (codec.factory.GetEncryptedMessageReader()->TryBuildMessage(
                View(buffer), *tavrin::protocol::crypto::kSrtpAes128CmSha1_80, 0, &encrypted) &&
            encrypted->GetTotalLength() != size) {
            std::abort();
        }
    }
    return 0;
}
