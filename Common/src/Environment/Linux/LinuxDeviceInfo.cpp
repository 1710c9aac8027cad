#include "Environment/Linux/LinuxDeviceInfo.h"

#include <cstdlib>
#include <fstream>

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <sys/utsname.h>
#include <unistd.h>

namespace tavrin {
namespace environment {
namespace linux {

namespace {

constexpr const char* kNull = "null";
constexpr const char* kUnknownManufacturer = "Unknown";
constexpr const char* kDeviceIdFile = "device-id";
constexpr size_t kUuidTextLength = 36;

std::string ReadFirstLine(const boost::filesystem::path& file) {
    std::ifstream stream(file.string());
    std::string line;
    std::getline(stream, line);
    boost::algorithm::trim(line);
    return line;
}

bool IsUuid(const std::string& text) {
    if (text.size() != kUuidTextLength) {
        return false;
    }
    try {
        boost::uuids::string_generator()(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Written beside and renamed into place, so a concurrent reader never sees half an id.
bool TryStoreId(const boost::filesystem::path& directory, const std::string& id) {
    boost::system::error_code error;
    boost::filesystem::create_directories(directory, error);
    if (error) {
        return false;
    }
    const auto temporary = directory / (std::string(kDeviceIdFile) + "." + std::to_string(getpid()));
    {
        std::ofstream stream(temporary.string(), std::ios::trunc);
        stream << id << "\n";
        if (!stream.good()) {
            return false;
        }
    }
    // Another process may have won the race: its id is kept.
    if (boost::filesystem::exists(directory / kDeviceIdFile, error)) {
        boost::filesystem::remove(temporary, error);
        return true;
    }
    boost::filesystem::rename(temporary, directory / kDeviceIdFile, error);
    return !error;
}

utsname Uname() {
    utsname name{};
    if (uname(&name) != 0) {
        name = utsname{};
    }
    return name;
}

}  // namespace

LinuxDeviceInfo::Sources LinuxDeviceInfo::DefaultSources() {
    Sources sources;
    sources.osReleaseFile = boost::filesystem::exists("/etc/os-release") ? "/etc/os-release" : "/usr/lib/os-release";
    sources.vendorFile = "/sys/class/dmi/id/sys_vendor";
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        sources.deviceIdDirectory = boost::filesystem::path(state) / "tavrin";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        sources.deviceIdDirectory = boost::filesystem::path(home) / ".local" / "state" / "tavrin";
    }
    return sources;
}

LinuxDeviceInfo::LinuxDeviceInfo(Sources sources) : sources_(std::move(sources)) {}

std::string LinuxDeviceInfo::GetManufacturer() const {
    const std::string vendor = ReadFirstLine(sources_.vendorFile);
    return vendor.empty() ? kUnknownManufacturer : vendor;
}

std::string LinuxDeviceInfo::GetModel() const {
    return Uname().machine;
}

std::string LinuxDeviceInfo::GetOperatingSystem() const {
    const std::string name = ReadOsRelease("NAME");
    return name.empty() ? std::string(Uname().sysname) : name;
}

std::string LinuxDeviceInfo::GetOperatingSystemVersion() const {
    const std::string version = ReadOsRelease("VERSION_ID");
    return version.empty() ? std::string(Uname().release) : version;
}

std::string LinuxDeviceInfo::GetId() const {
    if (sources_.deviceIdDirectory.empty()) {
        return kNull;
    }
    const auto file = sources_.deviceIdDirectory / kDeviceIdFile;
    std::string id = ReadFirstLine(file);
    if (IsUuid(id)) {
        return id;
    }
    if (!TryStoreId(sources_.deviceIdDirectory, boost::uuids::to_string(boost::uuids::random_generator()()))) {
        return kNull;
    }
    id = ReadFirstLine(file);
    return IsUuid(id) ? id : kNull;
}

std::string LinuxDeviceInfo::ReadOsRelease(const std::string& key) const {
    std::ifstream stream(sources_.osReleaseFile.string());
    const std::string prefix = key + "=";
    for (std::string line; std::getline(stream, line);) {
        if (line.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string value = line.substr(prefix.size());
        boost::algorithm::trim(value);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

}  // namespace linux
}  // namespace environment
}  // namespace tavrin
