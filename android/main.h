// The library's native entry: what the engine's Java glue calls once the library is
// loaded, and what the desktop runner calls at start. It creates the application delegate
// and keeps it for the life of the process; the engine reaches it as
// engine::Application::getInstance().
#pragma once

extern "C" {

/// Creates the application delegate, destroying one made by an earlier call. `env` is the
/// calling Java thread's JNIEnv* and `activity` the glue's activity object; they are passed as
/// void* so that nothing here needs jni.h. With an `env`, its VM becomes the JNI host's (the
/// one every call into Java uses) and the shell's natives are bound; null (the desktop runner)
/// keeps whatever VM the host already has, embedded or none. `activity` is not used.
void garage_native_init(void* env, void* activity);

/// Destroys the delegate (tests; otherwise it lives until the process ends). The delegate
/// itself is engine::Application::getInstance().
void garage_native_shutdown();

/// The glue's GLSurfaceView.Renderer.onSurfaceCreated after the first: the EGL context is new
/// and the old one gone with every GL object in it. Called on the GL thread with the new
/// context current; the view's renderer forgets the dead objects and makes them all again
/// before the next frame draws (a report for a context that kept them changes nothing).
/// Before garage_native_init (the first surface) it does nothing.
void garage_native_surface_created();

/// The glue's onSurfaceChanged: the surface is `width` by `height` pixels; the view's frame
/// and the design area's place in it follow. Sizes of 0 or less are ignored.
void garage_native_surface_changed(int width, int height);
}
