// H.264 SEI NAL units come from streams the application receives: extracting their messages must never
// throw or read outside the unit, every payload must pass on unchanged, and the ancillary pipe must carry
// exactly the SEI messages that ITU-T H.264 7.3.2.3 reads from the unit's RBSP, each as one text block
// (id line with the payload type, Base64 length, Base64 of the payload, empty line). A reference reader
// below, written from the standard, says which messages those are.
//
// Input: one NAL unit, header byte first.
#include "Media/AncillaryDataManager.h"
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/AncillaryPipe.h"
#include "Media/IAncillaryMessage.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264SupplementalEnhancementInformationExtractionFilter.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"

#include <boost/log/core.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// Fewer messages than the pipe's queue holds, so none is given away while the writer catches up.
constexpr size_t kQueuedMessages = 900;

struct SeiMessage {
    uint64_t type;
    std::string payload;
};

// The RBSP of the bytes after the header (H.264 7.3.1): each 0x03 of a 0x000003 sequence is dropped.
std::string ReferenceRbsp(const uint8_t* data, size_t size) {
    std::string rbsp;
    for (size_t i = 0; i < size; ++i) {
        if (i + 2 < size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 3) {
            rbsp.append(2, '\0');
            i += 2;
            continue;
        }
        rbsp.push_back(static_cast<char>(data[i]));
    }
    return rbsp;
}

// more_rbsp_data() at a byte-aligned position (H.264 7.2): data remain before the stop bit, the last
// set bit of the RBSP (zero bytes after it are cabac_zero_words).
bool ReferenceMoreRbspData(const std::string& rbsp, size_t position) {
    size_t last = rbsp.size();
    while (last > position && rbsp[last - 1] == '\0') {
        --last;
    }
    if (last == position) {
        return false;
    }
    return last - 1 > position || static_cast<uint8_t>(rbsp[position]) != 0x80;
}

// One ff-coded field (7.3.2.3.1); false when the RBSP ends inside it.
bool ReferenceReadField(const std::string& rbsp, size_t* position, uint64_t* value) {
    *value = 0;
    while (*position < rbsp.size()) {
        const auto byte = static_cast<uint8_t>(rbsp[(*position)++]);
        *value += byte;
        if (byte != 0xFF) {
            return true;
        }
    }
    return false;
}

// sei_rbsp(): messages while more_rbsp_data(); a message cut short by the end of the unit is not one.
std::vector<SeiMessage> ReferenceMessages(const uint8_t* data, size_t size) {
    std::vector<SeiMessage> messages;
    if (size == 0 || (data[0] & 0x80) != 0 || (data[0] & 0x1F) != 6) {
        return messages;
    }
    const std::string rbsp = ReferenceRbsp(data + 1, size - 1);
    size_t position = 0;
    while (ReferenceMoreRbspData(rbsp, position)) {
        uint64_t type = 0;
        uint64_t length = 0;
        if (!ReferenceReadField(rbsp, &position, &type) || !ReferenceReadField(rbsp, &position, &length) ||
            length > rbsp.size() - position) {
            break;
        }
        messages.push_back({type, rbsp.substr(position, static_cast<size_t>(length))});
        position += static_cast<size_t>(length);
    }
    return messages;
}

std::string Base64Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) {
        Fail("Base64 text of " + std::to_string(text.size()) + " characters");
    }
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        int padding = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            size_t value = 0;
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                ++padding;
            } else if ((value = alphabet.find(c)) == std::string::npos || padding != 0) {
                Fail("not Base64: " + text);
            }
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        bytes.push_back(static_cast<char>(group >> 16));
        if (padding < 2) {
            bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
        }
        if (padding < 1) {
            bytes.push_back(static_cast<char>(group & 0xFF));
        }
    }
    return bytes;
}

// Written after each input's payload: the one writer thread keeps the order, so the pipe holds what the
// filter wrote, then this block.
class Sentinel final : public media::IAncillaryMessage {
public:
    static constexpr const char* kBlock = "SENTINEL\n0\n\n\n";
    std::string GetIdLine() const override { return "SENTINEL"; }
    std::string GetFormattedAncillaryPipeMessage(const std::shared_ptr<memory::Base64FormatBuffer>*) const override {
        return kBlock;
    }
    void Print(std::ostream* stream) const override { *stream << "SENTINEL"; }
};

