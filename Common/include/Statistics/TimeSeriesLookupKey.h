#pragma once

#include "Common/System/IPrintable.h"

#include <cstddef>
#include <string>

namespace tavrin {
namespace statistics {

// The name of a time series: a namespace path of fragments joined by "/" and a series name.
// The concatenated name only travels along; it takes no part in ordering, equality or hashing.
class TimeSeriesLookupKey : public system::IPrintable {
public:
    TimeSeriesLookupKey(const std::string& seriesNamespace, const std::string& seriesName);

    // first + "/" + second, or whichever is not empty.
    static std::string AppendFragments(const std::string& first, const std::string& second);

    const std::string& GetSeriesNamespace() const { return seriesNamespace_; }
    const std::string& GetSeriesName() const { return seriesName_; }
    const std::string& GetConcatenatedName() const { return ConcatenatedName; }

    // A copy whose namespace is this one's namespace and the fragment, joined by AppendFragments.
    TimeSeriesLookupKey WithNamespace(const std::string& seriesNamespace) const;

    // "TimeSeriesLookupKey[SeriesNamespace=<namespace>, SeriesName=<name>]".
    void Print(std::ostream* stream) const override;

private:
    std::string seriesNamespace_;
    std::string seriesName_;
    std::string ConcatenatedName;
};

TimeSeriesLookupKey operator/(const TimeSeriesLookupKey& key, const std::string& fragment);

// By namespace, then by name, each byte-wise as unsigned bytes.
bool operator<(const TimeSeriesLookupKey& first, const TimeSeriesLookupKey& second);

struct TimeSeriesLookupKeyHash {
    size_t operator()(const TimeSeriesLookupKey& key) const;
};

struct TimeSeriesLookupKeyEqual {
    bool operator()(const TimeSeriesLookupKey& first, const TimeSeriesLookupKey& second) const {
        return first.GetSeriesNamespace() == second.GetSeriesNamespace() &&
               first.GetSeriesName() == second.GetSeriesName();
    }
};

}  // namespace statistics
}  // namespace tavrin
