// A small XML property-list reader for the tools (the checker and the tests look into the
// baked sheets, particle and body files with it), and the few writing helpers the baker
// shares. Only the element types the baked files use: dict, array, string, integer, real,
// true, false, data.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tools {

struct PlistValue {
    enum class Type { None, String, Integer, Real, Bool, Data, Dict, Array };
    Type type = Type::None;
    std::string text;  ///< string, data (base64 as written) and number text
    double number = 0;
    bool flag = false;
    std::map<std::string, PlistValue> dict;
    std::vector<PlistValue> array;

    const PlistValue* find(const std::string& key) const;
    std::string str(const std::string& key) const;  ///< "" when absent
    double num(const std::string& key, double def = 0) const;
};

/// Parses an XML property list; false with a reason when it is not one.
bool parsePlist(const std::string& xml, PlistValue& root, std::string* why = nullptr);
bool loadPlist(const std::string& path, PlistValue& root, std::string* why = nullptr);

/// "{{x,y},{w,h}}" (spaces allowed) into four numbers.
bool parseRect(const std::string& s, double& x, double& y, double& w, double& h);
/// "{a,b}" into two numbers.
bool parsePair(const std::string& s, double& a, double& b);

/// XML escaping for text nodes.
std::string xmlEscape(const std::string& s);

/// Standard base64 without line breaks, and its inverse (false on bad input).
std::string base64Encode(const std::vector<unsigned char>& data);
bool base64Decode(const std::string& text, std::vector<unsigned char>& out);

/// gzip (RFC 1952) compress and decompress through zlib.
bool gzipCompress(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
bool gzipDecompress(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);

}  // namespace tools
