/*
 * Draws each engine frame into an offscreen framebuffer kept beside an SDL window, then shows that
 * picture in the window, whole or only where it changed. Flags and a shown size carried from frame
 * to frame say what the window and its back buffer still hold; render() reads them to choose the
 * cheapest correct way to show, while window events and a new context reset them so that the next
 * frame is shown again. Window events become engine touches, back keys and lifecycle calls. GL
 * work needs this view's context current, so drawing, reading back and teardown make it current
 * first, and GL objects go before the context they live in.
 */
#include "engine/render/SdlWindowGLView.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/render/GLFramebuffer.h"
#include "engine/render/GLRenderer.h"

namespace engine {

// Holds the SDL handles and the offscreen target, so the header needs neither SDL nor GL. The
// target belongs to the context: end() destroys it while that context is current, and
// contextRecreated() abandons it once the context is gone.
struct SdlWindowGLView::Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLFramebuffer target;
};

// Defined here, where Window and GLRenderer are complete types, because the unique_ptr members
// need them complete to delete them.
SdlWindowGLView::SdlWindowGLView() = default;

// After an explicit end() this does nothing more, since end() returns at once when m_window is
// empty.
SdlWindowGLView::~SdlWindowGLView() { end(); }

SdlWindowGLView* SdlWindowGLView::create(const std::string& title, int width, int height) {
    auto* view = new SdlWindowGLView();
    // Every failing path of initWindow() leaves m_window empty, so a view released here has no
    // window or context left to tear down.
    if (!view->initWindow(title, width, height)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

// The order matters: GL attributes come before the window and context they shape, the context must
// be current before the swap behaviour and swap interval are set, and the renderer comes last
// because it needs a working context.
bool SdlWindowGLView::initWindow(const std::string& title, int width, int height) {
    init(title, Size(float(width), float(height)));
    setDesignResolutionSize(1280.f, 720.f, ResolutionPolicy::SHOW_ALL);
    // SDL's own SIGINT/SIGTERM handlers would turn a stop into an event nobody may read;
    // what a signal does is the application's to decide.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENGINE_LOG_ERROR("render", "SDL video: %s", SDL_GetError());
        return false;
    }
    // Made only once the video subsystem has started: end() quits that subsystem exactly when
    // m_window exists, which keeps the two calls paired.
    m_window.reset(new Window);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The surface the application asked for before its view was made.
    const GLContextAttrs attrs = Application::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
    // A count of 4 asks for one multisample buffer with 4 samples; a count of 0 asks for none.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);
    m_window->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!m_window->window) {
        ENGINE_LOG_ERROR("render", "SDL window: %s", SDL_GetError());
        end();
        return false;
    }
    m_window->context = SDL_GL_CreateContext(m_window->window);
    if (!m_window->context) {
        ENGINE_LOG_ERROR("render", "GL ES 2 context: %s", SDL_GetError());
        end();
        return false;
    }
    SDL_GL_MakeCurrent(m_window->window, m_window->context);
    // Needs the new context to be current, as it asks EGL for the current display and surface.
    findPartialShow();
    // Vertical sync where the display has it (a virtual X server has none).
    m_vsync = SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() > 0;
    ENGINE_LOG_INFO("render", "window %dx%d, %s, %s", width, height, m_vsync ? "vertical sync" : "no vertical sync",
                    m_copySubBuffer  ? "changes shown by copying them to the window"
                    : m_keepsPicture ? "changes shown into the kept picture"
                                     : "shown whole each time");
    m_renderer.reset(new GLRenderer());
    if (!m_renderer->init()) {
        end();
        return false;
    }
    return true;
}

