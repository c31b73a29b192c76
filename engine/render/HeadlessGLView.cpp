/*
 * Runs a GLView without a window: one EGL display is shared by the process, while a view has its
 * own context, renderer and offscreen target. Creation goes display, config, context, make
 * current, renderer, target, and a failure on the way undoes what was built. Methods that touch GL
 * go through makeCurrent first, so several views can take turns on one thread. After a lost
 * context, loseContext makes a new one and contextRecreated has the renderer and the target start
 * again in it. Teardown runs in end, which deletes GL objects while their context is still
 * current.
 */
#include "engine/render/HeadlessGLView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/render/GLFramebuffer.h"
#include "engine/render/GLRenderer.h"

namespace engine {

namespace {

// One EGL display for the process: terminating it while another view still uses it would
// pull the contexts from under that view.
EGLDisplay surfacelessDisplay() {
    // The lambda runs once, on the first call, and its result is kept even when it is
    // EGL_NO_DISPLAY: after a failure, later views fail too without another try.
    static EGLDisplay display = [] {
        // Without a GPU Mesa picks llvmpipe.
        EGLDisplay dpy = EGL_NO_DISPLAY;
        // An extension entry point has to be looked up at run time; when the lookup gives null,
        // dpy stays EGL_NO_DISPLAY and the older path below is taken.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (dpy == EGL_NO_DISPLAY) {
            // Older loaders: choose the platform through the environment, unless the caller did.
            setenv("EGL_PLATFORM", "surfaceless", 0);
            dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        }
        if (dpy == EGL_NO_DISPLAY) return dpy;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(dpy, &major, &minor)) {
            ENGINE_LOG_ERROR("render", "eglInitialize failed (0x%x)", eglGetError());
            return EGL_NO_DISPLAY;
        }
        ENGINE_LOG_INFO("render", "EGL %d.%d surfaceless (%s)", major, minor, eglQueryString(dpy, EGL_VENDOR));
        return dpy;
    }();
    return display;
}

}  // namespace

// The config is kept after creation because loseContext needs it to make a second context. The
// display is borrowed from surfacelessDisplay and is not terminated with the view.
struct HeadlessGLView::Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    GLFramebuffer target;
};

namespace {
// Raised in makeContext, lowered in loseContext and end; code that creates or destroys a context
// must keep it in step.
int g_liveContexts = 0;
}

int HeadlessGLView::getLiveContexts() { return g_liveContexts; }

HeadlessGLView::HeadlessGLView() = default;

HeadlessGLView::~HeadlessGLView() { end(); }

