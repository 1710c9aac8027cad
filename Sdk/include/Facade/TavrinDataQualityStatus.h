#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// What a stream's data quality allows. Numbered like the core's; crosses only through TavrinDataQualityStatusConverter.
enum class TavrinDataQualityStatus : int64_t {
    NoData = 0,
    AudioOnly = 1,
    All = 2,
};

}  // namespace facade
}  // namespace tavrin
