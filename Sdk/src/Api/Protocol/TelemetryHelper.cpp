/*
 * Derives the telemetry address from the backend address by rewriting scheme, host and path and
 * leaving the other URI parts alone. The host is split into labels, its first label is replaced,
 * kept or preceded by a new one, and the labels are joined again.
 */
#include "Api/Protocol/TelemetryHelper.h"

#include "Common/System/Checks.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <boost/algorithm/string/predicate.hpp>

#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

namespace {

// Gives at least one label even without a dot, so front() is valid for the caller.
std::vector<std::string> SplitLabels(const std::string& host) {
    std::vector<std::string> labels;
    size_t start = 0;
    while (true) {
        const size_t dot = host.find('.', start);
        labels.push_back(host.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            return labels;
        }
        start = dot + 1;
    }
}

// A dash must set the marker off inside a longer label: "eu-stg-1" matches, "mystg1" does not.
bool IsStagingLabel(const std::string& label) {
    return boost::algorithm::istarts_with(label, "stg-") || boost::algorithm::iends_with(label, "-stg") ||
           boost::algorithm::icontains(label, "-stg-") || label == "stg";
}

}  // namespace

std::string TelemetryHelper::GenerateTelemetryUrlFromKovraUri(const system::Uri& kovraUri) {
    try {
        Poco::URI uri(kovraUri.GetText());
        if (uri.getHost().empty()) {
            // Thrown inside the try so that a missing host takes the same fallback as text that
            // cannot be parsed.
            throw Poco::SyntaxException("KovraUri host is not specified");
        }
        auto labels = SplitLabels(uri.getHost());
        if (uri.getScheme() == "ws") {
            uri.setScheme("http");
        } else if (uri.getScheme() == "wss") {
            uri.setScheme("https");
        }
        // A bare domain has no host label to replace, so one is added: "example.com" gives
        // "telemetry.example.com", and the short endings of "example.co.uk" count as bare too.
        // "kovra.example.com" fails this test and has its first label replaced below.
        if (labels.size() == 2 || (labels.size() == 3 && labels[1].size() < 3 && labels[2].size() < 4)) {
            labels.insert(labels.begin(), "telemetry");
        } else if (IsStagingLabel(labels.front())) {
            labels.front() = "telemetry-stg";
        } else if (!boost::algorithm::istarts_with(labels.front(), "local") &&
                   !boost::algorithm::iends_with(labels.front(), "local")) {
            labels.front() = "telemetry";
        }
        std::string host;
        for (const auto& label : labels) {
            host += (host.empty() && &label == &labels.front() ? "" : ".") + label;
        }
        uri.setHost(host);
        uri.setPath("/telemetry");
        return uri.toString();
    } catch (const Poco::SyntaxException& exception) {
        TAVRIN_DEBUG_ASSERT(
            false, "Exception [" << exception.name() << "] was raised with message [" << exception.message() << "]");
        return kovraUri.GetText();
    }
}

std::string TelemetryHelper::GetEnvironmentName(const system::Uri& uri) {
    return uri.GetScheme() + "://" + uri.GetAuthority();
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
