// ParticleSystem: reading particle-designer property lists and their embedded textures.
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/base/Log.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

namespace engine {

namespace {

// Decoded embedded pictures larger than this are refused.
constexpr size_t kMaxInflated = 32u << 20;

// The lengths are compared first, so both strings can be indexed by the same counter. The casts to
// unsigned char matter because std::tolower is undefined for negative values, which a plain char
// holding a non-ASCII byte can produce.
bool equalsNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Looks a key up by each of its spellings, exactly first, then ignoring case (older files
// write "particleLifeSpan", "sourcePositionVarianceX" and the like).
const Value* lookup(const ValueMap& dict, std::initializer_list<const char*> names) {
    // Every spelling is tried exactly before any is tried without case, so an exact match on the
    // second name wins over a case variant of the first. The returned pointer points into `dict`,
    // so it is valid only while that entry stays in the map.
    for (const char* n : names) {
        auto it = dict.find(n);
        if (it != dict.end()) return &it->second;
    }
    // This pass scans the whole dictionary once per spelling, and a key that is absent pays for
    // all of it. If two keys differ only in case, the one met first in the map's order is taken.
    for (const char* n : names)
        for (const auto& kv : dict)
            if (equalsNoCase(kv.first, n)) return &kv.second;
    return nullptr;
}

// NaN and infinity are treated like a missing key, so callers can compare and convert the result
// without testing for them. The value can still be negative or very large; limits are up to the
// caller.
float number(const ValueMap& dict, std::initializer_list<const char*> names, float fallback = 0.f) {
    const Value* v = lookup(dict, names);
    if (!v) return fallback;
    float f = v->asFloat();
    return std::isfinite(f) ? f : fallback;
}

// A missing key and a key holding an empty string give the same result, which loadTexture relies
// on when it tests only for empty.
std::string text(const ValueMap& dict, const char* name) {
    const Value* v = lookup(dict, {name});
    return v ? v->asString() : std::string();
}

// Collects six bits per character and emits a byte whenever eight are available. For "TWFu" the
// values are 19, 22, 5 and 46: after two characters acc is 1238 with 12 bits, and 1238 >> 4 gives
// 77, 'M'; the next two characters yield 'a' and 'n'.
bool base64Decode(const std::string& in, std::vector<unsigned char>& out) {
    out.clear();
    out.reserve(in.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    // Both the standard and the URL-safe alphabets are accepted, and white space is skipped
    // because property lists wrap long data. The first '=' ends decoding, so nothing after it is
    // looked at; any other character fails the whole input.
    for (unsigned char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+' || c == '-') v = 62;
        else if (c == '/' || c == '_') v = 63;
        else if (c == '=') break;
        else if (std::isspace(c)) continue;
        else return false;
        // Old bits are shifted out of the top of the unsigned accumulator; at most seven pending
        // bits matter, and the 0xFF mask below drops whatever lies above the current byte.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((acc >> bits) & 0xFF));
        }
    }
    // Leftover bits that do not fill a byte are dropped. Input that yields no byte at all counts
    // as a failure.
    return !out.empty();
}

// gzip or zlib data; false when the bytes are neither or inflate past the limit.
bool inflateData(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    z_stream zs{};
    // 15 is the largest window size, and adding 32 makes zlib detect a gzip or zlib header by
    // itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    out.clear();
    unsigned char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Errors leave the loop instead of returning, so that inflateEnd below frees the stream's
        // state on every path after a successful init.
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        // The limit is tested after each chunk, so `out` can exceed it by at most one chunk of
        // 16384 bytes before the data is refused. This bounds the memory that a small but highly
        // compressed input can claim.
        if (out.size() > kMaxInflated) { rc = Z_MEM_ERROR; break; }
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated input
    }
    inflateEnd(&zs);
    // Only a stream that reached its end marker succeeds; truncated input leaves rc at Z_OK and
    // fails. On failure `out` may hold partial data, which the caller must discard.
    return rc == Z_STREAM_END && !out.empty();
}

// --- TIFF from memory (older particle files embed TIFF)

struct TiffMemory {
    // Borrowed, not owned: the buffer has to outlive the TIFF handle that reads through it.
    const unsigned char* data;
    toff_t size;
    toff_t pos;
};

// Reads are cut short at the end of the buffer. The position is tested before the subtraction
// because tiffSeek may have put it past the end, where the unsigned difference would wrap to a
// huge count.
tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    if (n <= 0 || m->pos >= m->size) return 0;
    toff_t left = m->size - m->pos;
    toff_t count = std::min<toff_t>(left, static_cast<toff_t>(n));
    std::memcpy(buf, m->data + m->pos, count);
    m->pos += count;
    return static_cast<tsize_t>(count);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
// Moving past the end is allowed and makes the next read return 0. An offset whose sum would wrap
// around toff_t returns -1 and leaves the position as it was.
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
    if (off > ~toff_t(0) - base) return static_cast<toff_t>(-1);
    m->pos = base + off;
    return m->pos;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->size; }
// Returning 0 tells libtiff that no mapping is available, so it goes through tiffRead. The "m" in
// the open mode asks for the same.
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

// The two signatures are the little-endian ("II") and big-endian ("MM") forms of the number 42.
bool isTiff(const std::vector<unsigned char>& d) {
    return d.size() >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                             (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42));
}

