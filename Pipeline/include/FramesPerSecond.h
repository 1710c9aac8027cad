#pragma once

#include <cstdint>
#include <string>

#include <boost/units/quantity.hpp>
#include <boost/units/systems/si/frequency.hpp>

namespace tavrin {
namespace pipeline {

// Whole frames per second.
using FramesPerSecond = boost::units::quantity<boost::units::si::frequency, uint64_t>;

// The text converters of frame-rate options. The whole text must be a number as Boost's lexical
// conversion reads a double (nan and infinity spellings included); it is truncated toward zero and
// saturated to the unsigned range, so "29.97" reads 29, "-5" and "nan" read 0. On failure nothing is
// stored and the error message is set.
bool TryReadFramesPerSecond(const std::string& text, FramesPerSecond* framesPerSecond, std::string* errorMessage);
// Writes the rate as an unsigned decimal number; never fails.
bool TryWriteFramesPerSecond(const FramesPerSecond& framesPerSecond, std::string* text, std::string* errorMessage);

}  // namespace pipeline
}  // namespace tavrin
