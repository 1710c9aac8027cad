#pragma once

#include "Common/Logging/ILogRecord.h"

#include <boost/log/core/record_view.hpp>

namespace tavrin {
namespace logging {

// ILogRecord over a Boost.Log record and the line its sink's formatter produced. Attributes that
// are missing or of another type read as empty.
class BoostLogRecordView : public ILogRecord {
public:
    BoostLogRecordView(const boost::log::record_view& record, const std::string& formattedMessage);

    boost::optional<const std::string&> GetChannel() const override;
    const std::string& GetScope() const override;
    boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const override;
    boost::optional<const LogLevel&> GetLogLevel() const override;
    boost::optional<uint32_t> GetLogKey() const override;
    const std::string& GetFormattedMessage() const override { return formattedMessage_; }
    boost::optional<const std::string&> GetRawMessage() const override;

private:
    const boost::log::record_view& record_;
    const std::string& formattedMessage_;
    mutable boost::optional<std::string> scope_;
};

}  // namespace logging
}  // namespace tavrin
