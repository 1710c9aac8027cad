#include "Exceptions/Posix/StackTraceLineFormatter.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tavrin {
namespace exceptions {
namespace {

constexpr size_t kMaximumFramesUsed = 256;
constexpr size_t kDemangleBufferSize = 1024;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

}  // namespace

std::string StackTraceLineFormatter::FormatLine(const std::string& symbolLine) {
    const size_t open = symbolLine.find('(');
    const size_t close = symbolLine.find(')', open == std::string::npos ? 0 : open);
    const size_t plus = open == std::string::npos ? std::string::npos : symbolLine.rfind('+', close);
    if (open == std::string::npos || close == std::string::npos || plus == std::string::npos || plus < open ||
        plus == open + 1) {
        return symbolLine;
    }
    const std::string image = symbolLine.substr(0, open);
    const std::string name = symbolLine.substr(open + 1, plus - open - 1);
    const std::string offset = symbolLine.substr(plus, close - plus);
    std::string address = symbolLine.substr(close + 1);
    address.erase(0, address.find_first_not_of(' '));

    std::string line = image;
    if (!address.empty()) {
        line += " " + address;
    }
    line += " : ";
    // The demangler may grow the buffer, so it is malloc'ed and released through what it returns.
    std::unique_ptr<char, FreeDeleter> buffer(static_cast<char*>(std::malloc(kDemangleBufferSize)));
    size_t length = kDemangleBufferSize;
    int status = 0;
    char* demangled = abi::__cxa_demangle(name.c_str(), buffer.get(), &length, &status);
    if (status == 0 && demangled != nullptr) {
        buffer.release();
        buffer.reset(demangled);
        line += demangled;
    } else {
        line += name + "()";
    }
    return line + offset;
}

std::string StackTraceLineFormatter::FormatFrames(void* const* frames, size_t count, size_t skip) {
    const size_t used = std::min(count, kMaximumFramesUsed);
    if (used <= skip) {
        return std::string();
    }
    std::unique_ptr<char*, FreeDeleter> symbols(backtrace_symbols(frames, static_cast<int>(used)));
    std::string trace;
    for (size_t i = skip; i < used; ++i) {
        trace += symbols ? FormatLine(symbols.get()[i]) : std::string("[unknown frame]");
        trace += '\n';
    }
    return trace;
}

}  // namespace exceptions
}  // namespace tavrin