// Finds at most one way of showing parts of a frame, so m_keepsPicture and m_copySubBuffer are not
// both set. It only sets them on success and clears neither, so loseContext() resets them before
// calling it again.
void SdlWindowGLView::findPartialShow() {
    // EGL: a window surface asked to keep its picture across a swap.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE) {
        // The request may be refused, so the behaviour is read back and m_keepsPicture becomes
        // true only when the surface reports that it preserves its buffer.
        if (eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED)) {
            EGLint behaviour = 0;
            m_keepsPicture =
                eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED;
        }
        // With an EGL surface current the GLX path below cannot apply, whether or not the surface
        // keeps its picture.
        return;
    }
    // GLX on X11: GLX_MESA_copy_sub_buffer shows parts of the back buffer in the window.
    SDL_SysWMinfo info;
    // SDL reads the version from the struct before filling it in, so it has to be set ahead of the
    // query.
    SDL_VERSION(&info.version);
    // The subsystem is checked before the x11 fields are used, because they share a union with
    // those of other window systems.
    if (!SDL_GetWindowWMInfo(m_window->window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using QueryExtensions = const char* (*)(Display*, int);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const char* extensions = query ? query(info.info.x11.display, DefaultScreen(info.info.x11.display)) : nullptr;
    // The extension list decides, not the lookup below: GLX may hand back a non-null pointer for a
    // function the driver does not support.
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return;
    m_copySubBuffer = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    m_x11Display = info.info.x11.display;
    m_x11Window = info.info.x11.window;
}

bool SdlWindowGLView::isOpenGLReady() const { return m_window && m_renderer && m_renderer->isReady(); }

void SdlWindowGLView::setTitle(const std::string& title) {
    GLView::setTitle(title);
    if (m_window && m_window->window) SDL_SetWindowTitle(m_window->window, title.c_str());
}

// Resizing the window leads to a size event, which pollEvents() passes to GLView::setFrameSize and
// not to this override, so the window is not resized a second time.
void SdlWindowGLView::setFrameSize(float width, float height) {
    GLView::setFrameSize(width, height);
    if (m_window && m_window->window) SDL_SetWindowSize(m_window->window, int(std::lround(width)), int(std::lround(height)));
}

// Draws the changes into the offscreen target, then shows them. The flags set at the end describe
// what is now on screen and are what the next call decides by.
void SdlWindowGLView::render(const RenderQueue& queue) {
    if (!isOpenGLReady()) return;
    const auto start = std::chrono::steady_clock::now();
    SDL_GL_MakeCurrent(m_window->window, m_window->context);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window->window, &w, &h);
    if (w <= 0 || h <= 0 || !m_window->target.resize(w, h)) return;
    // The viewport is in frame (window) pixels; the drawable may have more on high-density screens.
    Rect vp = getViewportRect();
    // For a 1280 by 720 frame on a 2560 by 1440 drawable both factors are 2, so a viewport at (0,
    // 0) of 1280 by 720 becomes 2560 by 1440.
    const float kx = float(w) / m_frameSize.width, ky = float(h) / m_frameSize.height;
    vp = Rect(vp.origin.x * kx, vp.origin.y * ky, vp.size.width * kx, vp.size.height * ky);
    // The offscreen target keeps the last picture: only what changed is drawn again, and an
    // unchanged frame is neither drawn nor shown again (the window keeps showing it) unless
    // the window system asked for its picture again (shown, uncovered).
    m_waitedForRefresh = false;
    m_window->target.bind();
    const GLRenderer::Drawn drawn = m_renderer->renderChanges(queue, w, h, vp, getDesignResolutionSize());
    // What is left of the frame's time readies pictures for the frames to come.
    m_renderer->prepareAhead(start + GLRenderer::kPrepareAhead);
    // An unchanged frame stops here unless the window system wants the picture again; then the
    // kept target is shown whole, because changesOnly is false while m_needsPresent is set.
    if (drawn == GLRenderer::Drawn::Unchanged) {
        ++m_framesUnchanged;
        if (!m_needsPresent) return;
    } else {
        ++m_framesDrawn;
    }
    // Framebuffer 0 is the window's own back buffer; the target is now only a texture to draw
    // from.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A window that shows the last frame needs only the changed parts: copied straight to
    // the window where the driver can, else into a back buffer that keeps the last frame.
    const bool changesOnly = m_showsLast && !m_needsPresent && drawn == GLRenderer::Drawn::Partly &&
                             w == m_shownWidth && h == m_shownHeight;
    // Parts alone are enough only if the window holds the previous frame at this same size. After
    // a resize from 1280 by 720 to 1600 by 900 the sizes differ and the whole picture is shown.
    const std::vector<GLRenderer::PixelRect>& changed = m_renderer->getLastDirtyRects();
    if (changesOnly && m_copySubBuffer) {
        // The changed parts are drawn into the back buffer first, since the copies below take them
        // from there. No swap happens on this path, so m_waitedForRefresh stays false.
        m_renderer->drawFullscreen(m_window->target.colorTexture(), w, h, &changed);
        // Corners become an origin and a size: x0 = 10 and x1 = 50 give a width of 40.
        for (const GLRenderer::PixelRect& r : changed)
            m_copySubBuffer(m_x11Display, m_x11Window, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    } else {
        // A null list draws the whole picture. Drawing only the changed parts also requires a back
        // buffer that still holds the last frame, or the swap would show stale pixels around them.
        m_renderer->drawFullscreen(m_window->target.colorTexture(), w, h,
                                   changesOnly && m_keepsPicture && m_backHoldsLast ? &changed : nullptr);
        const auto swapStart = std::chrono::steady_clock::now();
        SDL_GL_SwapWindow(m_window->window);
        // A swap that returns at once did not wait for a refresh, whatever the driver claims.
        m_waitedForRefresh = m_vsync && std::chrono::steady_clock::now() - swapStart >= std::chrono::milliseconds(4);
        // After a swap the back buffer's contents are undefined unless the surface preserves them.
        m_backHoldsLast = m_keepsPicture;
    }
    m_needsPresent = false;
    m_showsLast = true;
    m_shownWidth = w;
    m_shownHeight = h;
}

FrameCost SdlWindowGLView::getLastFrameCost() const { return m_renderer ? m_renderer->getLastFrameCost() : FrameCost{}; }

// Reads the offscreen target, not the window, so the result does not depend on what covers the
// window. Width and height are written only on success.
bool SdlWindowGLView::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) {
    if (!isOpenGLReady() || !m_window->target.isComplete()) return false;
    SDL_GL_MakeCurrent(m_window->window, m_window->context);
    if (!m_window->target.readPixels(rgba)) return false;
    width = m_window->target.width();
    height = m_window->target.height();
    return true;
}

