/*
 * Turns a progress value t, running from 0 to 1, into changes on a node. startWithTarget captures
 * the node's state, update computes the value for t from that capture, and stop ends the run, so
 * an action must be started before it is updated. The composites drive their children through the
 * same three calls, rescaling t to each child's own progress. Since a callback inside a child may
 * stop the composite that is running it, their update loops check their own state after each child
 * update.
 */
#include "engine/core/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {
// Absorbs float rounding, so a step that ends exactly now is not put off to the next update.
// Sequence and Spawn add it to seconds, Repeat to a count of rounds.
constexpr float kTimeEpsilon = 1e-6f;

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    // Computed in float because b may be below a: from 200 to 100 at t = 0.25 gives 175.
    float v = a + (static_cast<float>(b) - a) * t;
    // The clamp comes before the narrowing cast, which would otherwise wrap a value outside the
    // byte range.
    return static_cast<uint8_t>(clampValue(std::lround(v), 0L, 255L));
}
}  // namespace

// --- MoveBy / MoveTo

MoveBy* MoveBy::create(float d, const Vec2& delta) { return createAutoreleased<MoveBy>(d, delta); }
MoveBy* MoveBy::clone() const { return tagged(MoveBy::create(m_duration, m_delta)); }

bool MoveBy::init(float d, const Vec2& delta) {
    initWithDuration(d);
    m_delta = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start equal, so the first update sees no outside change.
    m_start = m_lastSet = target->getPosition();
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // Whatever moved the node since our last step (other actions, code) carries over. When
    // nothing did, the position is start + offset, computed afresh, so it ends exactly.
    m_start += m_target->getPosition() - m_lastSet;
    // Starting at x = 10 with a delta of 100, t = 0.5 sets 60. If other code then moves the node
    // to 65, m_start becomes 15 and the move ends at 115.
    m_lastSet = t >= 1.f ? m_start + m_delta : m_start + m_delta * t;
    m_target->setPosition(m_lastSet);
}

MoveTo* MoveTo::create(float d, const Vec2& position) { return createAutoreleased<MoveTo>(d, position); }
MoveTo* MoveTo::clone() const { return tagged(MoveTo::create(m_duration, m_end)); }

bool MoveTo::init(float d, const Vec2& position) {
    // The zero delta is a placeholder; the real one depends on where the node is when the action
    // starts.
    MoveBy::init(d, Vec2::ZERO);
    m_end = position;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs the m_start that the base call has just captured. It is worked out anew at each start,
    // so a repeated or reused action sets off from the node's current place.
    m_delta = m_end - m_start;
}

void MoveTo::update(float t) {
    // Unlike MoveBy, this ignores m_lastSet, so position changes made by others during the move
    // are overwritten.
    if (m_target) m_target->setPosition(t >= 1.f ? m_end : m_start + m_delta * t);
}

// --- ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float d, float s) { return createAutoreleased<ScaleTo>(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) { return createAutoreleased<ScaleTo>(d, sx, sy); }
ScaleTo* ScaleTo::clone() const { return tagged(ScaleTo::create(m_duration, m_endX, m_endY)); }

bool ScaleTo::init(float d, float sx, float sy) {
    initWithDuration(d);
    m_endX = sx;
    m_endY = sy;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    if (t >= 1.f) m_target->setScale(m_startX + m_deltaX, m_startY + m_deltaY);
    else m_target->setScale(m_startX + m_deltaX * t, m_startY + m_deltaY * t);
}

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s); }
ScaleBy* ScaleBy::clone() const { return tagged(ScaleBy::create(m_duration, m_endX, m_endY)); }

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    // For ScaleBy the inherited end fields hold factors, not final scales.
    a->init(d, sx, sy);
    a->autorelease();
    return a;
}

void ScaleBy::startWithTarget(Node* target) {
    // The base also computes deltas, but ScaleBy::update works from the start scale and the
    // factors alone.
    ScaleTo::startWithTarget(target);
    m_lastX = m_startX;
    m_lastY = m_startY;
}

