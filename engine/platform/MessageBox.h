// The engine's message box. The desktop has no native dialog: the box is logged under the
// tag "messagebox" ("title: text") and the last one is kept for tests to read.
#pragma once

#include <string>

namespace engine {

void showMessageBox(const std::string& text, const std::string& title);

struct MessageBoxRecord {
    std::string text;
    std::string title;
};
/// The most recent box, or empty fields when none was shown since the last clear.
MessageBoxRecord lastMessageBox();
/// How many boxes were shown since the last clear.
int messageBoxCount();
void clearMessageBoxes();

}  // namespace engine
