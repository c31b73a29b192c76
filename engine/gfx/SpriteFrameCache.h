// The process-wide cache of named sprite frames, filled from sheet descriptions (property
// lists in the formats 0 to 3 that sheet packers write). A sheet names its texture in its
// metadata ("textureFileName", looked up beside the sheet first) or the caller gives it;
// without either, the sheet's own name with ".png" is used. Main thread only.
#pragma once

#include <string>

#include "engine/base/Value.h"
#include "engine/gfx/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    /// Loads a sheet description and its texture; false (and a log line) when the sheet,
    /// its texture or its format cannot be read. A sheet already loaded is not read again.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    /// Adds the frames of an already parsed description over `texture`; returns how many
    /// frames were added. Frames that do not fit inside the texture are skipped.
    size_t addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture,
                                         const std::string& nameForLog);

    /// The frame, or nullptr when no loaded sheet has it.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// The same, reporting a missing frame (with `requester`) to the missing-resource list.
    SpriteFrame* getSpriteFrameByName(const std::string& name, const std::string& requester) const;
    /// Registers a frame under a name, replacing any frame of that name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    void removeSpriteFrameByName(const std::string& name);
    /// Removes every frame and forgets which sheets were loaded.
    void removeSpriteFrames();
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    size_t getSpriteFrameCount() const;

    ~SpriteFrameCache();

private:
    SpriteFrameCache();
    bool loadSheet(const std::string& plist, const std::string& textureFile);
    struct Impl;
    Impl* m_impl;
};

}  // namespace engine
