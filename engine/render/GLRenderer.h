// GLRenderer: the OpenGL ES 2 backend. Draws a frame's RenderQueue into the framebuffer
// bound at the time of the call: clears it to black, maps the design area onto the viewport
// (the rest stays black), and runs the DrawList: one glDrawElements per batch, stencil bit
// planes for clipping regions (up to 8 nested), alpha-tested shader variants for stencil writes.
//
// Textures are straight alpha. A Texture2D is uploaded from its CPU pixels the first time it
// is drawn (or when prepareTexture is called), on the calling (main) thread; its GL texture
// goes when the Texture2D is destroyed. A picture larger than the GPU's limit is logged once
// and drawn as nothing. Once uploaded, a texture whose pixels can be had again lets its CPU
// copy go (Texture2D::releasePixels).
//
// A lost context (contextLost(): a phone's surface made again with a new context) takes
// every GL object with it. The next call that draws or uploads makes them all again first:
// the programs and buffers, and every texture uploaded before, from its pixels, its file
// (read on a few threads at once) or its source, with its filtering. Nodes and textures keep
// their identity; nothing above the renderer notices.
//
// Needs a current GL ES 2 context for every call except construction and destruction's
// bookkeeping; the surfaces (HeadlessGLView, SdlWindowGLView) make theirs current first.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/GLView.h"
#include "engine/core/RenderQueue.h"

namespace engine {

class Texture2D;

class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    /// A rectangle of target pixels, GL's (rows from the bottom): [x0, x1) x [y0, y1).
    struct PixelRect {
        int x0, y0, x1, y1;
    };

    /// Compiles the shaders and makes the buffers; false (logged) when the context cannot.
    bool init();
    /// True once init() succeeded (also while a lost context's objects wait to be made again).
    bool isReady() const;

    /// The context the renderer's objects lived in is gone and the current one is new: the
    /// names held are forgotten, never deleted (they died with their context; deleting them in
    /// the new one would delete what got them there). False, and nothing forgotten, when the
    /// current context still has the renderer's objects. Needs the new context current.
    bool contextLost();
    /// True from contextLost() until the objects are made again.
    bool isContextLost() const;
    /// What the last making again after a loss did.
    struct ContextRestore {
        size_t textures = 0;   ///< textures uploaded again
        size_t readAgain = 0;  ///< of them, pixels read again from their files
        size_t madeAgain = 0;  ///< made again by their sources (labels, the painted body)
        size_t kept = 0;       ///< uploaded from pixels kept on the CPU side
        double seconds = 0.;   ///< the making again (programs, buffers, textures), wall clock
    };
    const ContextRestore& getLastRestore() const;
    /// Draws the last frame drawn again, whole, into the bound target of the same size (a
    /// target made again after a loss); false when there is none (nothing drawn yet, a
    /// texture it drew went since, or the size differs).
    bool redrawLastFrame(int width, int height);

    /// Draws `queue` into the bound framebuffer of `width` by `height` pixels; `viewport` is
    /// where the design area goes, in pixels from the top-left (GLView::getViewportRect()).
    /// Always draws all, and remembers the frame for renderChanges().
    void render(const RenderQueue& queue, int width, int height, const Rect& viewport, const Size& designSize);
    /// What renderChanges() did.
    enum class Drawn { Unchanged, Partly, Whole };
    /// Draws `queue` as render() does where it differs from the last frame drawn into the
    /// same target, which keeps the rest: nothing when the commands (textures, shaders,
    /// blends, clipping), vertices (positions, texture coordinates, colours) and indices are
    /// the same, the same size and viewport, no texture destroyed, no filter or drawing mode
    /// changed since (texture pixels never change once made); only the areas of the commands
    /// that changed (old and new place, at most kMaxDirtyRects rectangles under half the
    /// screen, each cleared and drawn with the whole list under a scissor) when the commands
    /// are the same but for their vertices or textures; else all of it.
    Drawn renderChanges(const RenderQueue& queue, int width, int height, const Rect& viewport, const Size& designSize);
    static constexpr size_t kMaxDirtyRects = 8;
    /// Makes the next renderChanges() draw all (the surface lost or remade its picture).
    void forgetLastFrame();

    /// Draws a GL texture over the whole bound framebuffer, its first row at the bottom
    /// (used to show an offscreen frame in a window); with `rects`, only inside them.
    void drawFullscreen(unsigned glTexture, int width, int height, const std::vector<PixelRect>* rects = nullptr);
    /// Where the last renderChanges() drew when it drew Partly.
    const std::vector<PixelRect>& getLastDirtyRects() const;

    /// Uploads the texture now if it is not yet; false when it cannot be drawn (too large).
    bool prepareTexture(Texture2D* texture);
    /// Readies textures of the texture cache ahead of the frames that draw them, one after
    /// another until `deadline`: uploads them and reads where their pictures are clear or
    /// opaque (the overdraw cuts). The surfaces call it after each frame with what is left
    /// of a few milliseconds, so that pictures loaded during a loading bar are on the GPU
    /// before the first frame that shows them. True when none is left to ready.
    bool prepareAhead(std::chrono::steady_clock::time_point deadline);
    /// The part of a frame the surfaces give prepareAhead (counted from the frame's start).
    static constexpr std::chrono::milliseconds kPrepareAhead{4};
    /// The largest width or height uploaded: the GPU's limit, or a smaller one set here
    /// (0 restores the GPU's).
    int getMaxTextureSize() const;
    void setTextureSizeLimit(int pixels);

    /// The overdraw cuts of DrawList (on by default): what cannot be seen is not drawn and
    /// opaque pieces are drawn without blending. Off draws every command as it came.
    void setOverdrawCuts(bool on);
    bool getOverdrawCuts() const;

    /// Blocks until the GPU has finished everything drawn so far (benchmarks, timing).
    void finish();

    /// Draw calls of the last frame (triangle batches).
    size_t getLastDrawCalls() const;
    /// What the last frame drew: draw calls, texture binds, quads and the fill of the design
    /// area (only what reached the GPU: a picture drawn as nothing counts nothing).
    FrameCost getLastFrameCost() const;
    /// Textures uploaded and alive.
    size_t getTextureCount() const;
    /// The pixel bytes of the textures uploaded (4 a pixel), and of them what their CPU side
    /// still holds (the pixels that cannot be had again).
    struct TextureMemory {
        size_t uploaded = 0;
        size_t heldOnCpu = 0;
    };
    TextureMemory getTextureMemory() const;

private:
    void draw(const RenderQueue& queue, int width, int height, const Rect& viewport, const Size& designSize,
              const std::vector<PixelRect>* rects);
    static void mergeRects(std::vector<PixelRect>& rects);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
