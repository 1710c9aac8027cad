#pragma once

#include "Protocol/Sdp/Interval.h"

#include <boost/optional.hpp>

#include <chrono>
#include <string>
#include <variant>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The value texts of x-bitrate-strategy settings, read into the kind a parameter table holds. A
// description comes from a peer, so a value must be usable as it stands: no NaN or infinity, no
// negative count (which would wrap), no unit or trailing text, nothing past the type's range.
class BitRateStrategyParameterText {
public:
    static bool TryConvert(const std::string& text, double* value);
    static bool TryConvert(const std::string& text, unsigned long* value);
    // Milliseconds, as a plain number.
    static bool TryConvert(const std::string& text, std::chrono::milliseconds* value);
    // "value", "value multiplier" or "value multiplier maximum".
    static bool TryConvert(const std::string& text, sdp::Interval* value);

    // The text converted to the alternative that `like` holds.
    template <typename Variant>
    static boost::optional<Variant> ConvertLike(const Variant& like, const std::string& text) {
        return std::visit(
            [&text](const auto& held) -> boost::optional<Variant> {
                auto converted = held;
                if (!TryConvert(text, &converted)) {
                    return boost::none;
                }
                return Variant(std::in_place_type<std::decay_t<decltype(held)>>, std::move(converted));
            },
            like);
    }
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
