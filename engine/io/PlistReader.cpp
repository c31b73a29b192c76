/*
 * Converts a property list into Value trees in two stages: pugixml builds a document, then convert
 * walks it recursively, handing dicts and arrays to helpers that call it back for each child. The
 * first failure sets an error text and unwinds through every level, and containers are stored in
 * their output only when complete. The map and vector entry points add a check of the root type,
 * and the read variants add logging.
 */
#include "engine/io/PlistReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/Log.h"

namespace engine {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trimmed(const char* text) {
    const char* b = text;
    const char* e = text + std::strlen(text);
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
    return std::string(b, e);
}

// The whole trimmed text must be a decimal number: "12abc" stops strtoll at the "a" and "0x10" at
// the "x", so both are refused.
bool parseInteger(const char* text, Value& out, std::string& error) {
    std::string t = trimmed(text);
    if (t.empty()) {
        error = "empty <integer>";
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a range error.
    errno = 0;
    char* stop = nullptr;
    long long v = std::strtoll(t.c_str(), &stop, 10);
    if (stop != t.c_str() + t.size()) {
        // Quotes at most 40 characters, which keeps a huge bad value from flooding the log.
        error = "bad <integer> '" + t.substr(0, 40) + "'";
        return false;
    }
    if (errno == ERANGE) {
        error = "<integer> out of range '" + t.substr(0, 40) + "'";
        return false;
    }
    out = Value(v);
    return true;
}

bool parseReal(const char* text, Value& out, std::string& error) {
    std::string t = trimmed(text);
    if (t.empty()) {
        error = "empty <real>";
        return false;
    }
    char* stop = nullptr;
    double v = std::strtod(t.c_str(), &stop);
    if (stop != t.c_str() + t.size()) {
        error = "bad <real> '" + t.substr(0, 40) + "'";
        return false;
    }
    // Catches overflow such as "1e999", which strtod turns into infinity, and also the words "inf"
    // and "nan", which strtod accepts.
    if (!std::isfinite(v)) {
        error = "<real> out of range '" + t.substr(0, 40) + "'";
        return false;
    }
    out = Value(v);
    return true;
}

bool convert(const pugi::xml_node& node, int depth, Value& out, std::string& error);

// Reads children in pairs, a key element and the next element after it. Text between elements is
// skipped. A repeated key keeps its last value.
bool convertDict(const pugi::xml_node& node, int depth, Value& out, std::string& error) {
    ValueMap map;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") != 0) {
            error = std::string("<") + child.name() + "> where a <key> was expected";
            return false;
        }
        std::string key = child.text().get();
        pugi::xml_node valueNode = child.next_sibling();
        while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
        if (!valueNode) {
            error = "key '" + key.substr(0, 40) + "' has no value";
            return false;
        }
        Value v;
        if (!convert(valueNode, depth + 1, v, error)) return false;
        map[key] = std::move(v);
        // Moves to the value just converted, so the loop's own step lands on the next key. Without
        // this the value would be examined as a key and rejected.
        child = valueNode;
    }
    out = Value(std::move(map));
    return true;
}

bool convertArray(const pugi::xml_node& node, int depth, Value& out, std::string& error) {
    ValueVector vec;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        Value v;
        if (!convert(child, depth + 1, v, error)) return false;
        vec.push_back(std::move(v));
    }
    out = Value(std::move(vec));
    return true;
}

