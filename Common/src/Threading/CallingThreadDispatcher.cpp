/*
 * Calls the work directly, with no queue or lock, so it has finished by the time Dispatch or Post
 * returns.
 */
#include "Threading/CallingThreadDispatcher.h"

namespace tavrin {
namespace threading {

void CallingThreadDispatcher::Dispatch(std::function<void()>&& work, const char* /*description*/) {
    work();
}

void CallingThreadDispatcher::Post(std::function<void()>&& work, const char* /*description*/) {
    work();
}

void CallingThreadDispatcher::Print(std::ostream* stream) const {
    *stream << "CallingThreadDispatcher[]";
}

}  // namespace threading
}  // namespace tavrin
