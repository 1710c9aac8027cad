/*
 * Reads a bit string from front to back for the parameter set and slice header parsers. All reads
 * share one cursor, which is handed to the bit reader or the Golomb code reader to be moved on, so
 * calls must come in the order in which the elements stand in the stream. Results come back
 * through a pointer that is written only on success. The methods differ in how they report a
 * failure: by field name, by source expression, or not at all.
 */
#pragma once

#include "Media/Video/GolombCodeReader.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin {
namespace media {
namespace video {

// Reads the syntax elements of one parameter set or slice header. A failed read writes one Info
// line that names the structure, the element and the offset where the read began, and returns false;
// the caller then gives up the parse.
class H264SyntaxElementReader final {
public:
    // Keeps references and plain pointers and copies nothing, so the structure name, the logger,
    // both readers and the data must outlive this object. The length is in bits and counts from
    // the start of the data.
    H264SyntaxElementReader(const char* structureName, logging::Logger& logger, const memory::BitReader& bitReader,
                            const GolombCodeReader& golombCodeReader, const uint8_t* data, size_t bitLength)
        : structureName_(structureName),
          logger_(logger),
          bitReader_(bitReader),
          golombCodeReader_(golombCodeReader),
          data_(data),
          bitLength_(bitLength) {}

    // The cursor in bits from the start of the data, not in bytes.
    size_t GetOffset() const { return offset_; }
    size_t GetBitLength() const { return bitLength_; }
    logging::Logger& GetLogger() const { return logger_; }

    bool TryReadBits(const char* field, size_t count, uint32_t* value) {
        // Saved because the read gets the cursor by pointer and may move it, while the log line
        // has to name the place where the element began. The other logging reads do the same.
        const size_t start = offset_;
        const auto read = bitReader_.TryReadBits(data_, &offset_, bitLength_, count);
        if (!read) {
            TAVRIN_LOG(&logger_, Info) << structureName_ << ": Cannot read [" << count << "] bits into [" << field
                                       << "] at offset [" << start << "]. Buffer length [" << bitLength_
                                       << "] is too small.";
            return false;
        }
        *value = *read;
        return true;
    }

    // Reads one bit through TryReadBits, so a failure is logged there, as a read of 1 bit, and
    // needs no second line here.
    bool TryReadFlag(const char* field, bool* value) {
        uint32_t bit = 0;
        if (!TryReadBits(field, 1, &bit)) {
            return false;
        }
        *value = bit != 0;
        return true;
    }

    // Reads the bits and throws the value away, so a skip is checked against the end of the data
    // just as a read is.
    bool TrySkip(size_t count) {
        const size_t start = offset_;
        if (!bitReader_.TryReadBits(data_, &offset_, bitLength_, count)) {
            TAVRIN_LOG(&logger_, Info) << structureName_ << ": Cannot skip [" << count << "] bits at offset [" << start
                                       << "]. Buffer length [" << bitLength_ << "] is too small.";
            return false;
        }
        return true;
    }

    // Reads an Exp-Golomb code as an unsigned number. The bits 00100 have two leading zeros, so
    // the code is five bits long and stands for 3.
    bool TryReadUnsigned(const char* field, uint32_t* value) {
        const size_t start = offset_;
        const auto read = golombCodeReader_.ReadUnsigned(data_, &offset_, bitLength_);
        if (!read) {
            TAVRIN_LOG(&logger_, Info) << structureName_ << ": Cannot read Unsigned Golomb Code into [" << field
                                       << "] at offset [" << start << "]. Buffer length [" << bitLength_
                                       << "] is too small.";
            return false;
        }
        *value = *read;
        return true;
    }

