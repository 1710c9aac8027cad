#pragma once

#include "Common/Threading/IDispatcher.h"

namespace tavrin {
namespace threading {

// A dispatcher over an I/O loop whose functions never run at the same time and run in order.
class IStrand : public IDispatcher {};

}  // namespace threading
}  // namespace tavrin
