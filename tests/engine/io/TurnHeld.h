// Holds the store's checkpoint thread inside the writer's turn, so that the sets made
// meanwhile go to the side log.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/io/StoreCheckpointer.h"
#include "engine/io/UserDefault.h"

namespace testing_io {

// Holds the checkpoint thread inside the writer's turn until released (or the end of the
// test); the store is closed at the end.
class TurnHeld {
public:
    TurnHeld() {
        s_held = this;
        engine::StoreCheckpointer::setTurnHook(&TurnHeld::hold);
    }
    ~TurnHeld() {
        release();
        engine::StoreCheckpointer::setTurnHook(nullptr);
        engine::UserDefault::destroyInstance();
        s_held = nullptr;
    }
    // Sets back to back until the thread is in its turn.
    bool reach(engine::UserDefault* store) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
            store->setIntegerForKey("filler", i);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_inTurn) return true;
        }
        return false;
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    static void hold() {
        TurnHeld* self = s_held;
        std::unique_lock<std::mutex> lock(self->m_mutex);
        self->m_inTurn = true;
        self->m_changed.wait(lock, [&] { return self->m_released; });
    }
    static inline TurnHeld* s_held = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inTurn = false;
    bool m_released = false;
};

}  // namespace testing_io
