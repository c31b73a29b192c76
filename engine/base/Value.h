// Value: a small variant (none, bool, integer, real, string, vector, map) with the
// generic conversions: each scalar kind is readable as every other one.
// Property lists, particle files and sheet descriptions are read into these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    Value(bool v) : m_type(Type::BOOLEAN) { m_int = v ? 1 : 0; }
    Value(int v) : m_type(Type::INTEGER) { m_int = v; }
    Value(unsigned v) : m_type(Type::INTEGER) { m_int = v; }
    Value(long v) : m_type(Type::INTEGER) { m_int = v; }
    Value(long long v) : m_type(Type::INTEGER) { m_int = v; }
    Value(float v) : m_type(Type::DOUBLE) { m_double = v; }
    Value(double v) : m_type(Type::DOUBLE) { m_double = v; }
    Value(const char* v) : m_type(Type::STRING), m_string(v ? v : "") {}
    Value(std::string v) : m_type(Type::STRING), m_string(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept = default;
    ~Value();

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::NONE; }

    /// Conversions: numbers from strings are parsed (leading number, else 0);
    /// bools read "true"/"false" or a non-zero number. Containers read as 0 / "".
    bool asBool() const;
    int asInt() const;
    unsigned asUnsignedInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;

    /// The container, or an empty one when this value holds something else.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    Type m_type = Type::NONE;
    int64_t m_int = 0;
    double m_double = 0.0;
    std::string m_string;
    std::unique_ptr<ValueVector> m_vector;
    std::unique_ptr<ValueMap> m_map;
};

/// Reads a key from a map, or Value::Null.
const Value& valueAt(const ValueMap& map, const std::string& key);

}  // namespace engine
