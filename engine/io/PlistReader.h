// Reader for XML property lists: <plist> with one <dict> or <array> inside, made of dict,
// array, string, integer, real, true, false, date and data. Dates and data are kept as
// their text. The reader is strict: a document it cannot read completely yields nothing,
// never a partial result.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace engine {

class PlistReader {
public:
    /// Deepest nesting of dicts and arrays accepted.
    static constexpr int kMaxDepth = 64;

    /// Parses `data`; on success `out` holds the root (a MAP or VECTOR value) and true is
    /// returned. On failure false, and `error` says why.
    static bool parse(const char* data, size_t size, Value& out, std::string& error);

    /// The root as a map; an empty map and one "[plist]" log line naming `nameForLog` when
    /// the data is not a readable property list with a dict at the root.
    static ValueMap readMap(const char* data, size_t size, const std::string& nameForLog);
    /// The same for a property list with an array at the root.
    static ValueVector readVector(const char* data, size_t size, const std::string& nameForLog);
    /// The same without a log line: on failure `error` says why (and is "" on success).
    static ValueMap parseMap(const char* data, size_t size, std::string& error);
    static ValueVector parseVector(const char* data, size_t size, std::string& error);
};

}  // namespace engine