bool decodeTiff(const std::vector<unsigned char>& bytes, Image& image) {
    // libtiff's handlers are global to the process, so this silences its messages for every user
    // of the library. The static initialiser makes it happen once, on the first decode.
    static bool quiet = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)quiet;
    TiffMemory mem{bytes.data(), bytes.size(), 0};
    TIFF* tif = TIFFClientOpen("particle", "rm", &mem, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                               tiffUnmap);
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    // The size comes from the file, so it is checked before anything is allocated from it. The
    // product is taken in 64 bits so it cannot wrap; 4096 × 4096 is exactly the pixel limit and
    // passes that test.
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1 &&
              w > 0 && h > 0 && w <= uint32_t(Image::kMaxDimension) && h <= uint32_t(Image::kMaxDimension) &&
              uint64_t(w) * h <= (16u << 20);
    if (ok) {
        std::vector<uint32_t> raster(size_t(w) * h);
        // The top-left orientation puts the first row at the top; libtiff's plain RGBA call would
        // start at the bottom. The final 0 asks it to carry on after read errors rather than stop.
        ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
        if (ok) {
            std::vector<unsigned char> rgba(raster.size() * 4);
            for (size_t i = 0; i < raster.size(); ++i) {
                // The raster packs each pixel into one 32-bit integer, whose byte order in memory
                // depends on the machine. The TIFFGet macros pick the channels by value, giving R,
                // G, B, A bytes everywhere.
                rgba[i * 4 + 0] = static_cast<unsigned char>(TIFFGetR(raster[i]));
                rgba[i * 4 + 1] = static_cast<unsigned char>(TIFFGetG(raster[i]));
                rgba[i * 4 + 2] = static_cast<unsigned char>(TIFFGetB(raster[i]));
                rgba[i * 4 + 3] = static_cast<unsigned char>(TIFFGetA(raster[i]));
            }
            ok = image.initWithRawData(rgba.data(), int(w), int(h));
        }
    }
    TIFFClose(tif);
    return ok;
}