// The element name picks the conversion, and an unknown name fails the whole document. depth
// counts the containers around this node, starting at 0 for the root.
bool convert(const pugi::xml_node& node, int depth, Value& out, std::string& error) {
    const char* name = node.name();
    bool container = std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0;
    // The root is at depth 0, so with a limit of 64 the containers at depths 0 to 63 are accepted
    // and the 65th level is refused. This bounds the recursion, and so the stack a deeply nested
    // document can use. Plain values inside the deepest container still pass.
    if (container && depth >= PlistReader::kMaxDepth) {
        error = "nested deeper than " + std::to_string(PlistReader::kMaxDepth);
        return false;
    }
    if (std::strcmp(name, "dict") == 0) return convertDict(node, depth, out, error);
    if (std::strcmp(name, "array") == 0) return convertArray(node, depth, out, error);
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
        std::strcmp(name, "data") == 0) {
        // Text is kept as pugixml gives it, without the trimming that numbers get; an empty
        // element becomes an empty string.
        out = Value(std::string(node.text().get()));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) return parseInteger(node.text().get(), out, error);
    if (std::strcmp(name, "real") == 0) return parseReal(node.text().get(), out, error);
    if (std::strcmp(name, "true") == 0) {
        out = Value(true);
        return true;
    }
    if (std::strcmp(name, "false") == 0) {
        out = Value(false);
        return true;
    }
    error = std::string("unknown element <") + std::string(name).substr(0, 40) + ">";
    return false;
}

}  // namespace

bool PlistReader::parse(const char* data, size_t size, Value& out, std::string& error) {
    if (!data || size == 0) {
        error = "no data";
        return false;
    }
    pugi::xml_document doc;
    // pugixml reads no DTD: only the predefined XML entities expand, so a document
    // cannot blow itself up.
    pugi::xml_parse_result result = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        error = std::string("malformed XML: ") + result.description() + " at offset " +
                std::to_string(static_cast<long long>(result.offset));
        return false;
    }
    pugi::xml_node plist = doc.document_element();
    if (!plist || std::strcmp(plist.name(), "plist") != 0) {
        error = "root element is not <plist>";
        return false;
    }
    pugi::xml_node root;
    // Goes through all children rather than taking the first, so that a second element is reported
    // instead of silently ignored.
    for (pugi::xml_node child = plist.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (root) {
            error = "<plist> holds more than one element";
            return false;
        }
        root = child;
    }
    // A lone string or number under plist is refused here, so a successful parse yields a map or a
    // vector and nothing else.
    if (!root || (std::strcmp(root.name(), "dict") != 0 && std::strcmp(root.name(), "array") != 0)) {
        error = "<plist> holds no dict or array";
        return false;
    }
    return convert(root, 0, out, error);
}

ValueMap PlistReader::parseMap(const char* data, size_t size, std::string& error) {
    Value root;
    // parse does not touch error on success. Callers test error.empty() to detect failure, so text
    // left from an earlier call has to go first.
    error.clear();
    if (!parse(data, size, root, error)) return ValueMap();
    if (root.getType() != Value::Type::MAP) {
        error = "root is not a dict";
        return ValueMap();
    }
    // root is a local about to be destroyed, so its map is moved out instead of copied.
    return std::move(root.asValueMap());
}

ValueVector PlistReader::parseVector(const char* data, size_t size, std::string& error) {
    Value root;
    error.clear();
    if (!parse(data, size, root, error)) return ValueVector();
    // A readable document with a dict at the root fails here, so callers get an error rather than
    // an empty vector that looks valid.
    if (root.getType() != Value::Type::VECTOR) {
        error = "root is not an array";
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

ValueMap PlistReader::readMap(const char* data, size_t size, const std::string& nameForLog) {
    std::string error;
    ValueMap map = parseMap(data, size, error);
    // The test is on error, not on the map, because an empty dict is a valid document and must not
    // be logged.
    if (!error.empty())
        ENGINE_LOG_ERROR("plist", "cannot read property list '%s': %s", nameForLog.c_str(), error.c_str());
    return map;
}

ValueVector PlistReader::readVector(const char* data, size_t size, const std::string& nameForLog) {
    std::string error;
    // Differs from readMap only in the root it accepts; an empty array likewise returns without a
    // log line.
    ValueVector vector = parseVector(data, size, error);
    if (!error.empty())
        ENGINE_LOG_ERROR("plist", "cannot read property list '%s': %s", nameForLog.c_str(), error.c_str());
    return vector;
}

}  // namespace engine
