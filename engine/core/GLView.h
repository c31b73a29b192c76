// GLView: the surface the director draws into, with the design resolution and its policy.
// This base keeps the geometry (frame size in pixels, design size, viewport, conversion
// of window pixels to design points) and draws nothing; the headless surface and the
// desktop window (engine/render, engine/platform) derive from it and draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace engine {

class RenderQueue;

/// What drawing a frame cost: the GPU work its draw list asked for. `fill` is the area the
/// frame's triangles cover inside the design area, each clipped to it on its own, over the
/// design area (1.0: every pixel drawn once; overlaps count as often as they are drawn).
struct FrameCost {
    size_t drawCalls = 0;
    size_t textureBinds = 0;
    size_t quads = 0;  ///< triangles / 2
    double fill = 0.;
    double redrawn = 0.;  ///< the share of the screen drawn again (1: all of it; less: only what changed)
};

enum class ResolutionPolicy {
    SHOW_ALL,  ///< the whole design area is visible, aspect kept, bars fill the rest
    EXACT_FIT,
    NO_BORDER,
};

class GLView : public Ref {
public:
    /// A view of the platform's kind: whatever the registered factory makes (the desktop
    /// runner registers its window), else a view with no surface (logic tests).
    static GLView* create(const std::string& title);
    static GLView* createWithRect(const std::string& title, const Rect& rect);
    using Factory = std::function<GLView*(const std::string& title, const Rect& rect)>;
    static void setFactory(Factory factory);
    bool init(const std::string& title, const Size& frameSize);

    virtual void setFrameSize(float width, float height);
    Size getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    /// The part of the frame the design area occupies, in window pixels (y down).
    Rect getViewportRect() const { return m_viewport; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// Window pixels (origin top-left, y down) to design points (origin bottom-left, y up).
    Vec2 windowToDesign(const Vec2& pixel) const;

    const std::string& getViewName() const { return m_title; }
    virtual void setTitle(const std::string& title) { m_title = title; }

    /// Draws one frame's commands. The base view draws nothing.
    virtual void render(const RenderQueue& queue);
    /// What the last drawn frame cost; all zero before the first or without a surface.
    virtual FrameCost getLastFrameCost() const { return {}; }
    /// Frames handed to render() that the surface drew, and those it did not draw because
    /// they equalled the picture it already had (it showed that one again, or kept it).
    uint64_t getFramesDrawn() const { return m_framesDrawn; }
    uint64_t getFramesUnchanged() const { return m_framesUnchanged; }
    /// Reads the last frame back as RGBA rows top to bottom; false without a surface.
    virtual bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height);
    /// Platform events (window, mouse, keys) for the current frame. The base view has none.
    virtual void pollEvents() {}
    /// True once the window was asked to close.
    virtual bool windowShouldClose() const { return false; }
    virtual bool isOpenGLReady() const { return false; }
    virtual void end() {}

    /// The platform's glue reports that the GL context this view draws with is new and the
    /// one before it gone with everything in it (a phone's surface made again after the
    /// background): every GL object is made again before the next frame draws. Called on the
    /// drawing thread with the new context current. The base view has no context.
    virtual void contextRecreated() {}
    /// Destroys the GL context (and a window's surface) and makes a new one, as a phone does
    /// in the background, and reports it as the glue would (contextRecreated()). With
    /// `drawAgain`, the last frame is drawn again at once, which makes the objects again, so
    /// the surface shows the same picture at the same scene time; without, the next frame
    /// does. False when the view has no context to lose.
    virtual bool loseContext(bool drawAgain) {
        (void)drawAgain;
        return false;
    }

protected:
    GLView() = default;
    void updateViewport();

    std::string m_title;
    Size m_frameSize{1280.f, 720.f};
    Size m_designSize{1280.f, 720.f};
    ResolutionPolicy m_policy = ResolutionPolicy::SHOW_ALL;
    Rect m_viewport{0.f, 0.f, 1280.f, 720.f};
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    uint64_t m_framesDrawn = 0;
    uint64_t m_framesUnchanged = 0;
};

}  // namespace engine
