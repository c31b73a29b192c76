// The library's native entry: what the engine's Java glue calls once the library is
// loaded, and what the desktop runner calls at start. It creates the application delegate
// and keeps it for the life of the process; the engine reaches it as
// engine::Application::getInstance().
#pragma once

extern "C" {

/// Creates the application delegate, destroying one made by an earlier call. `env` and
/// `activity` are the JNIEnv* and the activity object of the Java glue (null on the
/// desktop); they are passed as void* so that nothing here needs jni.h, and are not used.
void garage_native_init(void* env, void* activity);

/// Destroys the delegate (tests; otherwise it lives until the process ends). The delegate
/// itself is engine::Application::getInstance().
void garage_native_shutdown();
}
