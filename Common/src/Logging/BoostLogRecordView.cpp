/*
 * Gives read access to one Boost.Log record by looking up its attributes by name through Extract.
 * Most getters look the attribute up on each call, while GetScope builds its text once and keeps
 * it. The view owns neither the record nor the formatted line, so it is meant for use during a
 * single sink call.
 */
#include "Logging/BoostLogRecordView.h"

#include "Logging/LogAttributeNames.h"

#include <boost/log/attributes/named_scope.hpp>
#include <boost/log/attributes/value_extraction.hpp>

namespace tavrin {
namespace logging {
namespace {

// T must be the very type the attribute was stored with, as no conversion is tried.
template <typename T>
boost::optional<const T&> Extract(const boost::log::record_view& record, const char* name) {
    const auto value = boost::log::extract<T>(name, record);
    if (!value) {
        return boost::none;
    }
    // The reference points into the record's attribute values, which outlive this view.
    return boost::optional<const T&>(value.get());
}

}  // namespace

// Both arguments are kept by reference and must outlive the view, so a temporary string must not
// be passed.
BoostLogRecordView::BoostLogRecordView(const boost::log::record_view& record, const std::string& formattedMessage)
    : record_(record), formattedMessage_(formattedMessage) {}

boost::optional<const std::string&> BoostLogRecordView::GetChannel() const {
    return Extract<std::string>(record_, LogAttributeNames::kChannel);
}

const std::string& BoostLogRecordView::GetScope() const {
    // The optional, not an empty string, marks the work as done, so a record without scopes is not
    // searched again. Two scopes "Main" and "Load" give "Main->Load". The cache is filled without
    // a lock, so threads must not share a view.
    if (!scope_) {
        scope_.emplace();
        const auto scopes =
            Extract<boost::log::attributes::named_scope::value_type>(record_, LogAttributeNames::kScope);
        if (scopes) {
            bool first = true;
            for (const auto& scope : *scopes) {
                if (!first) {
                    *scope_ += "->";
                }
                scope_->append(scope.scope_name.c_str(), scope.scope_name.size());
                first = false;
            }
        }
    }
    return *scope_;
}

boost::optional<const boost::posix_time::ptime&> BoostLogRecordView::GetTimeStamp() const {
    return Extract<boost::posix_time::ptime>(record_, LogAttributeNames::kTimeStamp);
}

boost::optional<const LogLevel&> BoostLogRecordView::GetLogLevel() const {
    return Extract<LogLevel>(record_, LogAttributeNames::kSeverity);
}

boost::optional<uint32_t> BoostLogRecordView::GetLogKey() const {
    const auto key = Extract<uint32_t>(record_, LogAttributeNames::kKey);
    // Tests for presence, not value: a key of 0 is returned as 0, not as empty.
    return key ? boost::optional<uint32_t>(*key) : boost::none;
}

boost::optional<const std::string&> BoostLogRecordView::GetRawMessage() const {
    return Extract<std::string>(record_, LogAttributeNames::kMessage);
}

}  // namespace logging
}  // namespace tavrin