// base64 of (usually gzip of) PNG, JPEG or TIFF; null when it cannot be decoded.
RefPtr<Image> decodeEmbedded(const std::string& base64) {
    std::vector<unsigned char> raw, bytes;
    if (!base64Decode(base64, raw)) return nullptr;
    // The swap also throws away any partial output of a failed inflate.
    if (!inflateData(raw, bytes)) bytes.swap(raw);  // some tools store the picture uncompressed
    RefPtr<Image> image(new Image());
    // Drops the reference held from `new`, leaving the RefPtr as the only owner, so the image is
    // freed on the failing path too.
    image->release();
    // The format is chosen from the leading bytes, not from a file name. A picture that matches
    // one format but fails to decode is not tried as another.
    if (Image::isPng(bytes.data(), bytes.size()) || Image::isJpeg(bytes.data(), bytes.size())) {
        if (image->initWithImageData(bytes.data(), bytes.size())) return image;
    } else if (isTiff(bytes) && decodeTiff(bytes, *image)) {
        return image;
    }
    return nullptr;
}

}  // namespace

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    const std::string full = FileUtils::getInstance().fullPathForFilename(plistFile);
    if (full.empty()) {
        reportMissingResource("particle", plistFile, "ParticleSystem");
        return false;
    }
    ValueMap dict = FileUtils::getInstance().getValueMapFromFile(plistFile);
    if (dict.empty()) {
        // A file that does not parse has been reported with its reason; this adds nothing then.
        reportMissingResource("particle", plistFile, "ParticleSystem", "holds no particle description");
        return false;
    }
    // The slash is kept, so "fx/fire.plist" gives "fx/" and a texture name can be appended
    // directly. A path without a slash gives an empty dirname.
    size_t slash = full.find_last_of('/');
    const std::string dirname = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    if (!initWithDictionary(dict, dirname)) return false;
    // Set only after the dictionary was accepted, so systems made in code or straight from a
    // dictionary do not get auto-remove from here.
    m_autoRemoveOnFinish = true;
    m_file = plistFile;
    return true;
}

std::string ParticleSystem::describe() const {
    std::string s = Node::describe();
    if (!m_file.empty()) s += " file=\"" + m_file + "\"";
    return s;
}

// Sets the emitter fields from the dictionary. A missing key mostly gives 0 rather than the
// member's default in the class: without "angle", for example, m_angle becomes 0, not 90.
bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& dirname) {
    // This is the one required key: absent or negative, the dictionary is not taken as a particle
    // description. The cap is applied while the value is still a float, because converting an
    // out-of-range float to int is undefined; 1e12 becomes kMaxParticles.
    const float maxParticles = number(d, {"maxParticles"}, -1.f);
    if (maxParticles < 0.f) return false;
    if (!initWithTotalParticles(int(std::min(maxParticles, float(kMaxParticles))))) return false;

    m_angle = number(d, {"angle"});
    m_angleVar = number(d, {"angleVariance"});
    m_duration = number(d, {"duration"}, DURATION_INFINITY);
    // Folds every negative duration into the one constant that stands for an endless emitter.
    if (m_duration < 0.f) m_duration = DURATION_INFINITY;

    // Values outside 0..65535 take the fallback, which also keeps the float to unsigned conversion
    // within its defined range.
    auto factor = [&](const char* key, unsigned fallback) {
        float f = number(d, {key}, float(fallback));
        return f >= 0.f && f <= 65535.f ? static_cast<unsigned>(f) : fallback;
    };
    const unsigned src = factor("blendFuncSource", BlendFunc::SRC_ALPHA);
    const unsigned dst = factor("blendFuncDestination", BlendFunc::ONE_MINUS_SRC_ALPHA);
    // Designers write ONE as the source for premultiplied textures; ours keep straight alpha.
    m_blend = BlendFunc{src == BlendFunc::ONE ? BlendFunc::SRC_ALPHA : src, dst};

    // Builds the four key names from a prefix: "startColor" reads "startColorRed",
    // "startColorGreen" and so on. The temporary strings live until the whole expression ends, so
    // the c_str pointers stay valid during the lookups.
    auto color = [&](const char* prefix) {
        const std::string p(prefix);
        return Color4F(number(d, {(p + "Red").c_str()}), number(d, {(p + "Green").c_str()}),
                       number(d, {(p + "Blue").c_str()}), number(d, {(p + "Alpha").c_str()}));
    };
    m_startColor = color("startColor");
    m_startColorVar = color("startColorVariance");
    m_endColor = color("finishColor");
    m_endColorVar = color("finishColorVariance");

    m_startSize = number(d, {"startParticleSize"});
    m_startSizeVar = number(d, {"startParticleSizeVariance"});
    m_endSize = number(d, {"finishParticleSize"}, START_SIZE_EQUAL_TO_END_SIZE);
    m_endSizeVar = number(d, {"finishParticleSizeVariance"});

    // The source position moves the node itself, so a caller that wants another place must call
    // setPosition after loading.
    setPosition(number(d, {"sourcePositionx", "sourcePositionX"}), number(d, {"sourcePositiony", "sourcePositionY"}));
    m_posVar = Vec2(number(d, {"sourcePositionVariancex", "sourcePositionVarianceX"}),
                    number(d, {"sourcePositionVariancey", "sourcePositionVarianceY"}));

    m_startSpin = number(d, {"rotationStart"});
    m_startSpinVar = number(d, {"rotationStartVariance"});
    m_endSpin = number(d, {"rotationEnd"});
    m_endSpinVar = number(d, {"rotationEndVariance"});

    // Only the exact value 1 selects radius mode; a missing key or any other number means gravity.
    // The settings of both modes are read regardless.
    m_mode = number(d, {"emitterType"}) == 1.f ? Mode::RADIUS : Mode::GRAVITY;
    m_gravity = Vec2(number(d, {"gravityx", "gravityX"}), number(d, {"gravityy", "gravityY"}));
    m_speed = number(d, {"speed"});
    m_speedVar = number(d, {"speedVariance"});
    m_radialAccel = number(d, {"radialAcceleration"});
    m_radialAccelVar = number(d, {"radialAccelVariance", "radialAccelerationVariance"});
    m_tangentialAccel = number(d, {"tangentialAcceleration"});
    m_tangentialAccelVar = number(d, {"tangentialAccelVariance", "tangentialAccelerationVariance"});
    m_rotationIsDir = number(d, {"rotationIsDir"}) != 0.f;

    // The file's maximum radius is where particles start and its minimum where they end. A missing
    // "minRadius" means 0, the emitter's centre, not START_RADIUS_EQUAL_TO_END_RADIUS.
    m_startRadius = number(d, {"maxRadius"});
    m_startRadiusVar = number(d, {"maxRadiusVariance"});
    m_endRadius = number(d, {"minRadius"});
    m_endRadiusVar = number(d, {"minRadiusVariance"});
    m_rotatePerSecond = number(d, {"rotatePerSecond"});
    m_rotatePerSecondVar = number(d, {"rotatePerSecondVariance"});

    m_life = number(d, {"particleLifespan"});
    m_lifeVar = number(d, {"particleLifespanVariance"});
    // The rate is derived so that a full budget is emitted over one mean lifetime: 100 particles
    // living 2 seconds give 50 per second. With no positive lifetime, 60 budgets per second avoid
    // a division by zero.
    m_emissionRate = m_life > 0.f ? float(m_totalParticles) / m_life : float(m_totalParticles) * 60.f;

    // The result is ignored on purpose of the return value below: a system whose texture cannot be
    // loaded is still usable.
    loadTexture(d, dirname);
    return true;
}