// Empties SDL's queue, calling the dispatcher and lifecycle handler directly from the loop as each
// event is met.
void SdlWindowGLView::pollEvents() {
    if (!m_window) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                m_shouldClose = true;
                break;
            case SDL_WINDOWEVENT:
                // A window loseContext() destroyed may still have events on the way.
                if (e.window.windowID && e.window.windowID != SDL_GetWindowID(m_window->window)) break;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    m_shouldClose = true;
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_minimised) {
                    // m_minimised lets the handler run once per change: a restore that arrives as
                    // both RESTORED and SHOWN reports the foreground only the first time.
                    m_minimised = true;
                    if (m_lifecycle) m_lifecycle(true);
                } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                           m_minimised) {
                    m_minimised = false;
                    if (m_lifecycle) m_lifecycle(false);
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The window already has this size, so only the base class is told.
                    GLView::setFrameSize(float(e.window.data1), float(e.window.data2));
                }
                // Stands apart from the chain above because a restore both ends the minimised
                // state and needs the picture shown again.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    m_needsPresent = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !m_mouseDown) {
                    m_mouseDown = true;
                    // The point is remembered so that loseContext() can cancel the touch where the
                    // finger last was.
                    m_touchAt = windowToDesign(Vec2(float(e.button.x), float(e.button.y)));
                    dispatcher->handleTouchesBegin({0}, {m_touchAt});
                }
                break;
            case SDL_MOUSEMOTION:
                // Movement with no button held is not a touch and is dropped.
                if (m_mouseDown) {
                    m_touchAt = windowToDesign(Vec2(float(e.motion.x), float(e.motion.y)));
                    dispatcher->handleTouchesMove({0}, {m_touchAt});
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only for a press still held, so one that follows
                // loseContext()'s cancel is ignored.
                if (e.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                    m_mouseDown = false;
                    dispatcher->handleTouchesEnd({0}, {windowToDesign(Vec2(float(e.button.x), float(e.button.y)))});
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Key repeats are skipped, so holding the key sends one press and, when let go,
                // one release.
                if (e.key.repeat == 0 &&
                    (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK)) {
                    EventKeyboard key(EventKeyboard::KeyCode::KEY_BACK, e.type == SDL_KEYDOWN);
                    dispatcher->dispatchEvent(&key);
                }
                break;
            default:
                break;
        }
    }
}

