/*
 * Opens records on a named channel at the caller's level and adds the logger's key to those the
 * core accepts.
 */
#include "Logging/LoggerChannel.h"

#include <boost/log/attributes/constant.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/keywords/channel.hpp>
#include <boost/log/keywords/severity.hpp>

namespace tavrin {
namespace logging {

LoggerChannel::LoggerChannel(const std::string& name, const boost::optional<uint32_t>& key)
    : Base(boost::log::keywords::channel = name, boost::log::keywords::severity = LogLevel::All),
      key_(key),
      core_(boost::log::core::get()) {}

boost::log::record LoggerChannel::OpenRecord(LogLevel level) {
    boost::log::record record = open_record(boost::log::keywords::severity = level);
    // An empty record has no attribute values to insert into. Filters have run by now, so they
    // cannot select on this key.
    if (record && key_) {
        record.attribute_values().insert("Key", boost::log::attributes::make_attribute_value(*key_));
    }
    return record;
}

}  // namespace logging
}  // namespace tavrin