HeadlessGLView* HeadlessGLView::create(int width, int height) {
    auto* view = new HeadlessGLView();
    if (!view->initHeadless(width, height)) {
        // Not yet autoreleased, so this release drops the reference that new gave.
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool HeadlessGLView::initHeadless(int width, int height) {
    init("headless", Size(float(width), float(height)));
    setDesignResolutionSize(1280.f, 720.f, ResolutionPolicy::SHOW_ALL);

    EGLDisplay dpy = surfacelessDisplay();
    if (dpy == EGL_NO_DISPLAY) {
        ENGINE_LOG_ERROR("render", "no EGL display for a headless surface");
        return false;
    }
    // The surface type is given as 0 because EGL would otherwise ask for window support by
    // default, and drawing here goes to a framebuffer object.
    const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(dpy, configAttrs, &config, 1, &count) || count == 0) {
        // Some drivers list no config without a surface type; any ES 2 config will do.
        const EGLint anyAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        if (!eglChooseConfig(dpy, anyAttrs, &config, 1, &count) || count == 0) {
            ENGINE_LOG_ERROR("render", "no EGL config for OpenGL ES 2");
            return false;
        }
    }
    // eglCreateContext makes a context for the API bound on the thread, so this comes before
    // makeContext.
    eglBindAPI(EGL_OPENGL_ES_API);
    m_context.reset(new Context);
    m_context->display = dpy;
    m_context->config = config;
    if (!makeContext()) {
        m_context.reset();
        return false;
    }
    if (!makeCurrent()) {
        ENGINE_LOG_ERROR("render", "surfaceless eglMakeCurrent failed (0x%x)", eglGetError());
        // From here on a context exists and is counted, so end undoes it; resetting m_context
        // alone would leak it.
        end();
        return false;
    }
    m_renderer.reset(new GLRenderer());
    if (!m_renderer->init() || !m_context->target.resize(width, height)) {
        end();
        return false;
    }
    return true;
}

// Creates and counts the context but does not bind it; callers follow with makeCurrent. It shares
// no objects with other contexts.
bool HeadlessGLView::makeContext() {
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(m_context->display, m_context->config, EGL_NO_CONTEXT, contextAttrs);
    if (ctx == EGL_NO_CONTEXT) {
        ENGINE_LOG_ERROR("render", "eglCreateContext failed (0x%x)", eglGetError());
        return false;
    }
    m_context->context = ctx;
    ++g_liveContexts;
    return true;
}

bool HeadlessGLView::loseContext(bool drawAgain) {
    if (!m_context || m_context->context == EGL_NO_CONTEXT || !m_renderer) return false;
    // As on a phone: the context goes with every object in it, nothing deleted first.
    eglMakeCurrent(m_context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // EGL puts off destroying a context that is still current, hence the unbinding just before.
    eglDestroyContext(m_context->display, m_context->context);
    m_context->context = EGL_NO_CONTEXT;
    --g_liveContexts;
    if (!makeContext() || !makeCurrent()) {
        ENGINE_LOG_ERROR("render", "no new headless GL context after the loss");
        end();
        return false;
    }
    contextRecreated();
    // The target made again has lost its picture; without drawAgain it gets one at the next
    // render.
    if (drawAgain && m_context->target.isComplete())
        m_renderer->redrawLastFrame(m_context->target.width(), m_context->target.height());
    return true;
}

void HeadlessGLView::contextRecreated() {
    // contextLost compares against the current context, so makeCurrent has to come first. When it
    // answers false the objects are still valid and the target keeps its picture.
    if (!m_renderer || !makeCurrent() || !m_renderer->contextLost()) return;
    GLFramebuffer& target = m_context->target;
    // Read before abandon, so that the new target gets the old one's size.
    const int w = target.width(), h = target.height();
    target.abandon();
    target.resize(w, h);
}

bool HeadlessGLView::makeCurrent() {
    if (!m_context || m_context->context == EGL_NO_CONTEXT) return false;
    if (eglGetCurrentContext() == m_context->context) return true;
    return eglMakeCurrent(m_context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context->context) == EGL_TRUE;
}

bool HeadlessGLView::isOpenGLReady() const { return m_renderer && m_renderer->isReady(); }

void HeadlessGLView::setFrameSize(float width, float height) {
    GLView::setFrameSize(width, height);
    // Before the renderer is ready or after end, only the base class takes the new size. Otherwise
    // the target follows it, rounded to whole pixels: 1279.6 gives 1280.
    if (isOpenGLReady() && makeCurrent())
        m_context->target.resize(int(std::lround(width)), int(std::lround(height)));
}

void HeadlessGLView::render(const RenderQueue& queue) {
    if (!isOpenGLReady() || !makeCurrent()) return;
    // Taken before drawing, so drawing uses up the same 4 ms: after 3 ms of it about 1 ms is left
    // for prepareAhead, after 5 ms the deadline has already passed.
    const auto start = std::chrono::steady_clock::now();
    GLFramebuffer& target = m_context->target;
    if (!target.isComplete()) return;
    // The target keeps the last picture: only what changed is drawn again.
    target.bind();
    const GLRenderer::Drawn drawn = m_renderer->renderChanges(queue, target.width(), target.height(),
                                                              getViewportRect(), getDesignResolutionSize());
    // What is left of the frame's time readies pictures for the frames to come.
    m_renderer->prepareAhead(start + GLRenderer::kPrepareAhead);
    // Partly and Whole both count as drawn.
    if (drawn == GLRenderer::Drawn::Unchanged) {
        ++m_framesUnchanged;
        return;
    }
    ++m_framesDrawn;
    // Nothing ever presents an offscreen target, and a driver such as llvmpipe keeps every
    // command of an unflushed frame queued: without this, its memory grows by the size of
    // each frame until it stalls.
    glFlush();
}

FrameCost HeadlessGLView::getLastFrameCost() const { return m_renderer ? m_renderer->getLastFrameCost() : FrameCost{}; }

bool HeadlessGLView::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) {
    if (!isOpenGLReady() || !makeCurrent()) return false;
    // The size is written after a successful read, so on failure the caller's width and height
    // stay as they were.
    if (!m_context->target.readPixels(rgba)) return false;
    width = m_context->target.width();
    height = m_context->target.height();
    return true;
}

// Can be called repeatedly: once m_context is gone it returns at once, which lets the destructor
// call it after an explicit end.
void HeadlessGLView::end() {
    if (!m_context) return;
    // Target and renderer go before the context that holds their GL objects. The other branch is
    // reached, for example, when loseContext could not make a new context.
    if (makeCurrent()) {
        m_context->target.destroy();
        m_renderer.reset();
    } else {
        m_renderer.reset();
    }
    eglMakeCurrent(m_context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // After a failed loseContext there is no context here and the count was already lowered;
    // lowering it again would make it one too small.
    if (m_context->context != EGL_NO_CONTEXT) {
        eglDestroyContext(m_context->display, m_context->context);
        --g_liveContexts;
    }
    m_context.reset();
}

}  // namespace engine
