#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavrin {
namespace logging {

// Byte sizes for options: "1.5GB", "512KiB", "Unset"; and megabyte counts such as "512" or "1GB".
class BytesUtilities {
public:
    static constexpr const char* kBaseFilesystemUnit = "B";

    using ErrorHelpFunction = std::function<std::string(const std::string& input, const std::string& unitsList,
                                                        const std::string& defaultUnits, bool acceptsUnset)>;

    // Reads a byte size with a binary or metric prefix; "Unset" stores unsetValue when accepted.
    struct TryReadBytesImplementation {
        bool acceptsUnset;
        unsigned long unsetValue;
        ErrorHelpFunction errorHelp;

        bool operator()(const std::string& input, unsigned long* value, std::string* error) const;
    };

    // Writes a byte size with the largest binary prefix that fits, or "Unset" for unsetValue.
    struct TryWriteBytesImplementation {
        bool acceptsUnset;
        unsigned long unsetValue;

        bool operator()(const unsigned long& value, std::string* text, std::string* error) const;
    };

    static std::string GetErrorHelpString(const std::string& input, const std::string& unitsList,
                                          const std::string& defaultUnits, bool acceptsUnset);

    // "B, nB, uB, mB, B, kB, MB, GB, TB, B, KiB, MiB, GiB, TiB".
    static std::string GetSupportedMetricAndBinarySuffixes();

    static bool TryReadMegaBytes(const std::string& input, unsigned long* megaBytes, std::string* error);
    static bool TryWriteMegaBytes(const unsigned long& megaBytes, std::string* text, std::string* error);
};

}  // namespace logging
}  // namespace tavrin
