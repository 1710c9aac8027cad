#pragma once

#include "Common/Logging/BinaryPrefixes.h"
#include "Common/Logging/MetricPrefixes.h"

#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// Reads and writes physical quantities such as byte sizes with metric or binary prefixes.
class PhysicalQuantityReaderWriter {
public:
    // Every prefix of the enumeration in ascending order followed by the units, joined by ", ".
    template <typename Prefix>
    static std::string GetUnitsList(const char* units);

    // The value (counted in `prefix`, none meaning the bare unit) with the largest prefix that
    // keeps it at least 1, for example 1536 bytes as "1.5KiB".
    template <typename Prefix, typename Value>
    static std::string WriteQuantity(const Value& value, const char* units, const boost::optional<Prefix>& prefix);

    // Reads "<number>[<prefix><units>]" into a value counted in the default prefix; false for a
    // negative number, an unknown prefix, a prefix below the default when noSmallerPrefix is set,
    // or a magnitude above 2^64. The result is rounded, halves away from zero, and clamped.
    template <typename Prefix, typename Value>
    static bool TryReadQuantity(const std::string& input, const char* units,
                                const boost::optional<Prefix>& defaultPrefix, bool noSmallerPrefix, Value* value);
};

template <>
std::string PhysicalQuantityReaderWriter::GetUnitsList<BinaryPrefixes>(const char* units);
template <>
std::string PhysicalQuantityReaderWriter::GetUnitsList<MetricPrefixes>(const char* units);
template <>
std::string PhysicalQuantityReaderWriter::WriteQuantity<BinaryPrefixes, unsigned long>(
    const unsigned long& value, const char* units, const boost::optional<BinaryPrefixes>& prefix);
template <>
bool PhysicalQuantityReaderWriter::TryReadQuantity<MetricPrefixes, unsigned long>(
    const std::string& input, const char* units, const boost::optional<MetricPrefixes>& defaultPrefix,
    bool noSmallerPrefix, unsigned long* value);

}  // namespace logging
}  // namespace tavrin
