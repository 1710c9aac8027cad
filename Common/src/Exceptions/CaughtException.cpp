/*
 * Turns the exception being handled into text by rethrowing it and catching it by type; when no
 * exception is being handled, a fixed text is returned instead.
 */
#include "Common/Exceptions/CaughtException.h"

#include <exception>

namespace tavrin {
namespace exceptions {

std::string CaughtException::Describe() {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return "no exception";
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& exception) {
        return std::string("[") + exception.what() + "]";
    } catch (...) {
        return "an exception of unknown type";
    }
}

}  // namespace exceptions
}  // namespace tavrin
