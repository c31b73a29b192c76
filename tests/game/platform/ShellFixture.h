// A real JVM (one per process, checked JNI) with one of the shells on the class path, a
// headless director with an empty running scene, a fresh key-value store, and direct JNI
// access to the recording shell's TestShell, independent of the bridge under test.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

namespace shelltest {

bool startVm();

/// Calls TestShell.<method>(String...)-style statics; "" when TestShell is not loaded.
std::string testShellString(const char* method, const char* signature, const std::vector<std::string>& args);
std::vector<std::string> shellCalls();
void clearShell();
void setResult(const std::string& method, const std::string& value);
/// Fires a native entry from a new Java thread and waits for the thread; "" on success.
std::string fire(const std::string& entry);
std::string lastArgCodePoints(int index);

class ShellTest : public ::testing::Test {
protected:
    /// The shell jar the test runs against (the recording shell unless overridden).
    virtual const char* shellJar() const { return GARAGE_TEST_SHELL_JAR; }
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<engine::HeadlessDriver> driver;
    engine::Scene* scene = nullptr;
    std::string storeDir;
};

}  // namespace shelltest
