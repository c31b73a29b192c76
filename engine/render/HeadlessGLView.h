// HeadlessGLView: a GLView that draws with OpenGL ES 2 without any display, through EGL's
// surfaceless platform (Mesa's llvmpipe on a machine without a GPU) into an offscreen target
// whose size is the frame size. Used by tests, screenshots and CI. Frames can be read back.
// The target keeps its picture from frame to frame: a frame is drawn where it differs from
// the last one (GLRenderer::renderChanges), an unchanged one not at all.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/GLView.h"

namespace engine {

class GLRenderer;

class HeadlessGLView : public GLView {
public:
    /// An autoreleased view with a frame of `width` by `height` pixels and the 1280 by 720
    /// show-all design resolution; nullptr (logged) when no EGL context can be made.
    static HeadlessGLView* create(int width = 1280, int height = 720);

    void setFrameSize(float width, float height) override;
    void render(const RenderQueue& queue) override;
    FrameCost getLastFrameCost() const override;
    bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height) override;
    bool isOpenGLReady() const override;
    void end() override;
    /// The renderer forgets its objects and the target is made again in the current context.
    void contextRecreated() override;
    /// A new EGL context in place of the view's (the old one destroyed first, with every
    /// object in it), reported through contextRecreated().
    bool loseContext(bool drawAgain) override;
    /// EGL contexts the headless views of the process hold now.
    static int getLiveContexts();

    /// Makes this view's context current on the calling thread.
    bool makeCurrent();
    GLRenderer* getRenderer() const { return m_renderer.get(); }

    ~HeadlessGLView() override;

private:
    HeadlessGLView();
    bool initHeadless(int width, int height);
    bool makeContext();
    struct Context;
    std::unique_ptr<Context> m_context;
    std::unique_ptr<GLRenderer> m_renderer;
};

}  // namespace engine