struct Fixture {
    Fixture() {
        boost::log::core::get()->set_logging_enabled(false);
        char directoryTemplate[] = "/tmp/sei-fuzz-XXXXXX";
        if (mkdtemp(directoryTemplate) == nullptr) {
            Fail("no scratch directory");
        }
        directory = directoryTemplate;
        fifo = directory + "/pipe";
        // The reader is open before the filter opens the FIFO for writing, which does not wait for one.
        if (mkfifo(fifo.c_str(), 0600) != 0 || (reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) < 0) {
            Fail("no FIFO at " + fifo);
        }
        const auto logger = std::make_shared<logging::Logger>("SeiFuzzer", boost::none, false);
        const auto disposables = std::make_shared<const disposable::DisposableFactory>();
        const auto events = std::make_shared<const event::EventHandlerFactory>(disposables);
        const auto threads = std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
        const auto decoder = std::make_shared<media::video::H264EmulationPreventionByteSkippingBitDecoder>();
        const auto parser = std::make_shared<media::video::H264BitStreamParser>(
            logger, std::make_shared<memory::BitReader>(logger, decoder),
            std::make_shared<media::video::GolombCodeReader>(logger, decoder));
        const auto managers = std::make_shared<media::AncillaryDataManagerFactory>(
            std::make_shared<environment::TimeProvider>(), std::make_shared<memory::BufferFactory>(),
            std::make_shared<threading::ProducerConsumerThreadFactory>(threads, events),
            std::make_shared<network::AncillaryDataOptions>(fifo, uint64_t{65536}, boost::none, boost::none,
                                                            boost::none),
            logger);
        filter = std::make_shared<media::video::H264SupplementalEnhancementInformationExtractionFilter>(
            parser, managers, logger);
        pipe = (*managers->TryCreateDataManager())->GetAncillaryPipe();
    }

    ~Fixture() {
        filter.reset();
        pipe.reset();
        close(reader);
        unlink(fifo.c_str());
        rmdir(directory.c_str());
    }

    // What the filter wrote since the last call: the pipe's text up to the sentinel written now.
    std::string TakeWrittenText() {
        if (!pipe->Write(std::make_shared<Sentinel>())) {
            Fail("the pipe refused a message");
        }
        const std::string sentinel = Sentinel::kBlock;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        size_t end = 0;
        while ((end = text.find(sentinel)) == std::string::npos || (end != 0 && text[end - 1] != '\n')) {
            if (std::chrono::steady_clock::now() > deadline) {
                Fail("no sentinel from the pipe after: " + text);
            }
            pollfd descriptor{reader, POLLIN, 0};
            poll(&descriptor, 1, 100);
            char chunk[4096];
            for (ssize_t got; (got = read(reader, chunk, sizeof(chunk))) > 0;) {
                text.append(chunk, static_cast<size_t>(got));
            }
        }
        std::string written = text.substr(0, end);
        text.erase(0, end + sentinel.size());
        return written;
    }

    std::string directory;
    std::string fifo;
    int reader = -1;
    std::string text;
    std::shared_ptr<media::video::H264SupplementalEnhancementInformationExtractionFilter> filter;
    std::shared_ptr<media::AncillaryPipe> pipe;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    auto buffer = memory::BufferFactory().CreateBuffer(size, size);
    if (size > 0) {
        buffer->CopyDataToBuffer(0, data, size);
    }
    const auto payload = pipeline::PayloadBuilder()
                             .WithMediaType(pipeline::MediaType::kVideo)
                             .WithMediaProtocol(pipeline::MediaProtocol::kH264)
                             .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
                             .BuildPayload();
    size_t passed = 0;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow out) {
        ++passed;
        if (out != payload) {
            Fail("the filter passed on another payload");
        }
    });
    try {
        fixture.filter->ApplyFilter(payload, sink);
    } catch (...) {
        Fail("the filter threw");
    }
    if (passed != (size == 0 ? 0u : 1u)) {
        Fail("the filter passed the payload on " + std::to_string(passed) + " times");
    }

    const std::vector<SeiMessage> expected = ReferenceMessages(data, size);
    const std::string text = fixture.TakeWrittenText();
    if (expected.size() > kQueuedMessages) {
        return 0;  // the pipe's queue gave the earliest ones away
    }
    size_t at = 0;
    const auto line = [&text, &at]() {
        const size_t end = text.find('\n', at);
        std::string taken = text.substr(at, end - at);
        at = end + 1;
        return taken;
    };
    for (const SeiMessage& message : expected) {
        const std::string idLine = line();
        const std::string length = line();
        const std::string base64 = line();
        const std::string empty = line();
        if (idLine != "H264_SEI " + std::to_string(message.type) || length != std::to_string(base64.size()) ||
            !empty.empty() || Base64Decode(base64) != message.payload) {
            Fail("record [" + idLine + "|" + length + "|" + base64 + "] for an SEI message of type " +
                 std::to_string(message.type) + " and " + std::to_string(message.payload.size()) + " bytes");
        }
    }
    if (at != text.size()) {
        Fail("the pipe carries more than the " + std::to_string(expected.size()) + " SEI messages: " + text.substr(at));
    }
    return 0;
}
