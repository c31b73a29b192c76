// Frame animation: an Animation is a list of sprite frames shown for `delayPerUnit` seconds
// each, `loops` times over; Animate is the action that plays it on a Sprite. The sprite keeps
// the frame the animation reached when the action ends or is stopped; with "restore original
// frame" on (off by default) it shows the frame it had before the animation again.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Action.h"
#include "engine/gfx/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    static Animation* create();
    /// Null frames are skipped. `loops` 0 counts as 1.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    bool init() { return true; }
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame);
    /// Adds the whole picture of `file` as a frame; a missing file is reported and skipped.
    void addSpriteFrameWithFile(const std::string& file);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return m_frames; }

    void setDelayPerUnit(float seconds) { m_delayPerUnit = seconds; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned loops) { m_loops = loops == 0 ? 1 : loops; }
    unsigned getLoops() const { return m_loops; }
    /// Seconds for one pass over the frames.
    float getDuration() const { return m_delayPerUnit * float(m_frames.size()); }
    /// On: the sprite goes back to the frame it had before, when the action ends or stops.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }

private:
    std::vector<RefPtr<SpriteFrame>> m_frames;
    float m_delayPerUnit = 0.f;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

/// Plays an Animation on its target, which must be a Sprite (other targets are left alone).
/// Lasts frames × delay × loops seconds.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    /// A copy playing the same Animation object.
    Animate* clone() const override;
    bool init(Animation* animation);

    Animation* getAnimation() const { return m_animation.get(); }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    RefPtr<Animation> m_animation;
    RefPtr<SpriteFrame> m_originalFrame;
    long m_shown = -1;  // index of the frame step last shown, over all loops
};

}  // namespace engine