    // Reads an Exp-Golomb code as a signed number: code numbers 1, 2, 3 and 4 stand for 1, -1, 2
    // and -2, so the bits 00100 give 2 here and 3 in the unsigned read.
    bool TryReadSigned(const char* field, int32_t* value) {
        const size_t start = offset_;
        const auto read = golombCodeReader_.ReadSigned(data_, &offset_, bitLength_);
        if (!read) {
            TAVRIN_LOG(&logger_, Info) << structureName_ << ": Cannot read Signed Golomb Code into [" << field
                                       << "] at offset [" << start << "]. Buffer length [" << bitLength_
                                       << "] is too small.";
            return false;
        }
        *value = *read;
        return true;
    }

    // Signed and unsigned codes have the same length for the same code number, so this steps over
    // either kind without mapping the value.
    bool TryDiscardCode() {
        const size_t start = offset_;
        if (!golombCodeReader_.ReadCodeNumber(data_, &offset_, bitLength_)) {
            TAVRIN_LOG(&logger_, Info) << structureName_ << ": Cannot discard Golomb Code at offset [" << start
                                       << "]. Buffer length [" << bitLength_ << "] is too small.";
            return false;
        }
        return true;
    }

    // Reads that report the source expression they stand for.
    bool TryEvaluateFlag(const char* expression, bool* value) {
        const size_t start = offset_;
        const auto read = bitReader_.TryReadBits(data_, &offset_, bitLength_, 1);
        if (!read) {
            // ReportExpression logs and returns false, so failure is reported and passed on in one
            // statement. The other evaluating reads rely on this too.
            return ReportExpression(expression, start);
        }
        *value = *read != 0;
        return true;
    }

    bool TryEvaluateBits(const char* expression, size_t count, uint32_t* value) {
        const size_t start = offset_;
        const auto read = bitReader_.TryReadBits(data_, &offset_, bitLength_, count);
        if (!read) {
            return ReportExpression(expression, start);
        }
        *value = *read;
        return true;
    }

    bool TryEvaluateUnsigned(const char* expression, uint32_t* value) {
        const size_t start = offset_;
        const auto read = golombCodeReader_.ReadUnsigned(data_, &offset_, bitLength_);
        if (!read) {
            return ReportExpression(expression, start);
        }
        *value = *read;
        return true;
    }

    bool TryEvaluateSigned(const char* expression, int32_t* value) {
        const size_t start = offset_;
        const auto read = golombCodeReader_.ReadSigned(data_, &offset_, bitLength_);
        if (!read) {
            return ReportExpression(expression, start);
        }
        *value = *read;
        return true;
    }

    // A lookup that stands for an expression and gave nothing.
    bool ReportExpression(const char* expression, size_t start) const {
        TAVRIN_LOG(&logger_, Info) << structureName_ << ": Parsing error: expression [" << expression
                                   << "] evaluated to boost::none at offset [" << start << "]. Buffer length ["
                                   << bitLength_ << "] is too small.";
        return false;
    }

    // Raw reads without a line of their own.
    bool TryReadBitsQuietly(size_t count, uint32_t* value) {
        // For callers that handle a failure themselves: the result is the only sign of it, and the
        // value keeps what it held before.
        const auto read = bitReader_.TryReadBits(data_, &offset_, bitLength_, count);
        if (read) {
            *value = *read;
        }
        return read.has_value();
    }

    bool TryReadSignedQuietly(int32_t* value) {
        const auto read = golombCodeReader_.ReadSigned(data_, &offset_, bitLength_);
        if (read) {
            *value = *read;
        }
        return read.has_value();
    }

    // Steps over a code of either sign; the result tells whether there was one to step over.
    bool TryDiscardCodeQuietly() { return golombCodeReader_.ReadCodeNumber(data_, &offset_, bitLength_).has_value(); }

private:
    const char* const structureName_;
    // A reference rather than a shared pointer: the reader does not keep the logger alive.
    logging::Logger& logger_;
    const memory::BitReader& bitReader_;
    const GolombCodeReader& golombCodeReader_;
    const uint8_t* const data_;
    const size_t bitLength_;
    // Starts at 0, so the data pointer must be at the first bit to parse. The class itself never
    // sets it back; it changes only through the readers.
    size_t offset_ = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
