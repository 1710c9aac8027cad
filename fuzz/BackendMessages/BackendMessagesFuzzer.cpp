// Received backend frames as the client reads them: the bytes as an envelope, then its payload as the
// message its type names. The same bytes, after a first byte that picks the type, also go straight to
// every message type. Whatever parses is written again, and written bytes must read back to themselves.
#include "BackendMessages/BackendMessageCatalogue.h"

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using google::protobuf::MessageLite;
using tavrin::sdk::backendmessages::BackendMessageCatalogue;

// Refused input is reported by the runtime on every run; the reports are not what is fuzzed.
const bool kQuiet = [] {
    google::protobuf::SetLogHandler(nullptr);
    return true;
}();

// A message read partially (required fields may be missing) is written, and that writing must be stable.
void CheckRewriting(const MessageLite& message) {
    const std::string written = message.SerializePartialAsString();
    const std::unique_ptr<MessageLite> again(message.New());
    if (!again->ParsePartialFromString(written)) {
        __builtin_trap();
    }
    if (again->SerializePartialAsString() != written || again->IsInitialized() != message.IsInitialized()) {
        __builtin_trap();
    }
    if (message.IsInitialized()) {
        std::string complete;
        if (!message.SerializeToString(&complete) || complete != written) {
            __builtin_trap();
        }
    }
}

void ReadAsTheClientDoes(const std::string& frame) {
    mq::Response response;
    if (!response.ParseFromString(frame)) {
        return;
    }
    CheckRewriting(response);
    const auto payload = BackendMessageCatalogue::Create(response.type());
    if (payload && payload->ParseFromString(response.payload())) {
        CheckRewriting(*payload);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAsTheClientDoes(bytes);
    if (size > 0) {
        const auto& entries = BackendMessageCatalogue::Entries();
        const auto message = entries[data[0] % entries.size()].create();
        const std::string rest = bytes.substr(1);
        if (message->ParsePartialFromString(rest)) {
            CheckRewriting(*message);
        }
        message->Clear();
        if (message->ParseFromString(rest) && !message->IsInitialized()) {
            __builtin_trap();
        }
    }
    return 0;
}
