#include "Common/Threading/SafeStartStop.h"

namespace tavrin {
namespace threading {

SafeStartStop::~SafeStartStop() = default;

}  // namespace threading
}  // namespace tavrin