// Tries the embedded picture first and the named file second. Embedded data is cached under the
// directory plus the name, such as "fx/dot.png", so loading the same effect again skips the
// decoding.
bool ParticleSystem::loadTexture(const ValueMap& d, const std::string& dirname) {
    const std::string name = text(d, "textureFileName");
    const std::string data = text(d, "textureImageData");
    TextureCache* cache = TextureCache::getInstance();
    const std::string key = dirname + (name.empty() ? std::string("<embedded>") : name);

    if (!data.empty()) {
        if (Texture2D* cached = cache->getTextureForKey(key)) {
            m_texture = cached;
            m_textureSource = "<embedded>";
            return true;
        }
        if (RefPtr<Image> image = decodeEmbedded(data)) {
            m_texture = cache->addImage(image.get(), key);
            m_textureSource = "<embedded>";
            return m_texture != nullptr;
        }
        // Falls through after the warning, so a texture file with the given name can still stand
        // in for the unreadable data.
        ENGINE_LOG_WARN("particle", "embedded texture of '%s' cannot be decoded", key.c_str());
    }
    if (name.empty()) return false;
    // Beside the particle file first, then through the search paths (which reports a miss).
    const std::string beside = dirname + name;
    // With an empty dirname the two paths would be equal, so the check is skipped and the name
    // goes through the search paths.
    const bool besideExists = !dirname.empty() && FileUtils::getInstance().isFileExist(beside);
    m_texture = cache->addImage(besideExists ? beside : name);
    m_textureSource = m_texture ? name : "";
    return m_texture != nullptr;
}

}  // namespace engine
