// Steps the running actions of every node, once per frame, from the scheduler.
// Targets are visited in the order they first ran an action; each target's actions in the
// order they were run. An action stopped while actions are being stepped is stopped at
// once and dropped after the step.
#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const void* target);
    void removeActionByTag(int tag, const void* target);
    void removeAllActionsByTag(int tag, const void* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const void* target) const;
    size_t getNumberOfRunningActionsInTarget(const void* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);

    void update(float dt);

private:
    struct TargetEntry {
        const void* target;
        bool paused;
        std::vector<RefPtr<Action>> actions;  // null slots: removed during a step
    };
    TargetEntry* find(const void* target);
    const TargetEntry* find(const void* target) const;
    void removeAt(TargetEntry& entry, size_t index);
    void compact();

    std::vector<TargetEntry> m_targets;
    int m_updating = 0;
    bool m_needsCompact = false;  // a slot was nulled since the last compact
};

}  // namespace engine
