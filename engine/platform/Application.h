// Application: what the game implements to be launched and told about moving to the
// background and back (the application delegate), plus the desktop main loop that
// drives it.
#pragma once

namespace engine {

/// Surface attributes the application asks for before the surface is created.
struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int multisamplingCount = 0;
};

class Application {
public:
    Application();
    virtual ~Application();

    /// The one application of the process, or null.
    static Application* getInstance();

    /// Called before the surface exists; sets the attributes with setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    /// Desktop main loop: launches, then runs frames on the real clock at the director's
    /// animation interval until the director ends or the window closes. Returns the exit code.
    int run();
    /// Runs `frames` frames of a fixed dt without sleeping (headless runs); false once
    /// the director has ended.
    bool runFrames(int frames, float dt);

    /// Moves between background and foreground, calling the delegate once per change.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_background; }

private:
    bool m_background = false;
};

}  // namespace engine
