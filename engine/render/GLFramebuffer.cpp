/*
 * Owns a colour texture and a stencil renderbuffer joined in one framebuffer object, which
 * resize() builds and bind() and readPixels() use. Between calls the names and the size are either
 * all set or all 0, because a failed or replaced target goes through destroy(). Building a target
 * and reading it back both leave it bound.
 */
#include "engine/render/GLFramebuffer.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/base/Log.h"

namespace engine {

// The GL objects die with their context; destroy() frees them earlier while it is current.
GLFramebuffer::~GLFramebuffer() = default;

void GLFramebuffer::destroy() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteTextures(1, &m_color);
    if (m_stencil) glDeleteRenderbuffers(1, &m_stencil);
    m_fbo = m_color = m_stencil = 0;
    m_width = m_height = 0;
}

bool GLFramebuffer::resize(int width, int height) {
    // An unchanged size keeps the objects and leaves the GL bindings alone, so asking again is
    // cheap.
    if (width == m_width && height == m_height && m_fbo) return true;
    destroy();
    // The old target is already gone here, so a size of 0 or less just frees it.
    if (width <= 0 || height <= 0) return false;
    glGenTextures(1, &m_color);
    glBindTexture(GL_TEXTURE_2D, m_color);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &m_stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencil);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ENGINE_LOG_ERROR("render", "offscreen target %dx%d incomplete (0x%x)", width, height, status);
        destroy();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

void GLFramebuffer::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, m_fbo); }

bool GLFramebuffer::readPixels(std::vector<unsigned char>& rgba) const {
    if (!m_fbo) return false;
    bind();
    const size_t row = size_t(m_width) * 4;
    rgba.resize(row * size_t(m_height));
    // No padding between rows, whatever alignment was set before: at 8, rows of an odd width would
    // each gain 4 bytes and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's first row is the bottom one.
    std::vector<unsigned char> tmp(row);
    // Swaps rows from both ends inward: with height 5, row 0 goes with 4 and 1 with 3, and row 2
    // stays.
    for (int y = 0; y < m_height / 2; ++y) {
        unsigned char* a = rgba.data() + size_t(y) * row;
        unsigned char* b = rgba.data() + size_t(m_height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return true;
}

}  // namespace engine
