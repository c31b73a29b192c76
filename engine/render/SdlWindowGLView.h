// SdlWindowGLView: a GLView in a desktop window (SDL2 with an OpenGL ES 2 context).
// Frames are drawn offscreen at the window's drawable size, shown in the window and kept
// for readPixels. A frame is drawn only where it differs from the last one
// (GLRenderer::renderChanges); an unchanged one is neither drawn nor shown again: the window
// keeps it, and shows it again when the window system asks (shown, restored, uncovered).
// A frame drawn only where it changed is shown by copying only those parts to the window
// where the driver can (GLX_MESA_copy_sub_buffer, or a surface that keeps its picture across
// a swap, EGL_BUFFER_PRESERVED); otherwise the whole frame is shown. pollEvents() turns
// window events into engine input:
//   - the left mouse button is one finger (touch id 0), converted from window pixels to
//     design points through windowToDesign;
//   - Escape and Backspace are the back key (KEY_BACK pressed and released);
//   - minimising and restoring the window call the lifecycle handler with true (to the
//     background) and false (back to the foreground);
//   - closing the window sets windowShouldClose().
// loseContext() destroys the window and its context and makes both again, as a phone's
// surface and context go in the background.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GLView.h"

struct _XDisplay;  // Xlib's Display

namespace engine {

class GLRenderer;

class SdlWindowGLView : public GLView {
public:
    /// An autoreleased window of `width` by `height` pixels with the 1280 by 720 show-all
    /// design resolution; nullptr (logged) when SDL has no video or no GL ES 2 context.
    static SdlWindowGLView* create(const std::string& title, int width = 1280, int height = 720);

    void setTitle(const std::string& title) override;
    void setFrameSize(float width, float height) override;
    void render(const RenderQueue& queue) override;
    FrameCost getLastFrameCost() const override;
    bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height) override;
    void pollEvents() override;
    bool windowShouldClose() const override { return m_shouldClose; }
    bool isOpenGLReady() const override;
    void end() override;
    /// The renderer forgets its objects and the target is made again in the current context.
    void contextRecreated() override;
    /// A new window (same place, size and title) with a new context in place of the old
    /// ones, destroyed first with every object in them; a finger held on the old window is
    /// cancelled. With `drawAgain` the last frame is drawn and shown at once.
    bool loseContext(bool drawAgain) override;

    /// Called with true when the window is minimised and false when it is restored.
    void setLifecycleHandler(std::function<void(bool toBackground)> handler) { m_lifecycle = std::move(handler); }
    GLRenderer* getRenderer() const { return m_renderer.get(); }
    /// True when showing the last frame evidently waited for a refresh: vertical sync, and
    /// a swap that took a quarter of a 60 Hz refresh or more.
    bool lastFrameWaitedForRefresh() const { return m_waitedForRefresh; }

    ~SdlWindowGLView() override;

private:
    SdlWindowGLView();
    bool initWindow(const std::string& title, int width, int height);
    struct Window;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<GLRenderer> m_renderer;
    std::function<void(bool)> m_lifecycle;
    bool m_shouldClose = false;
    bool m_mouseDown = false;
    Vec2 m_touchAt;  // where the finger was last, in design points
    bool m_minimised = false;
    bool m_needsPresent = true;  // the window system wants the picture shown again
    bool m_vsync = false;  // the driver says showing a frame waits for the display's refresh
    bool m_waitedForRefresh = false;
    // Showing only what changed: straight into the window (GLX_MESA_copy_sub_buffer), or
    // into a back buffer that keeps its picture across a swap (EGL_BUFFER_PRESERVED).
    void findPartialShow();
    using CopySubBuffer = void (*)(::_XDisplay*, unsigned long, int, int, int, int);
    CopySubBuffer m_copySubBuffer = nullptr;
    ::_XDisplay* m_x11Display = nullptr;
    unsigned long m_x11Window = 0;
    bool m_keepsPicture = false;
    bool m_backHoldsLast = false;  // the back buffer holds the last frame shown
    bool m_showsLast = false;      // the window shows the last frame drawn
    int m_shownWidth = 0, m_shownHeight = 0;
};

}  // namespace engine
