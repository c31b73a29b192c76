#include "android/main.h"

#include <memory>

#include "app/AppDelegate.h"
#include "platform/JavaBridge.h"
#include "engine/base/Log.h"

namespace {
std::unique_ptr<AppDelegate> s_delegate;
}

extern "C" {

void garage_native_init(void* env, void* /*activity*/) {
    ENGINE_LOG_DEBUG("main", "native entry: creating the application delegate");
    if (env) adoptJavaEnvironment(env);
    // The old delegate goes first, so at no time do two exist.
    s_delegate.reset();
    s_delegate = std::make_unique<AppDelegate>();
}

void garage_native_shutdown() { s_delegate.reset(); }
}
