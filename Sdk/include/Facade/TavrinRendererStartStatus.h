#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The outcome of starting a renderer, numbered like HTTP statuses (Conflict is 410). Numbered like the core's; crosses
// only through TavrinRendererStartStatusConverter.
enum class TavrinRendererStartStatus : int64_t {
    Ok = 200,
    BadRequest = 400,
    Conflict = 410,
    Failed = 500,
    Timeout = 504,
};

}  // namespace facade
}  // namespace tavrin
