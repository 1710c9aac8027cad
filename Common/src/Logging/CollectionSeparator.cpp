/*
 * Prints one text on the first call and another on later ones, so a loop can write separators
 * without tracking its first pass.
 */
#include "Common/Logging/CollectionSeparator.h"

#include <ostream>

namespace tavrin {
namespace logging {

CollectionSeparator::CollectionSeparator(const char* first, const char* separator)
    : first_(first), separator_(separator), next_(first) {}

void CollectionSeparator::Print(std::ostream* stream) const {
    *stream << next_;
    next_ = separator_;
}

}  // namespace logging
}  // namespace tavrin
