/*
 * Holds a list of frames with its timing, and plays it on a sprite by turning the action's
 * progress into a step number. Animate shares the Animation instead of copying it: the duration is
 * fixed in init(), while frames and loops are read again on each update. The frames should
 * therefore be in place before Animate::create(). startWithTarget() remembers the sprite's frame
 * so that stop() can put it back.
 */
#include "engine/gfx/Animation.h"

#include <cmath>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/TextureCache.h"

namespace engine {

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (SpriteFrame* f : frames) addSpriteFrame(f);
    m_delayPerUnit = delayPerUnit;
    setLoops(loops);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) m_frames.emplace_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return;
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    if (frame) frame->setName(file);
    addSpriteFrame(frame);
}

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }
Animate* Animate::clone() const { return tagged(Animate::create(m_animation.get())); }

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    m_animation = animation;
    return initWithDuration(animation->getDuration() * float(animation->getLoops()));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No step equals -1, so the first update sets a frame even at step 0.
    m_shown = -1;
    m_originalFrame = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) m_originalFrame = sprite->getSpriteFrame();
}

// With 4 frames and 2 loops there are 8 steps: t = 0.6 gives floor(4.8) = 4, and 4 % 4 picks frame
// 0 in the second loop. The sprite is touched only when the step changes.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty()) return;
    const long n = long(frames.size());
    const long total = n * long(m_animation->getLoops());
    // Step k covers [k / total, (k + 1) / total); t = 1 stays on the very last step.
    long step = t >= 1.f ? total - 1 : long(std::floor(double(t) * double(total)));
    if (step < 0) step = 0;
    if (step >= total) step = total - 1;
    if (step == m_shown) return;
    m_shown = step;
    sprite->setSpriteFrame(frames[size_t(step % n)].get());
}

void Animate::stop() {
    if (m_animation && m_animation->getRestoreOriginalFrame()) {
        auto* sprite = dynamic_cast<Sprite*>(m_target);
        SpriteFrame* restore = m_originalFrame.get();
        // A sprite that had no frame at the start falls back to the animation's first one.
        if (!restore && !m_animation->getFrames().empty()) restore = m_animation->getFrames().front().get();
        if (sprite && restore) sprite->setSpriteFrame(restore);
    }
    // Lets go of the old frame, so a stopped action does not keep it alive.
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

}  // namespace engine
