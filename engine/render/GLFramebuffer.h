// GLFramebuffer: an offscreen GL ES 2 target of a given size, an RGBA colour texture and an
// 8-bit stencil buffer, that frames are drawn into and read back from. Needs a current context.
#pragma once

#include <vector>

namespace engine {

class GLFramebuffer {
public:
    GLFramebuffer() = default;
    ~GLFramebuffer();
    GLFramebuffer(const GLFramebuffer&) = delete;
    GLFramebuffer& operator=(const GLFramebuffer&) = delete;

    /// (Re)creates the target; false (logged) when the GPU refuses the size.
    bool resize(int width, int height);
    void bind() const;
    /// Frees the GL objects (the context must be current).
    void destroy();
    /// Forgets the GL objects without a GL call: they went with a lost context. The size
    /// stays, for resize() to make the target again in the new one.
    void abandon() { m_fbo = m_color = m_stencil = 0; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    unsigned colorTexture() const { return m_color; }
    bool isComplete() const { return m_fbo != 0; }
    /// RGBA rows from the top of the picture.
    bool readPixels(std::vector<unsigned char>& rgba) const;

private:
    unsigned m_fbo = 0;
    unsigned m_color = 0;
    unsigned m_stencil = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace engine
