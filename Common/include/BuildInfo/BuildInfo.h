#pragma once

#include "Common/System/IPrintable.h"

#include <memory>
#include <string>

namespace tavrin {
namespace buildinfo {

// The version texts of the running build; one process-wide instance.
class BuildInfo : public system::IPrintable {
public:
    BuildInfo(std::string version, std::string versionShort, std::string gitCommitHash, std::string buildSystemInfo);
    BuildInfo(const BuildInfo&) = default;

    // Created on the first call; concurrent first calls receive the same instance.
    static std::shared_ptr<BuildInfo> GetBuildInfo();

    // Five lines; no line feed after the last.
    void Print(std::ostream* stream) const override;

    const std::string& GetVersion() const { return version_; }
    const std::string& GetVersionShort() const { return versionShort_; }
    const std::string& GetGitCommitHash() const { return gitCommitHash_; }
    const std::string& GetBuildSystemInfo() const { return buildSystemInfo_; }
    const std::string& GetCompilerInfo() const { return compilerInfo_; }

private:
    std::string version_;
    std::string versionShort_;
    std::string gitCommitHash_;
    std::string buildSystemInfo_;
    std::string compilerInfo_;
};

}  // namespace buildinfo
}  // namespace tavrin
