#include "android/main.h"

#include <memory>

#include "android/JavaLauncher.h"
#include "app/AppDelegate.h"
#include "platform/JavaBridge.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/platform/JniHost.h"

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

void garage_native_surface_created() {
    if (!s_delegate || !engine::Director::hasInstance()) return;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        ENGINE_LOG_INFO("main", "new GL context: every GL object is made again");
        view->contextRecreated();
    }
}

void garage_native_surface_changed(int width, int height) {
    if (!s_delegate || width <= 0 || height <= 0 || !engine::Director::hasInstance()) return;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
        view->setFrameSize(float(width), float(height));
}
}

// Called by the VM when Java loads the library (System.loadLibrary), on that Java thread:
// keeps the VM for the JNI host, binds the natives of the shell and of the launcher before
// any of their classes is initialised, and answers JNI 1.6.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    if (!engine::JniHost::attachExisting(vm)) return JNI_ERR;
    registerJavaNatives();
    launcher::registerNatives();
    ENGINE_LOG_DEBUG("jni", "library loaded by Java: natives bound");
    return JNI_VERSION_1_6;
}
