/*
 * Keeps an entry per target with the actions running on it, and steps them by index so that a step
 * may add or remove actions. A removal nulls its slot and calls stop() at once, while compact()
 * takes out null slots and empty entries later, when m_updating is back at zero. Both update() and
 * the removal loops raise that counter, so positions hold as long as one of them is on the stack.
 * A finished action leaves through the same removeAt() as a stopped one.
 */
#include "engine/core/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::TargetEntry* ActionManager::find(const void* target) {
    for (auto& e : m_targets)
        if (e.target == target) return &e;
    return nullptr;
}

const ActionManager::TargetEntry* ActionManager::find(const void* target) const {
    for (auto& e : m_targets)
        if (e.target == target) return &e;
    return nullptr;
}

// `paused` counts only when the entry is made here; a target that already has one keeps its own
// flag. The action is stored before it starts, so code run by startWithTarget() can already find
// or remove it.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target);
    TargetEntry* e = find(target);
    if (!e) {
        m_targets.push_back(TargetEntry{target, paused, {}});
        e = &m_targets.back();
    }
#ifndef NDEBUG
    for (auto& a : e->actions) assert(a.get() != action && "action already running");
#endif
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(TargetEntry& entry, size_t index) {
    // The local reference keeps the action alive through stop(). The slot is nulled first, so a
    // stop() that asks to remove the same action again finds nothing to stop twice.
    RefPtr<Action> a = entry.actions[index];
    if (!a) return;
    entry.actions[index] = nullptr;
    m_needsCompact = true;
    a->stop();
    if (!m_updating) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : m_targets)
        for (size_t i = 0; i < e.actions.size(); ++i)
            if (e.actions[i].get() == action) {
                // Outside a pass this may compact and erase the entry `e` refers to, so the search
                // has to end here.
                removeAt(e, i);
                return;
            }
}

void ActionManager::removeAllActionsFromTarget(const void* target) {
    // Index by position, not by pointer: stop() may run code that touches m_targets. The
    // slots are only nulled in the loop (a compaction inside it would move the next
    // target's entry under the index and remove its actions).
    ++m_updating;
    for (size_t t = 0; t < m_targets.size(); ++t) {
        if (m_targets[t].target != target) continue;
        for (size_t i = 0; i < m_targets[t].actions.size(); ++i) removeAt(m_targets[t], i);
    }
    --m_updating;
    if (!m_updating) compact();
}

void ActionManager::removeActionByTag(int tag, const void* target) {
    TargetEntry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeAt(*e, i);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, const void* target) {
    ++m_updating;  // compacted after the loop, as above
    for (size_t t = 0; t < m_targets.size(); ++t) {
        if (m_targets[t].target != target) continue;
        for (size_t i = 0; i < m_targets[t].actions.size(); ++i)
            if (m_targets[t].actions[i] && m_targets[t].actions[i]->getTag() == tag) removeAt(m_targets[t], i);
    }
    --m_updating;
    if (!m_updating) compact();
}

void ActionManager::removeAllActions() {
    ++m_updating;  // compacted after the loop, as above
    for (size_t t = 0; t < m_targets.size(); ++t)
        for (size_t i = 0; i < m_targets[t].actions.size(); ++i) removeAt(m_targets[t], i);
    --m_updating;
    if (!m_updating) m_targets.clear();
}

Action* ActionManager::getActionByTag(int tag, const void* target) const {
    const TargetEntry* e = find(target);
    if (!e) return nullptr;
    for (auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const void* target) const {
    const TargetEntry* e = find(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](auto& a) { return a; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : m_targets) n += getNumberOfRunningActionsInTarget(e.target);
    return n;
}

// Without an entry nothing is remembered: a target with no actions has its paused state passed to
// addAction() instead.
void ActionManager::pauseTarget(const void* target) {
    if (TargetEntry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const void* target) {
    if (TargetEntry* e = find(target)) e->paused = false;
}

void ActionManager::compact() {
    if (!m_needsCompact) return;  // nothing was removed: every slot is live
    m_needsCompact = false;
    // Order is kept: slots A, null, C become A, C. An entry left with no actions goes, and its
    // paused flag with it.
    for (auto& e : m_targets)
        e.actions.erase(std::remove(e.actions.begin(), e.actions.end(), nullptr), e.actions.end());
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(), [](auto& e) { return e.actions.empty(); }),
                    m_targets.end());
}

void ActionManager::update(float dt) {
    ++m_updating;
    // Indexes, not iterators: steps may add targets and actions (appended, stepped at once
    // with their first tick) or remove them (slots nulled).
    for (size_t t = 0; t < m_targets.size(); ++t) {
        if (m_targets[t].paused) continue;
        for (size_t i = 0; i < m_targets[t].actions.size(); ++i) {
            // Held here because the step may remove this very action.
            RefPtr<Action> a = m_targets[t].actions[i];
            if (!a) continue;
            a->step(dt);
            if (t >= m_targets.size() || i >= m_targets[t].actions.size()) break;
            // Looked up afresh, as the step may have moved the slots. If the action removed itself
            // the slot is null now, and the comparison keeps stop() from running a second time.
            if (m_targets[t].actions[i].get() == a.get() && a->isDone()) removeAt(m_targets[t], i);
            // A step that pauses its own target holds back that target's later actions in this
            // same pass.
            if (m_targets[t].paused) break;
        }
    }
    --m_updating;
    if (!m_updating) compact();
}

}  // namespace engine