void ScaleBy::update(float t) {
    if (!m_target) return;
    // A scale set by others since our last step carries over as a factor (not from 0).
    if (m_lastX != 0.f) m_startX *= m_target->getScaleX() / m_lastX;
    if (m_lastY != 0.f) m_startY *= m_target->getScaleY() / m_lastY;
    if (t >= 1.f) {
        m_lastX = m_startX * m_endX;
        m_lastY = m_startY * m_endY;
    } else {
        // The factor itself runs from 1 to m_endX: a start scale of 2 and a factor of 3 give 2 *
        // (1 + 2 * 0.5) = 4 halfway, and 6 at the end.
        m_lastX = m_startX * (1.f + (m_endX - 1.f) * t);
        m_lastY = m_startY * (1.f + (m_endY - 1.f) * t);
    }
    m_target->setScale(m_lastX, m_lastY);
}

// --- RotateTo / RotateBy

RotateTo* RotateTo::create(float d, float deg) { return createAutoreleased<RotateTo>(d, deg); }
RotateTo* RotateTo::clone() const { return tagged(RotateTo::create(m_duration, m_end)); }

bool RotateTo::init(float d, float deg) {
    initWithDuration(d);
    m_end = deg;
    return true;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod drops whole turns but keeps the sign, so 750 becomes 30 and -30 stays -30.
    m_start = std::fmod(target->getRotation(), 360.f);
    m_delta = m_end - m_start;
    // From 350 to 10 the plain difference is -340; adding a turn makes it +20, so the node turns
    // forward to 370, which faces the same way as 10.
    if (m_delta > 180.f) m_delta -= 360.f;
    if (m_delta < -180.f) m_delta += 360.f;
}

void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

RotateBy* RotateBy::create(float d, float deg) { return createAutoreleased<RotateBy>(d, deg); }
RotateBy* RotateBy::clone() const { return tagged(RotateBy::create(m_duration, m_angle)); }

bool RotateBy::init(float d, float deg) {
    initWithDuration(d);
    m_angle = deg;
    return true;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_lastSet = target->getRotation();
}

void RotateBy::update(float t) {
    if (!m_target) return;
    m_start += m_target->getRotation() - m_lastSet;  // turns made by others carry over
    // The angle is not reduced, so 720 really makes two full turns.
    m_lastSet = m_start + m_angle * t;
    m_target->setRotation(m_lastSet);
}

// --- JumpBy / JumpTo

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(d, delta, height, jumps);
}

JumpBy* JumpBy::clone() const { return tagged(JumpBy::create(m_duration, m_delta, m_height, m_jumps)); }

bool JumpBy::init(float d, const Vec2& delta, float height, int jumps) {
    initWithDuration(d);
    m_delta = delta;
    m_height = height;
    // Fewer than one jump counts as one; with zero, offsetAt would give no arc at all.
    m_jumps = std::max(jumps, 1);
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_lastSet = target->getPosition();
}

Vec2 JumpBy::offsetAt(float t) const {
    if (t >= 1.f) return m_delta;
    // frac is the progress within the current jump, and 4 * frac * (1 - frac) is a parabola that
    // is 0 at both ends and 1 in the middle. With 2 jumps of height 50, t = 0.25 gives frac 0.5
    // and the full 50, while t = 0.5 gives frac 0, back on the base line.
    float frac = std::fmod(t * m_jumps, 1.f);
    return Vec2(m_delta.x * t, m_height * 4.f * frac * (1.f - frac) + m_delta.y * t);
}

void JumpBy::update(float t) {
    if (!m_target) return;
    m_start += m_target->getPosition() - m_lastSet;  // as in MoveBy
    m_lastSet = m_start + offsetAt(t);
    m_target->setPosition(m_lastSet);
}

JumpTo* JumpTo::create(float d, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->JumpBy::init(d, Vec2::ZERO, height, jumps);
    a->m_end = position;
    a->autorelease();
    return a;
}

JumpTo* JumpTo::clone() const { return tagged(JumpTo::create(m_duration, m_end, m_height, m_jumps)); }

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // offsetAt reads m_delta, so replacing the placeholder here is what makes the arc lead to
    // m_end.
    m_delta = m_end - m_start;
}

