/*
 * Reads sheet descriptions into named frames and hands them out by name. loadSheet finds the
 * sheet, chooses and loads its texture, then passes both to addSpriteFramesWithDictionary, which
 * turns each entry into a FrameDesc with describe, checks it with fits and stores a frame under
 * its name and aliases. The map of frames and the set of loaded sheets belong together: a sheet in
 * the set is not read again, so emptying one without the other would leave names that cannot be
 * loaded back.
 */
#include "engine/gfx/SpriteFrameCache.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/GeometryStrings.h"
#include "engine/io/MissingResources.h"

namespace engine {

namespace {

// The common form that the sheet formats are reduced to, with the rect's width and height those of
// the upright frame, so that later steps need not know the format.
struct FrameDesc {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

float num(const ValueMap& m, const char* key) {
    return valueAt(m, key).asFloat();
}
std::string str(const ValueMap& m, const char* key) {
    return valueAt(m, key).asString();
}

// Only translates the fields of one entry and returns false for an unknown format; whether the
// numbers make sense is left to fits.
bool describe(int format, const ValueMap& f, FrameDesc& d) {
    switch (format) {
        case 0:
            d.rect = Rect(num(f, "x"), num(f, "y"), num(f, "width"), num(f, "height"));
            d.offset = Vec2(num(f, "offsetX"), num(f, "offsetY"));
            // The sign of the original size is dropped: -64 is read as 64.
            d.originalSize = Size(std::fabs(num(f, "originalWidth")), std::fabs(num(f, "originalHeight")));
            return true;
        case 1:
        case 2:
            d.rect = rectFromString(str(f, "frame"));
            // Format 1 shares this layout but has no rotation, so a "rotated" key in it is
            // ignored.
            d.rotated = format == 2 && valueAt(f, "rotated").asBool();
            d.offset = pointFromString(str(f, "offset"));
            d.originalSize = sizeFromString(str(f, "sourceSize"));
            return true;
        case 3: {
            Rect textureRect = rectFromString(str(f, "textureRect"));
            Size spriteSize = sizeFromString(str(f, "spriteSize"));
            // An entry without a spriteSize takes the size of its textureRect. The origin comes
            // from textureRect either way.
            if (valueAt(f, "spriteSize").isNull()) spriteSize = textureRect.size;
            d.rect = Rect(textureRect.origin, spriteSize);
            d.rotated = valueAt(f, "textureRotated").asBool();
            d.offset = pointFromString(str(f, "spriteOffset"));
            d.originalSize = sizeFromString(str(f, "spriteSourceSize"));
            // An alias that is empty or not a string is passed over without rejecting the frame
            // itself.
            for (const Value& a : valueAt(f, "aliases").asValueVector())
                if (a.getType() == Value::Type::STRING && !a.asString().empty())
                    d.aliases.push_back(a.asString());
            return true;
        }
        default:
            return false;
    }
}

// The frame must cover a non-empty area inside the texture.
bool fits(const FrameDesc& d, float texW, float texH) {
    // Works on the stored area: a rotated 30x10 frame at (100, 50) covers 10x30 pixels and just
    // fits a 110x80 texture, as touching the far edge is allowed.
    float w = d.rotated ? d.rect.size.height : d.rect.size.width;
    float h = d.rotated ? d.rect.size.width : d.rect.size.height;
    float x = d.rect.origin.x, y = d.rect.origin.y;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return false;
    // The bounds test below does not look at the offset, so a NaN or infinite trim has to be
    // stopped here.
    if (!std::isfinite(d.offset.x) || !std::isfinite(d.offset.y)) return false;
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= texW && y + h <= texH;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/menu.plist" gives "ui/",
// and "menu.plist" gives "".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a folder, not to an extension: "v1.2/menu" becomes
    // "v1.2/menu.png", while "ui/menu.plist" becomes "ui/menu.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".png";
    return name.substr(0, dot) + ".png";
}

}  // namespace

struct SpriteFrameCache::Impl {
    // An alias has its own entry pointing to the same frame, so a frame lives until its last name
    // is removed and no one else holds it.
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames;
    std::unordered_set<std::string> loadedSheets;  // full paths
};

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return &cache;
}

SpriteFrameCache::SpriteFrameCache() : m_impl(new Impl) {}
SpriteFrameCache::~SpriteFrameCache() {
    delete m_impl;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return loadSheet(plist, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // An empty texture name is replaced before the call, so this overload never consults the
    // sheet's metadata; the one above passes "" to ask for that.
    return loadSheet(plist, textureFile.empty() ? withPngExtension(plist) : textureFile);
}

bool SpriteFrameCache::loadSheet(const std::string& plist, const std::string& textureFile) {
    FileUtils& files = FileUtils::getInstance();
    std::string full = files.fullPathForFilename(plist);
    if (full.empty()) {
        reportMissingResource("file", plist, "SpriteFrameCache::addSpriteFramesWithFile");
        return false;
    }
    // The full path is the key, so two spellings that resolve to the same file count as one sheet.
    // The texture argument plays no part: asking again with another texture changes nothing.
    if (m_impl->loadedSheets.count(full)) return true;

    ValueMap sheet = files.getValueMapFromFile(plist);
    if (sheet.empty()) return false;  // reported as missing, with the reason

    std::string texturePath = textureFile;
    if (texturePath.empty()) {
        std::string named = str(valueAt(sheet, "metadata").asValueMap(), "textureFileName");
        if (!named.empty()) {
            // Beside the sheet first, then along the search path.
            std::string beside = folderOf(full) + named;
            texturePath = files.isFileExist(beside) ? beside : named;
        } else {
            texturePath = withPngExtension(plist);
        }
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        // Normally reported already by the cache, with its reason; then this adds nothing.
        reportMissingResource("picture", texturePath, "sheet " + plist);
        return false;
    }
    addSpriteFramesWithDictionary(sheet, texture, plist);
    // Reached only once the texture is there, so a sheet whose texture failed to load is tried
    // again on the next call.
    m_impl->loadedSheets.insert(full);
    return true;
}

size_t SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture,
                                                       const std::string& nameForLog) {
    if (!texture) return 0;
    const ValueMap& metadata = valueAt(sheet, "metadata").asValueMap();
    int format = valueAt(metadata, "format").asInt();
    if (format < 0 || format > 3) {
        ENGINE_LOG_ERROR("sheet", "'%s': unsupported format %d", nameForLog.c_str(), format);
        return 0;
    }
    const Value& framesValue = valueAt(sheet, "frames");
    if (framesValue.getType() != Value::Type::MAP) {
        ENGINE_LOG_ERROR("sheet", "'%s': no frames", nameForLog.c_str());
        return 0;
    }
    float texW = float(texture->getPixelsWide()), texH = float(texture->getPixelsHigh());
    size_t added = 0, skipped = 0;
    for (const auto& entry : framesValue.asValueMap()) {
        FrameDesc d;
        // The order matters: the entry must be a map before describe reads it, and fits needs the
        // fields describe fills in. One bad entry is counted and skipped while the others still
        // load.
        if (entry.second.getType() != Value::Type::MAP || !describe(format, entry.second.asValueMap(), d) ||
            !fits(d, texW, texH)) {
            ++skipped;
            continue;
        }
        // Owned by the cache alone; nothing goes to the autorelease pool.
        RefPtr<SpriteFrame> frame(new SpriteFrame());
        // Gives up the reference that came with new, leaving the RefPtr's own.
        frame->release();
        frame->init(texture, d.rect, d.rotated, d.offset, d.originalSize);
        frame->setName(entry.first);
        // A later sheet with the same name replaces the entry. Sprites already showing the old
        // frame are unaffected, since they copied its values and hold its texture.
        m_impl->frames[entry.first] = frame;
        for (const auto& alias : d.aliases) m_impl->frames[alias] = frame;
        ++added;
    }
    if (skipped)
        ENGINE_LOG_WARN("sheet", "'%s': skipped %zu frame(s) outside the %dx%d texture or malformed",
                        nameForLog.c_str(), skipped, texture->getPixelsWide(), texture->getPixelsHigh());
    return added;
}

// The pointer is borrowed from the cache; retain the frame if it must outlive a removal or
// replacement.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_impl->frames.find(name);
    return it != m_impl->frames.end() ? it->second.get() : nullptr;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name,
                                                    const std::string& requester) const {
    SpriteFrame* frame = getSpriteFrameByName(name);
    if (!frame) reportMissingResource("sprite frame", name, requester);
    return frame;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // A frame that already has a name keeps it, so the key and getName may differ.
    if (frame->getName().empty()) frame->setName(name);
    m_impl->frames[name] = frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // Takes away this one name; aliases still find the frame, and its sheet still counts as
    // loaded.
    m_impl->frames.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    m_impl->frames.clear();
    // Without this, loadSheet would return early for sheets whose frames are gone.
    m_impl->loadedSheets.clear();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    return !full.empty() && m_impl->loadedSheets.count(full) > 0;
}

size_t SpriteFrameCache::getSpriteFrameCount() const {
    // Counts names, not frames: one frame with two aliases counts as three.
    return m_impl->frames.size();
}

}  // namespace engine
