/*
 * Turns elapsed frame time into progress and feeds it to each action's update(). startWithTarget
 * resets the run state, step advances it and isDone reports the end, so an action can be started
 * again after it finishes. RepeatForever relies on this by restarting its inner action each round.
 */
#include "engine/core/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {
// Absorbs rounding in summed frame times. isDone and step share it, so the step that applies t = 1
// is also the one after which the action reports done.
constexpr float kTimeEpsilon = 1e-6f;
}

void Action::startWithTarget(Node* target) { m_target = target; }
void Action::stop() {}

bool ActionInterval::initWithDuration(float d) {
    m_duration = std::max(d, 0.f);
    m_elapsed = 0.f;
    m_firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0.f;
    m_firstTick = true;
}

bool ActionInterval::isDone() const { return !m_firstTick && m_elapsed + kTimeEpsilon >= m_duration; }

void ActionInterval::step(float dt) {
    // The first step ignores dt and applies t = 0, so the starting state is shown for a frame.
    // With zero duration it applies t = 1 and is done at once.
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0.f;
    } else {
        m_elapsed += dt;
    }
    float t = 1.f;
    if (m_duration > 0.f) {
        t = m_elapsed + kTimeEpsilon >= m_duration ? 1.f : std::max(0.f, m_elapsed / m_duration);
    }
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    m_done = true;
    update(1.f);
}

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    m_inner = action;
    return true;
}

RepeatForever* RepeatForever::clone() const { return tagged(RepeatForever::create(m_inner->clone())); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    m_inner->step(dt);
    if (!m_inner->isDone()) return;
    // Carry the time past the end into the next round, but never more than one round per
    // frame: a short inner action runs once a frame instead of piling up.
    float over = m_inner->getElapsed() - m_inner->getDuration();
    float d = m_inner->getDuration();
    // With a 0.1 s round and 0.25 s elapsed, over is 0.15 and is cut to about 0.05.
    if (d > 0.f && over > d) over = std::fmod(over, d);
    m_inner->stop();
    m_inner->startWithTarget(m_target);
    // Uses up the first tick, which discards its dt; otherwise the carried time would be lost.
    m_inner->step(0.f);
    if (over > 0.f) m_inner->step(over);
}

}  // namespace engine
