/*
 * Reads XML property lists into a tree of PlistValue nodes, and holds the escaping, base64 and
 * gzip helpers that go with them. loadPlist passes a file's text to parsePlist, which lets pugixml
 * build a document and has convert copy it, element by element, into a tree that owns its strings
 * and outlives the document. Failures come back as false, and the output arguments may then hold
 * partial results. Data elements stay as base64 text until a caller runs base64Decode on them.
 */
#include "tools/common/Plist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>
#include <zlib.h>

namespace tools {

const PlistValue* PlistValue::find(const std::string& key) const {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

std::string PlistValue::str(const std::string& key) const {
    const PlistValue* v = find(key);
    return v ? v->text : std::string();
}

// def covers an absent key and also a value that cannot be a number, such as a dict or data.
// Strings go through atof, so non-numeric text gives 0, not def.
double PlistValue::num(const std::string& key, double def) const {
    const PlistValue* v = find(key);
    if (!v) return def;
    if (v->type == Type::Integer || v->type == Type::Real) return v->number;
    if (v->type == Type::Bool) return v->flag ? 1 : 0;
    if (v->type == Type::String) return std::atof(v->text.c_str());
    return def;
}

static bool convert(const pugi::xml_node& n, PlistValue& out, int depth, std::string* why) {
    // Bounds the recursion, since each nested dict or array costs a stack frame. The top element
    // is depth 0, so depth 64 is still read and 65 fails.
    if (depth > 64) {
        if (why) *why = "nesting too deep";
        return false;
    }
    const std::string tag = n.name();
    if (tag == "dict") {
        out.type = PlistValue::Type::Dict;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (std::string(c.name()) != "key") {
                if (why) *why = "dict entry without key";
                return false;
            }
            pugi::xml_node v = c.next_sibling();
            while (v && v.type() != pugi::node_element) v = v.next_sibling();
            if (!v) {
                if (why) *why = "key without value";
                return false;
            }
            PlistValue child;
            if (!convert(v, child, depth + 1, why)) return false;
            out.dict[c.child_value()] = std::move(child);
            // Moves on to the value, so the loop's step goes to the next key instead of taking the
            // value for one.
            c = v;
        }
        return true;
    }
    if (tag == "array") {
        out.type = PlistValue::Type::Array;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            PlistValue child;
            if (!convert(c, child, depth + 1, why)) return false;
            out.array.push_back(std::move(child));
        }
        return true;
    }
    out.text = n.child_value();
    if (tag == "string") out.type = PlistValue::Type::String;
    else if (tag == "data") out.type = PlistValue::Type::Data;
    else if (tag == "integer") { out.type = PlistValue::Type::Integer; out.number = std::atof(out.text.c_str()); }
    else if (tag == "real") { out.type = PlistValue::Type::Real; out.number = std::atof(out.text.c_str()); }
    else if (tag == "true") { out.type = PlistValue::Type::Bool; out.flag = true; }
    else if (tag == "false") { out.type = PlistValue::Type::Bool; out.flag = false; }
    else {
        if (why) *why = "unknown element <" + tag + ">";
        return false;
    }
    return true;
}

bool parsePlist(const std::string& xml, PlistValue& root, std::string* why) {
    root = PlistValue();
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
    if (!r) {
        if (why) *why = std::string("XML: ") + r.description();
        return false;
    }
    pugi::xml_node plist = doc.child("plist");
    if (!plist) {
        if (why) *why = "no <plist> root";
        return false;
    }
    pugi::xml_node top = plist.first_child();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        if (why) *why = "empty plist";
        return false;
    }
    return convert(top, root, 0, why);
}

bool loadPlist(const std::string& path, PlistValue& root, std::string* why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (why) *why = "cannot read";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parsePlist(ss.str(), root, why);
}

static std::string stripSpaces(const std::string& s) {
    std::string o;
    for (char c : s)
        if (c != ' ' && c != '\t') o += c;
    return o;
}

bool parseRect(const std::string& s, double& x, double& y, double& w, double& h) {
    char tail = 0;
    // %lf skips blanks before a number, but the commas and braces must match at once, hence the
    // stripping. A character after the last brace fills tail and makes the count 5.
    return std::sscanf(stripSpaces(s).c_str(), "{{%lf,%lf},{%lf,%lf}}%c", &x, &y, &w, &h, &tail) == 4;
}

bool parsePair(const std::string& s, double& a, double& b) {
    char tail = 0;
    return std::sscanf(stripSpaces(s).c_str(), "{%lf,%lf}%c", &a, &b, &tail) == 2;
}

std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const std::vector<unsigned char>& d) {
    std::string o;
    o.reserve((d.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < d.size(); i += 3) {
        unsigned v = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
        o += kB64[(v >> 18) & 63]; o += kB64[(v >> 12) & 63]; o += kB64[(v >> 6) & 63]; o += kB64[v & 63];
    }
    // One byte is left: its 8 bits fill two characters and "==" pads to four, so 0x4D alone gives
    // "TQ==". Two bytes left fill three characters and take one '='.
    if (i + 1 == d.size()) {
        unsigned v = d[i] << 16;
        o += kB64[(v >> 18) & 63]; o += kB64[(v >> 12) & 63]; o += "==";
    } else if (i + 2 == d.size()) {
        unsigned v = (d[i] << 16) | (d[i + 1] << 8);
        o += kB64[(v >> 18) & 63]; o += kB64[(v >> 12) & 63]; o += kB64[(v >> 6) & 63]; o += '=';
    }
    return o;
}

bool base64Decode(const std::string& text, std::vector<unsigned char>& out) {
    out.clear();
    unsigned acc = 0;
    int bits = 0, pad = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') { ++pad; continue; }
        if (pad) return false;
        const char* p = std::strchr(kB64, c);
        // strchr also matches the terminating zero of kB64, so a zero byte in the text gives a p
        // that points at it; the *p test turns that away.
        if (!p || !*p) return false;
        // acc is never masked: used bits drift up and fall off the top, and bits counts the unread
        // low ones. For "TQ==" the values 19 and 16 make 1232 with 12 bits; shifting right by 4
        // gives 77, which is 0x4D.
        acc = (acc << 6) | unsigned(p - kB64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((acc >> bits) & 0xff));
        }
    }
    return pad <= 2;
}

bool gzipCompress(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    out.clear();
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // Room for the worst case, so the single deflate call with Z_FINISH can end the stream;
    // total_out then trims the buffer.
    out.resize(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    const int r = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return r == Z_STREAM_END;
}

bool gzipDecompress(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    out.clear();
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    unsigned char buf[16384];
    int r = Z_OK;
    while (r == Z_OK) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        r = inflate(&zs, Z_NO_FLUSH);
        // Cut-off input ends here too: once no progress is possible, inflate returns Z_BUF_ERROR
        // and the result is false.
        if (r != Z_OK && r != Z_STREAM_END) break;
        out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
        // Caps the output at 64 MiB, tested after each chunk of up to 16 KiB; passing it fails
        // even if the stream has just ended.
        if (out.size() > (64u << 20)) { r = Z_DATA_ERROR; break; }
    }
    inflateEnd(&zs);
    return r == Z_STREAM_END;
}

}  // namespace tools