void JumpTo::update(float t) {
    if (m_target) m_target->setPosition(t >= 1.f ? m_end : m_start + offsetAt(t));
}

// --- FadeTo / FadeIn / FadeOut

FadeTo* FadeTo::create(float d, uint8_t opacity) { return createAutoreleased<FadeTo>(d, opacity); }
FadeTo* FadeTo::clone() const { return tagged(FadeTo::create(m_duration, m_to)); }

bool FadeTo::init(float d, uint8_t opacity) {
    initWithDuration(d);
    m_to = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(t >= 1.f ? m_to : lerpByte(m_from, m_to, t));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    // Only the end value is fixed: the fade starts from the opacity the node has at that time, so
    // a node already at 255 shows no change.
    a->init(d, 255);
    a->autorelease();
    return a;
}

FadeIn* FadeIn::clone() const { return tagged(FadeIn::create(m_duration)); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->init(d, 0);
    a->autorelease();
    return a;
}

FadeOut* FadeOut::clone() const { return tagged(FadeOut::create(m_duration)); }

// --- TintTo

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) { return create(d, Color3B(r, g, b)); }
TintTo* TintTo::create(float d, const Color3B& c) { return createAutoreleased<TintTo>(d, c); }
TintTo* TintTo::clone() const { return tagged(TintTo::create(m_duration, m_to)); }

bool TintTo::init(float d, const Color3B& c) {
    initWithDuration(d);
    m_to = c;
    return true;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    // Needs no separate case for t = 1, because there lerpByte yields the end colour exactly.
    m_target->setColor(Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                               lerpByte(m_from.b, m_to.b, t)));
}

// --- Blink

Blink* Blink::create(float d, int times) { return createAutoreleased<Blink>(d, times); }
Blink* Blink::clone() const { return tagged(Blink::create(m_duration, m_times)); }

bool Blink::init(float d, int times) {
    initWithDuration(d);
    // At least one, since update divides by it.
    m_times = std::max(times, 1);
    return true;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

void Blink::stop() {
    // Also covers a blink cut short in a hidden phase. It comes before the base stop, so it does
    // not depend on what that does with m_target.
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!m_target) return;
    if (t >= 1.f) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    float slice = 1.f / m_times;
    float m = std::fmod(t, slice);
    // Each slice is hidden in its first half and shown in its second, whatever the node's
    // visibility was before. With 2 blinks a slice is 0.5, so t = 0.1 hides the node and t = 0.3
    // shows it.
    m_target->setVisible(m > slice / 2.f);
}

// --- DelayTime

DelayTime* DelayTime::create(float d) { return createAutoreleased<DelayTime>(d); }
DelayTime* DelayTime::clone() const { return tagged(DelayTime::create(m_duration)); }

// --- Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> parts;
    // The steps are cloned too, because they hold the state of their own run and cannot be shared
    // by two sequences.
    for (auto& a : m_actions) parts.push_back(a->clone());
    return tagged(Sequence::create(parts));
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;  // a null step (a failed create) is skipped
        m_actions.emplace_back(a);
        // Kept parallel to m_actions. Durations of 1, 0 and 2 give starts of 0, 1 and 1 and a
        // total of 3.
        m_starts.push_back(total);
        total += a->getDuration();
    }
    // A sequence with no usable step fails to initialise.
    if (m_actions.empty()) return false;
    initWithDuration(total);
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No step is started here. update starts each one when its turn comes, so that it captures the
    // node as the earlier steps left it.
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    // Only the running step needs stopping: earlier ones were stopped as they finished, and later
    // ones have not begun.
    if (m_current < m_actions.size() && m_currentStarted) m_actions[m_current]->stop();
    // An index past the last step marks the sequence as ended, and it is also how update notices a
    // stop made from inside a step.
    m_current = m_actions.size();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    float time = t * m_duration;
    // One update can finish several steps. With durations 1, 0 and 2, t = 0.5 is time 1.5: the
    // first two end at once and the third gets (1.5 - 1) / 2 = 0.25.
    while (m_current < m_actions.size()) {
        // Hold the step: a call-back may stop this sequence (and release it) on the way.
        RefPtr<FiniteTimeAction> a = m_actions[m_current];
        if (!m_currentStarted) {
            a->startWithTarget(m_target);
            m_currentStarted = true;
        }
        float start = m_starts[m_current];
        float d = a->getDuration();
        // At t = 1 every remaining step is finished whatever the rounding of the times, so no
        // callback at the end is lost.
        if (t >= 1.f || time + kTimeEpsilon >= start + d) {
            size_t index = m_current;
            a->update(1.f);
            // Going on would stop the step a second time and push the index beyond the end.
            if (m_current != index) return;  // stopped from inside the step
            a->stop();
            ++m_current;
            m_currentStarted = false;
            continue;
        }
        a->update(d > 0.f ? (time - start) / d : 1.f);
        break;
    }
}

