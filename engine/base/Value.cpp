/*
 * Stores a tagged value and converts between kinds when it is read. The type tag decides which
 * field counts: bools and integers share m_int, while containers live on the heap behind their own
 * pointers. Numeric reads of strings go through the two parse helpers, and the 32-bit integer
 * reads start from asInt64 and then narrow. Const reads leave the value as it is, but the
 * non-const container accessors can change its kind.
 */
#include "engine/base/Value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine {

const Value Value::Null;

namespace {
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// Casting a double outside the int64 range is undefined, so the ends are tested first. The upper
// bound reads as 2^63, one past the largest int64, hence >= rather than >.
int64_t clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

double parseDouble(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    double d = std::strtod(p, &end);
    if (end == p) return 0.0;
    return d;
}

// Reads a leading decimal integer: "12abc" gives 12 and "abc" gives 0. strtoll saturates at the
// int64 limits on overflow. "3.7" stops at the point and is read again as a real, giving 3; "1e3"
// gives 1000.
int64_t parseInt64(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p) return 0;
    // "3.7" or "1e3": fall back to the real reading, truncated.
    if (*end == '.' || *end == 'e' || *end == 'E') return clampToInt64(parseDouble(s));
    return v;
}
}  // namespace

Value::Value(ValueVector v) : m_type(Type::VECTOR), m_vector(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : m_type(Type::MAP), m_map(std::make_unique<ValueMap>(std::move(v))) {}
Value::~Value() = default;

Value::Value(const Value& o) { *this = o; }

// Deep copy: the two values share no container afterwards, so editing one through asValueVector or
// asValueMap never shows in the other. The cost grows with the whole nested tree.
Value& Value::operator=(const Value& o) {
    if (this == &o) return *this;
    m_type = o.m_type;
    m_int = o.m_int;
    m_double = o.m_double;
    m_string = o.m_string;
    m_vector = o.m_vector ? std::make_unique<ValueVector>(*o.m_vector) : nullptr;
    m_map = o.m_map ? std::make_unique<ValueMap>(*o.m_map) : nullptr;
    return *this;
}

bool Value::asBool() const {
    switch (m_type) {
        case Type::BOOLEAN:
        case Type::INTEGER: return m_int != 0;
        case Type::DOUBLE: return m_double != 0.0;
        case Type::STRING:
            if (m_string == "true" || m_string == "TRUE" || m_string == "yes") return true;
            if (m_string == "false" || m_string == "FALSE" || m_string == "no") return false;
            // Other strings count as numbers: "2" is true, while "0.0" and text with no leading
            // number are false.
            return parseDouble(m_string) != 0.0;
        default: return false;
    }
}

int64_t Value::asInt64() const {
    switch (m_type) {
        case Type::BOOLEAN:
        case Type::INTEGER: return m_int;
        case Type::DOUBLE: return clampToInt64(m_double);
        case Type::STRING: return parseInt64(m_string);
        default: return 0;
    }
}

// Narrows with two rules above the int range: 4294967295 becomes -1, but 5000000000 no longer fits
// 32 bits and clamps to the largest int.
int Value::asInt() const {
    int64_t v = asInt64();
    // Values in the unsigned 32-bit range wrap, so masks written as 4294967295 keep their bits.
    if (v > std::numeric_limits<int>::max() && v <= std::numeric_limits<uint32_t>::max())
        return static_cast<int>(static_cast<uint32_t>(v));
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

unsigned Value::asUnsignedInt() const {
    int64_t v = asInt64();
    // Mirrors asInt: a negative that fits 32 bits keeps its bit pattern, so -1 gives 4294967295.
    // Anything lower becomes 0.
    if (v < 0 && v >= std::numeric_limits<int32_t>::min()) return static_cast<uint32_t>(static_cast<int32_t>(v));
    if (v < 0) return 0;
    if (v > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    return static_cast<unsigned>(v);
}

double Value::asDouble() const {
    switch (m_type) {
        case Type::BOOLEAN:
        case Type::INTEGER: return static_cast<double>(m_int);
        case Type::DOUBLE: return m_double;
        case Type::STRING: return parseDouble(m_string);
        default: return 0.0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

std::string Value::asString() const {
    switch (m_type) {
        case Type::BOOLEAN: return m_int ? "true" : "false";
        case Type::INTEGER: return std::to_string(m_int);
        case Type::DOUBLE: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", m_double);
            // Prefer the shortest form that reads back the same.
            for (int prec = 1; prec <= 17; ++prec) {
                char shorter[64];
                std::snprintf(shorter, sizeof shorter, "%.*g", prec, m_double);
                // 0.1 already matches at one digit. 100.0 comes out as "1e+02", which parseInt64
                // still reads as 100 through its exponent case.
                if (std::strtod(shorter, nullptr) == m_double) return shorter;
            }
            // Seventeen digits are enough to read back any finite double, so this is reached for
            // NaN, which compares unequal even to itself.
            return buf;
        }
        case Type::STRING: return m_string;
        default: return "";
    }
}

const ValueVector& Value::asValueVector() const { return m_vector ? *m_vector : kEmptyVector; }
const ValueMap& Value::asValueMap() const { return m_map ? *m_map : kEmptyMap; }

// Turns a value of another kind into an empty vector, discarding what it held, so a caller can
// start filling it directly. Use the const overload to look without converting.
ValueVector& Value::asValueVector() {
    if (m_type != Type::VECTOR) *this = Value(ValueVector{});
    return *m_vector;
}

ValueMap& Value::asValueMap() {
    if (m_type != Type::MAP) *this = Value(ValueMap{});
    return *m_map;
}

// Kinds are compared before contents and nothing is converted: integer 1 differs from both real
// 1.0 and true.
bool Value::operator==(const Value& o) const {
    if (m_type != o.m_type) return false;
    switch (m_type) {
        case Type::NONE: return true;
        case Type::BOOLEAN:
        case Type::INTEGER: return m_int == o.m_int;
        case Type::DOUBLE: return m_double == o.m_double;
        case Type::STRING: return m_string == o.m_string;
        case Type::VECTOR: return asValueVector() == o.asValueVector();
        case Type::MAP: return asValueMap() == o.asValueMap();
    }
    return false;
}

// The reference points into the map or at the shared Null, so it must not outlive the map's entry.
// A missing key and a stored null look the same.
const Value& valueAt(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

}  // namespace engine
