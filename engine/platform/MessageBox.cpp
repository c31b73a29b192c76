/*
 * Logs a message box, then stores it as the latest and counts it in one process-wide record, whose
 * mutex lets several threads show, read and clear boxes.
 */
#include "engine/platform/MessageBox.h"

#include <mutex>

#include "engine/base/Log.h"

namespace engine {
namespace {
struct Boxes {
    std::mutex mutex;
    MessageBoxRecord last;
    int count = 0;
};
// Allocated on first use and never freed, so code running during static destruction still finds a
// live mutex.
Boxes& boxes() {
    static Boxes* b = new Boxes();
    return *b;
}
}  // namespace

void showMessageBox(const std::string& text, const std::string& title) {
    ENGINE_LOG_INFO("messagebox", "%s: %s", title.c_str(), text.c_str());
    std::lock_guard<std::mutex> lock(boxes().mutex);
    boxes().last = MessageBoxRecord{text, title};
    ++boxes().count;
}

MessageBoxRecord lastMessageBox() {
    std::lock_guard<std::mutex> lock(boxes().mutex);
    return boxes().last;
}

int messageBoxCount() {
    std::lock_guard<std::mutex> lock(boxes().mutex);
    return boxes().count;
}

void clearMessageBoxes() {
    std::lock_guard<std::mutex> lock(boxes().mutex);
    boxes().last = MessageBoxRecord{};
    boxes().count = 0;
}

}  // namespace engine
