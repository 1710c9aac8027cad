#pragma once

#include "Sdk/Kovra/Kovra.h"

namespace tavrin {
namespace kovra {

// A session with the backend's administrative requests. Its decorators are transparent decorators of
// KovraAdmin.
class KovraAdmin : public Kovra {};

}  // namespace kovra
}  // namespace tavrin