// Goes from the inside out: GL objects while their context is current, then the context, the
// window and the video subsystem.
void SdlWindowGLView::end() {
    if (!m_window) return;
    if (m_window->context) {
        SDL_GL_MakeCurrent(m_window->window, m_window->context);
        m_window->target.destroy();
        m_renderer.reset();
        SDL_GL_DeleteContext(m_window->context);
    }
    // Covers a view that has no context; after the branch above it has nothing left to do.
    m_renderer.reset();
    if (m_window->window) SDL_DestroyWindow(m_window->window);
    m_window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindowGLView::contextRecreated() {
    if (!m_window || !m_renderer || !m_renderer->contextLost()) return;
    // The size is read before the target is abandoned, so that the new one can be made to match.
    const int w = m_window->target.width(), h = m_window->target.height();
    m_window->target.abandon();
    m_window->target.resize(w, h);
    // The window's own picture is new too: shown whole next time.
    m_showsLast = m_backHoldsLast = false;
    m_needsPresent = true;
}

// Nothing here deletes single GL objects: the context takes them along, and contextRecreated()
// then has the renderer and target start afresh in the new one. On failure the renderer is dropped
// too, so isOpenGLReady() turns false.
bool SdlWindowGLView::loseContext(bool drawAgain) {
    if (!isOpenGLReady() || !m_window->context) return false;
    if (m_mouseDown) {
        // The surface under the finger is gone, as a phone cancels the touches on it.
        m_mouseDown = false;
        Director::getInstance()->getEventDispatcher()->handleTouchesCancel({0}, {m_touchAt});
    }
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window->window, &x, &y);
    SDL_GetWindowSize(m_window->window, &w, &h);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                         (m_minimised ? SDL_WINDOW_MINIMIZED : SDL_WINDOW_SHOWN);
    // Copied into a string because SDL's pointer does not outlive the window destroyed below.
    const std::string title = SDL_GetWindowTitle(m_window->window);
    // The context goes with every object in it, nothing deleted first, then the window.
    SDL_GL_MakeCurrent(m_window->window, nullptr);
    SDL_GL_DeleteContext(m_window->context);
    m_window->context = nullptr;
    SDL_DestroyWindow(m_window->window);
    // These describe the old window; left in place, they would survive if the new one offers no
    // partial showing.
    m_copySubBuffer = nullptr;
    m_x11Display = nullptr;
    m_x11Window = 0;
    m_keepsPicture = false;
    m_window->window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    m_window->context = m_window->window ? SDL_GL_CreateContext(m_window->window) : nullptr;
    if (!m_window->context) {
        ENGINE_LOG_ERROR("render", "no new window and GL ES 2 context after the loss: %s", SDL_GetError());
        m_renderer.reset();
        if (m_window->window) SDL_DestroyWindow(m_window->window);
        // m_window itself stays, so a later end() still quits the video subsystem.
        m_window->window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(m_window->window, m_window->context);
    findPartialShow();
    m_vsync = SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() > 0;
    contextRecreated();
    if (drawAgain) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(m_window->window, &dw, &dh);
        // contextRecreated() made the target at its old size, while the new window's drawable may
        // differ. If this or the redraw fails, m_needsPresent stays set and the next render()
        // shows the whole picture.
        if (m_window->target.resize(dw, dh)) {
            m_window->target.bind();
            if (m_renderer->redrawLastFrame(dw, dh)) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                m_renderer->drawFullscreen(m_window->target.colorTexture(), dw, dh);
                SDL_GL_SwapWindow(m_window->window);
                m_backHoldsLast = m_keepsPicture;
                m_showsLast = true;
                m_needsPresent = false;
                m_shownWidth = dw;
                m_shownHeight = dh;
            }
        }
    }
    return true;
}

}  // namespace engine
