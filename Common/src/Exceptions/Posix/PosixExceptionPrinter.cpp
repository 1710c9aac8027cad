/*
 * Renders exceptions and signals as text. An exception becomes its readable runtime type followed
 * by its description, for example "std::runtime_error : disk full". Signal text is composed by
 * SignalTextWriter in a fixed buffer on the stack and then copied into a string.
 */
#include "Common/Exceptions/Posix/PosixExceptionPrinter.h"

#include "Exceptions/Posix/SignalTextWriter.h"

#include <boost/type_index.hpp>

namespace tavrin {
namespace exceptions {
namespace {

constexpr size_t kSignalTextCapacity = 1024;

}  // namespace

std::string PosixExceptionPrinter::GetExceptionAsString(const std::exception& exception) {
    std::string text = boost::typeindex::type_id_runtime(exception).pretty_name() + " : ";
    const char* description = nullptr;
    try {
        // If this throws or returns null, description is null afterwards and the fixed text is
        // used, so the type name is still reported.
        description = exception.what();
    } catch (...) {
    }
    text += description != nullptr ? description : "Failed to get exception description";
    return text;
}

std::string PosixExceptionPrinter::GetSignalAsString(const char* handlerName, int signalNumber, siginfo_t* info,
                                                     void* context) {
    char buffer[kSignalTextCapacity];
    SignalTextWriter writer(buffer, sizeof(buffer));
    writer.AppendSignalDescription(handlerName, signalNumber, info);
    return std::string(writer.Text(), writer.Length());
}

std::string PosixExceptionPrinter::GetAnyCodeAsString(siginfo_t* info) {
    char buffer[kSignalTextCapacity];
    SignalTextWriter writer(buffer, sizeof(buffer));
    writer.AppendAnyCode(info);
    return std::string(writer.Text(), writer.Length());
}

}  // namespace exceptions
}  // namespace tavrin
