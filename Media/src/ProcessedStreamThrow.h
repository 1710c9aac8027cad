#pragma once

#include "Media/ProcessedStreamException.h"

#include <sstream>

// Throws a ProcessedStreamException naming the calling operation, with a message written as to a stream.
#define TAVRIN_THROW_PROCESSED_STREAM(message)                                                       \
    do {                                                                                             \
        std::ostringstream processedStreamMessage;                                                   \
        processedStreamMessage << message;                                                           \
        throw ProcessedStreamException(__PRETTY_FUNCTION__, __LINE__, processedStreamMessage.str()); \
    } while (false)
