#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// The outcome of starting a renderer, numbered like HTTP statuses.
enum class RendererStartStatus : int32_t {
    Ok = 200,
    BadRequest = 400,
    Conflict = 410,
    Failed = 500,
    Timeout = 504,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const RendererStartStatus& status) {
    switch (status) {
        case RendererStartStatus::Ok:
            return stream << "Ok";
        case RendererStartStatus::BadRequest:
            return stream << "BadRequest";
        case RendererStartStatus::Conflict:
            return stream << "Conflict";
        case RendererStartStatus::Failed:
            return stream << "Failed";
        case RendererStartStatus::Timeout:
            return stream << "Timeout";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