// --- Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> parts;
    for (auto& a : m_actions) parts.push_back(a->clone());
    return tagged(Spawn::create(parts));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        m_actions.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    if (m_actions.empty()) return false;
    initWithDuration(longest);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Set before the children start, and reset on each start so that a spawn can run again inside
    // a Repeat.
    m_finished.assign(m_actions.size(), false);
    for (auto& a : m_actions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (i < m_finished.size() && !m_finished[i]) m_actions[i]->stop();
    // Tells an update that is still in its loop that the spawn has been stopped.
    m_finished.assign(m_actions.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    float time = t * m_duration;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        RefPtr<FiniteTimeAction> a = m_actions[i];
        float d = a->getDuration();
        // A child without duration ends on the first update, which also keeps the division below
        // away from zero. With children of 1 and 2 seconds, t = 0.75 is time 1.5: the first is
        // finished and stopped, the second gets 0.75.
        bool ends = t >= 1.f || time + kTimeEpsilon >= d;
        a->update(ends ? 1.f : time / d);
        if (m_finished.empty() || m_finished[i]) return;  // stopped from inside
        if (ends) {
            // Flagged before the child's stop, so that a stop of the whole spawn triggered from
            // there does not stop this child again.
            m_finished[i] = true;
            a->stop();
        }
    }
}

// --- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createAutoreleased<Repeat>(action, times); }

Repeat* Repeat::clone() const { return tagged(Repeat::create(m_inner->clone(), m_times)); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    m_inner = action;
    m_times = std::max(times, 1u);
    // Uses the raised count, so zero times still lasts one full round.
    initWithDuration(action->getDuration() * m_times);
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_inner->startWithTarget(target);
}

void Repeat::stop() {
    // Once all rounds are done, the inner action has already been stopped by update.
    if (m_completed < m_times) m_inner->stop();
    m_completed = m_times;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    float d = m_inner->getDuration();
    // Rounds fully covered by t; each finishes on its end state before the next starts.
    unsigned reached = m_times;
    // An inner action without duration skips this, so all its rounds run in the first update.
    // Otherwise, with 3 rounds, t = 0.7 gives 2.1: two rounds must be complete and the third is at
    // 0.1.
    if (t < 1.f && d > 0.f) {
        float rounds = t * m_times;
        reached = static_cast<unsigned>(std::floor(rounds + kTimeEpsilon));
        if (reached > m_times) reached = m_times;
    }
    while (m_completed < reached) {
        unsigned before = m_completed;
        m_inner->update(1.f);
        // stop sets m_completed to m_times, which always differs from the count before, since the
        // loop runs only below m_times.
        if (m_completed != before) return;  // stopped from inside
        m_inner->stop();
        ++m_completed;
        // Starting again makes the inner action capture the node afresh, so a MoveBy of 10
        // repeated 3 times moves 30.
        if (m_completed < m_times) m_inner->startWithTarget(m_target);
    }
    if (m_completed < m_times && d > 0.f) {
        // A round counted slightly early through kTimeEpsilon leaves this just below 0, hence the
        // clamp.
        float frac = t * m_times - static_cast<float>(m_completed);
        m_inner->update(clampValue(frac, 0.f, 1.f));
    }
}

}  // namespace engine
