#include "Common/Statistics/TimeSeriesLookupKey.h"

#include <boost/functional/hash.hpp>

namespace tavrin {
namespace statistics {

TimeSeriesLookupKey::TimeSeriesLookupKey(const std::string& seriesNamespace, const std::string& seriesName)
    : seriesNamespace_(seriesNamespace), seriesName_(seriesName), ConcatenatedName(seriesNamespace + seriesName) {}

std::string TimeSeriesLookupKey::AppendFragments(const std::string& first, const std::string& second) {
    if (first.empty()) {
        return second;
    }
    if (second.empty()) {
        return first;
    }
    return first + "/" + second;
}

TimeSeriesLookupKey TimeSeriesLookupKey::WithNamespace(const std::string& seriesNamespace) const {
    TimeSeriesLookupKey key(*this);
    key.seriesNamespace_ = seriesNamespace;
    return key;
}

void TimeSeriesLookupKey::Print(std::ostream* stream) const {
    *stream << "TimeSeriesLookupKey[SeriesNamespace=" << seriesNamespace_ << ", SeriesName=" << seriesName_ << "]";
}

TimeSeriesLookupKey operator/(const TimeSeriesLookupKey& key, const std::string& fragment) {
    return key.WithNamespace(TimeSeriesLookupKey::AppendFragments(key.GetSeriesNamespace(), fragment));
}

bool operator<(const TimeSeriesLookupKey& first, const TimeSeriesLookupKey& second) {
    // std::string compares through char_traits<char>, which orders as unsigned bytes.
    const int byNamespace = first.GetSeriesNamespace().compare(second.GetSeriesNamespace());
    if (byNamespace != 0) {
        return byNamespace < 0;
    }
    return first.GetSeriesName().compare(second.GetSeriesName()) < 0;
}

size_t TimeSeriesLookupKeyHash::operator()(const TimeSeriesLookupKey& key) const {
    size_t seed = 17;
    boost::hash_combine(seed, boost::hash_range(key.GetSeriesNamespace().begin(), key.GetSeriesNamespace().end()));
    boost::hash_combine(seed, boost::hash_range(key.GetSeriesName().begin(), key.GetSeriesName().end()));
    return seed;
}

}  // namespace statistics
}  // namespace tavrin
