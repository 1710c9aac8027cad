#include "Common/BuildInfo/BuildInfo.h"

#include <cstdio>
#include <cstring>

#include <boost/predef/architecture.h>

// The build writes the commit hash and short version into BuildVersion.h; the full version may be
// supplied with -DTAVRIN_BUILD_VERSION=..., otherwise it is the compiler's own build date and time.
#include "BuildVersion.h"

namespace tavrin {
namespace buildinfo {

namespace {

constexpr size_t kCompilerInfoBufferSize = 101;
constexpr const char* kHostOperatingSystem = "Linux";
constexpr const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";

#if defined(__clang__)
constexpr const char* kCompilerName = "Clang";
#elif defined(__GNUC__)
constexpr const char* kCompilerName = "GCC";
#else
constexpr const char* kCompilerName = "C++";
#endif

#if BOOST_ARCH_X86_64
constexpr const char* kNativeTarget = "x86_64-linux-gnu";
#elif BOOST_ARCH_ARM
constexpr const char* kNativeTarget = "aarch64-linux-gnu";
#else
constexpr const char* kNativeTarget = "linux";
#endif

// __DATE__ is "Mmm dd yyyy", __TIME__ "hh:mm:ss".
std::string BuildDateTime() {
    const char* date = __DATE__;
    const char* month = std::strstr(kMonths, std::string(date, 3).c_str());
    const int monthNumber = month != nullptr ? static_cast<int>((month - kMonths) / 3) + 1 : 1;
    const int day = (date[4] == ' ' ? 0 : date[4] - '0') * 10 + (date[5] - '0');
    char text[32];
    std::snprintf(text, sizeof(text), "%.4s-%02d-%02dT%sZ", date + 7, monthNumber, day, __TIME__);
    return text;
}

std::string DefaultVersion() {
#ifdef TAVRIN_BUILD_VERSION
    return TAVRIN_BUILD_VERSION;
#else
    return BuildDateTime();
#endif
}

std::string DefaultVersionShort() {
    return TAVRIN_BUILD_VERSION_SHORT;
}

std::string DefaultBuildSystemInfo() {
    return std::string("Host: ") + kHostOperatingSystem + " " + kCompilerName + " " + __VERSION__ + "\n" +
           "Target: " + kNativeTarget + "\n" + "Linux SDK: C++" + std::to_string(__cplusplus / 100 % 100) + " " +
           kNativeTarget + "\n";
}

}  // namespace

BuildInfo::BuildInfo(std::string version, std::string versionShort, std::string gitCommitHash,
                     std::string buildSystemInfo)
    : version_(std::move(version)),
      versionShort_(std::move(versionShort)),
      gitCommitHash_(std::move(gitCommitHash)),
      buildSystemInfo_(std::move(buildSystemInfo)) {
    char compilerInfo[kCompilerInfoBufferSize];
    std::snprintf(compilerInfo, sizeof(compilerInfo), "%s/%s, Local Build Time: %s %s", kHostOperatingSystem,
                  __VERSION__, __DATE__, __TIME__);
    compilerInfo_ = compilerInfo;
}

std::shared_ptr<BuildInfo> BuildInfo::GetBuildInfo() {
    static const std::shared_ptr<BuildInfo> instance = std::make_shared<BuildInfo>(
        DefaultVersion(), DefaultVersionShort(), TAVRIN_GIT_COMMIT_HASH, DefaultBuildSystemInfo());
    return instance;
}

void BuildInfo::Print(std::ostream* stream) const {
    *stream << "Version=[" << version_ << "]" << std::endl;
    *stream << "VersionShort=[" << versionShort_ << "]" << std::endl;
    *stream << "CompilerInfo=[" << compilerInfo_ << "]" << std::endl;
    *stream << "GitCommitHash=[" << gitCommitHash_ << "]" << std::endl;
    *stream << "BuildSystemInfo=[" << buildSystemInfo_ << "]";
}

}  // namespace buildinfo
}  // namespace tavrin
