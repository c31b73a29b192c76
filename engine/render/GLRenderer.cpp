#include "engine/render/GLRenderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "engine/render/DrawList.h"
#include "engine/render/TextureAlpha.h"

namespace engine {

namespace {

// u_proj holds a scale in xy and an offset in zw, so render() and drawFullscreen() can share
// programs and differ only in its value.
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

// The colour body of each shader kind; ALPHA_TEST drops fragments at or under the threshold.
const char* kFragmentBody[3] = {
    // Textured
    "vec4 c = texture2D(u_tex, v_uv) * v_color;",
    // Greyscale
    "vec4 t = texture2D(u_tex, v_uv);\n"
    "float g = dot(t.rgb, vec3(0.299, 0.587, 0.114));\n"
    "vec4 c = vec4(g, g, g, t.a) * v_color;",
    // Solid
    "vec4 c = v_color;",
};

// The body must leave its result in c, which the alpha test and the output line read. The test
// uses <=, so a threshold of 0 drops only fully transparent fragments.
std::string fragmentSource(int kind, bool alphaTest) {
    std::string s = "precision mediump float;\nuniform sampler2D u_tex;\nuniform float u_threshold;\n"
                    "varying vec2 v_uv;\nvarying vec4 v_color;\nvoid main() {\n";
    s += kFragmentBody[kind];
    s += "\n";
    if (alphaTest) s += "if (c.a <= u_threshold) discard;\n";
    s += "gl_FragColor = c;\n}\n";
    return s;
}

GLuint compile(GLenum type, const char* src) {
    GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(sh, sizeof log - 1, nullptr, log);
        ENGINE_LOG_ERROR("render", "shader compile failed: %s", log);
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

// GL ignores uniform calls for location -1, so useProgram() can set the same uniforms on a variant
// that does not use them, such as the solid one with its texture.
struct Program {
    GLuint id = 0;
    GLint proj = -1;
    GLint tex = -1;
    GLint threshold = -1;
};

constexpr GLuint kAttrPos = 0, kAttrUv = 1, kAttrColor = 2;
constexpr int kMaxStencilLevels = 8;
// Threads beside the main one that read pictures again after a loss: enough to share the
// decoding, few enough that the memory each keeps for its decoding stays small.
constexpr size_t kRestoreHelpers = 3;

}  // namespace

struct GLRenderer::Impl {
    bool ready = false;
    Program programs[3][2];  // [shader kind][alpha test]
    GLuint vbo = 0, ibo = 0;
    size_t vboCapacity = 0, iboCapacity = 0;  // bytes the buffers hold
    GLuint quadVbo = 0;                       // the full-screen quad of drawFullscreen

    // Fills buffer `name` with `bytes`, growing it only when it is too small (a buffer
    // made anew each frame costs the driver an allocation and its page faults).
    static void upload(GLenum target, GLuint name, size_t& capacity, const void* data, size_t bytes) {
        glBindBuffer(target, name);
        if (bytes > capacity) {
            capacity = std::max(bytes, capacity * 2);
            glBufferData(target, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(target, 0, GLsizeiptr(bytes), data);
    }
    bool uint32Indices = false;
    int gpuMaxTexture = 0;
    int limit = 0;
    FrameCost last;

    struct Uploaded {
        GLuint name;           // 0: lost with its context, made again by restore()
        TextureFilter filter;  // the filtering the GL texture has now
    };
    std::unordered_map<Texture2D*, Uploaded> textures;
    std::unordered_set<Texture2D*> tooLarge;
    std::unordered_set<Texture2D*> unmakeable;  // pixels let go and not to be had again: drawn empty
    bool lost = false;          // the context went: every GL name held is dead
    bool pictureLost = false;   // the target does not hold the last frame (a new context)
    ContextRestore restored;
    std::vector<GLuint> pendingDeletes;  // names of destroyed textures, deleted with a context current
    bool warnedIndices = false;
    bool rebound = false;  // textureName bound a texture of its own (upload, filter change)

    DrawList list;
    TextureAlpha alpha;
    bool cuts = true;

    // The last frame drawn, for renderChanges().
    struct LastFrame {
        bool valid = false;
        bool texturesAlive = false;  // every texture it drew is alive: it can be drawn again
        std::vector<DrawCommand> commands;
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        int width = 0, height = 0;
        Rect viewport;
        Size design;
    } lastFrame;
    std::vector<Rect> dirty;
    std::vector<GLRenderer::PixelRect> dirtyPixels;

    // The bounds (design units) of the vertices that indices [first, first + count) draw.
    static bool bounds(uint32_t first, uint32_t count, const std::vector<Vertex>& vertices,
                       const std::vector<uint32_t>& indices, Rect& out) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (uint32_t k = first; k < first + count && k < indices.size(); ++k) {
            if (indices[k] >= vertices.size()) continue;
            const Vertex& v = vertices[indices[k]];
            if (!any) x0 = x1 = v.x, y0 = y1 = v.y, any = true;
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        out = Rect(x0, y0, x1 - x0, y1 - y0);
        return any;
    }

    // What changed since the last frame drawn, as areas of the design space (empty: nothing):
    // the old and new bounds of each command that differs. False when it cannot be told by
    // area (another target, other commands, a clipping change, a texture gone or refiltered):
    // the whole frame is drawn again.
    bool changedAreas(const RenderQueue& queue, int width, int height, const Rect& viewport, const Size& design,
                      std::vector<Rect>& out) const {
        out.clear();
        const LastFrame& l = lastFrame;
        if (!l.valid || pictureLost || width != l.width || height != l.height || viewport.origin != l.viewport.origin ||
            viewport.size != l.viewport.size || design != l.design)
            return false;
        const auto& commands = queue.commands();
        if (commands.size() != l.commands.size()) return false;
        const auto& vertices = queue.vertices();
        const auto& indices = queue.indices();
        const Rect area(0.f, 0.f, design.width, design.height);
        auto add = [&](uint32_t first, uint32_t count, const std::vector<Vertex>& v, const std::vector<uint32_t>& i) {
            Rect r;
            if (!bounds(first, count, v, i, r)) return;
            const float x0 = std::max(r.origin.x, 0.f), y0 = std::max(r.origin.y, 0.f);
            const float x1 = std::min(r.origin.x + r.size.width, area.size.width);
            const float y1 = std::min(r.origin.y + r.size.height, area.size.height);
            if (x0 < x1 && y0 < y1) out.push_back(Rect(x0, y0, x1 - x0, y1 - y0));
        };
        for (size_t n = 0; n < commands.size(); ++n) {
            const DrawCommand& a = l.commands[n];
            const DrawCommand& b = commands[n];
            if (a.type != b.type) return false;
            if (a.type != DrawCommand::Type::Triangles) {
                if (a.alphaThreshold != b.alphaThreshold || a.inverted != b.inverted || a.globalZ != b.globalZ)
                    return false;
                continue;
            }
            // A filter changed since is applied at the next draw.
            if (b.texture) {
                auto it = textures.find(b.texture);
                if (it != textures.end() && it->second.filter != b.texture->getFilter()) return false;
            }
            bool same = a.shader == b.shader && a.blend == b.blend && a.texture == b.texture && a.globalZ == b.globalZ &&
                        a.alphaThreshold == b.alphaThreshold && a.quads == b.quads && a.indexCount == b.indexCount &&
                        a.firstIndex + a.indexCount <= l.indices.size() && b.firstIndex + b.indexCount <= indices.size();
            if (!same) {
                add(a.firstIndex, a.indexCount, l.vertices, l.indices);
                add(b.firstIndex, b.indexCount, vertices, indices);
                continue;
            }
            // The same triangles in number: only those that moved or changed, old and new.
            for (uint32_t k = 0; k < b.indexCount; k += 3) {
                const uint32_t n3 = std::min(3u, b.indexCount - k);
                bool triangleSame = true;
                for (uint32_t j = k; triangleSame && j < k + n3; ++j) {
                    const uint32_t ia = l.indices[a.firstIndex + j], ib = indices[b.firstIndex + j];
                    triangleSame = ia < l.vertices.size() && ib < vertices.size() &&
                                   std::memcmp(&l.vertices[ia], &vertices[ib], sizeof(Vertex)) == 0;
                }
                if (triangleSame) continue;
                add(a.firstIndex + k, n3, l.vertices, l.indices);
                add(b.firstIndex + k, n3, vertices, indices);
            }
        }
        return true;
    }
    std::vector<uint16_t> shortIndices;

    // Stencil levels: per open level, its alpha threshold, inversion and phase.
    struct Level {
        float threshold;
        bool inverted;
        bool applied;
        bool scissor;          // the mask is a rectangle: a scissor stands for it
        GLRenderer::PixelRect saved;  // the scissor before it
    };
    std::vector<Level> levels;
    GLRenderer::PixelRect scissor{};  // the scissor in force
    // Where the design area lies in the target, for the rectangle masks.
    float mapX = 0.f, mapY = 0.f, scaleX = 1.f, scaleY = 1.f;

    void setScissor(const GLRenderer::PixelRect& r) {
        scissor = r;
        glScissor(r.x0, r.y0, std::max(r.x1 - r.x0, 0), std::max(r.y1 - r.y0, 0));
    }

    // The pixels whose centres a rectangle of the design area holds (its left and bottom
    // sides included, its right and top not): rectangles that share a side share out its
    // pixels. False when a side among `exact` (DrawBatch::kLeft ...) passes through a row
    // or column of centres, where a shape's edge would leave the pixels to the rasteriser's
    // rule for edges.
    bool pixelsOf(const Rect& r, uint8_t exact, GLRenderer::PixelRect& out) const {
        const float e[4] = {mapX + r.origin.x * scaleX, mapY + r.origin.y * scaleY,
                            mapX + (r.origin.x + r.size.width) * scaleX, mapY + (r.origin.y + r.size.height) * scaleY};
        int p[4];
        for (int i = 0; i < 4; ++i) {
            const float c = e[i] - 0.5f;
            if ((exact >> i & 1) && std::abs(c - std::round(c)) < 1e-3f) return false;
            p[i] = int(std::ceil(c));
        }
        out = GLRenderer::PixelRect{p[0], p[1], p[2], p[3]};
        return true;
    }
    static constexpr uint8_t kAllSides = DrawBatch::kLeft | DrawBatch::kBottom | DrawBatch::kRight | DrawBatch::kTop;
    GLRenderer::PixelRect within(const GLRenderer::PixelRect& r) const {
        return GLRenderer::PixelRect{std::max(r.x0, scissor.x0), std::max(r.y0, scissor.y0), std::min(r.x1, scissor.x1),
                                     std::min(r.y1, scissor.y1)};
    }
    // The scissor a clipped batch is drawn under: its clip inside the one in force (the
    // clip's open sides, where the quad ends anyway, take that one's).
    GLRenderer::PixelRect clipOf(const DrawBatch& b) const {
        GLRenderer::PixelRect p;
        pixelsOf(b.clip, 0, p);
        if (b.clipOpen & DrawBatch::kLeft) p.x0 = scissor.x0;
        if (b.clipOpen & DrawBatch::kBottom) p.y0 = scissor.y0;
        if (b.clipOpen & DrawBatch::kRight) p.x1 = scissor.x1;
        if (b.clipOpen & DrawBatch::kTop) p.y1 = scissor.y1;
        return within(p);
    }
    // Levels opened past kMaxStencilLevels are ignored: their stencil shapes are skipped
    // and their content is clipped by the levels that exist. Per ignored level: applied yet.
    std::vector<bool> ignored;
    bool warnedDepth = false;

    // Every live renderer, so the texture destroy hook can find the GL names. Never destroyed:
    // cached textures may go during static destruction, after a function-local static would.
    static std::vector<Impl*>& liveRenderers() {
        static auto* list = new std::vector<Impl*>();
        return *list;
    }

    static void onTextureDestroyed(Texture2D* texture) {
        for (Impl* r : liveRenderers()) {
            r->tooLarge.erase(texture);
            r->alpha.forget(texture);
            r->list.forgetCuts();
            r->unmakeable.erase(texture);
            // Another texture may come at the same address with other pixels.
            r->lastFrame.valid = false;
            if (r->lastFrame.texturesAlive)
                for (const DrawCommand& c : r->lastFrame.commands)
                    if (c.texture == texture) {
                        r->lastFrame.texturesAlive = false;
                        break;
                    }
            auto it = r->textures.find(texture);
            if (it == r->textures.end()) continue;
            if (it->second.name) r->pendingDeletes.push_back(it->second.name);
            r->textures.erase(it);
        }
    }

    int maxTexture() const { return limit > 0 ? std::min(limit, gpuMaxTexture) : gpuMaxTexture; }

    void flushDeletes() {
        if (pendingDeletes.empty()) return;
        glDeleteTextures(GLsizei(pendingDeletes.size()), pendingDeletes.data());
        pendingDeletes.clear();
    }

    // Filtering of the bound texture.
    static void setFilter(TextureFilter filter) {
        const GLint f = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    }

    GLuint textureName(Texture2D* texture) {
        auto it = textures.find(texture);
        if (it != textures.end() && it->second.name) {
            if (it->second.filter != texture->getFilter()) {
                glBindTexture(GL_TEXTURE_2D, it->second.name);
                rebound = true;
                setFilter(texture->getFilter());
                it->second.filter = texture->getFilter();
            }
            return it->second.name;
        }
        if (it != textures.end()) textures.erase(it);  // lost with its context: made anew below
        if (tooLarge.count(texture) || unmakeable.count(texture)) return 0;
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        if (w <= 0 || h <= 0) return 0;
        // Pixels let go after an upload (to this renderer's context before it was lost, or
        // to another renderer's) come again from the texture's file or source.
        if (!texture->getPixels()) {
            if (!texture->makePixelsAgain()) {
                unmakeable.insert(texture);
                return 0;
            }
            // This frame's cuts of it were made without its alpha (another renderer let its
            // pixels go first): the cuts and the kept picture are made anew next frame.
            if (!alpha.isPrepared(texture)) {
                list.forgetCuts();
                lastFrame.valid = false;
            }
        }
        if (w > maxTexture() || h > maxTexture()) {
            ENGINE_LOG_ERROR("render", "texture '%s' is %dx%d, over the GPU limit of %d; drawn empty",
                             texture->getPath().c_str(), w, h, maxTexture());
            tooLarge.insert(texture);
            return 0;
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        rebound = true;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        setFilter(texture->getFilter());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->getPixels());
        if (glGetError() != GL_NO_ERROR) {
            ENGINE_LOG_ERROR("render", "texture '%s' (%dx%d) could not be uploaded; drawn empty",
                             texture->getPath().c_str(), w, h);
            glDeleteTextures(1, &name);
            tooLarge.insert(texture);
            return 0;
        }
        textures[texture] = Uploaded{name, texture->getFilter()};
        texture->setBackendHandle(name);
        // The GPU has the pixels now. What can be had again goes from the CPU side; the
        // overdraw cuts learn its alpha first, since they read the CPU pixels.
        if (texture->canMakePixelsAgain()) {
            alpha.prepare(texture);
            texture->releasePixels();
        }
        return name;
    }

    // The programs and buffers in the current context.
    bool makeObjects();
    // After a loss: the objects, then every texture held, in the current context.
    bool restore();
    // Before any GL call: a lost context's objects are made again first.
    bool usable() { return lost ? restore() : ready; }

    void useProgram(const Program& p, const float proj[4], float threshold) {
        glUseProgram(p.id);
        glUniform4f(p.proj, proj[0], proj[1], proj[2], proj[3]);
        glUniform1i(p.tex, 0);
        glUniform1f(p.threshold, threshold);
    }

    // The stencil test that lets colour through where every applied level allows it.
    void applyStencilTest() {
        GLuint ref = 0, mask = 0;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (!levels[i].applied || levels[i].scissor) continue;
            GLuint bit = 1u << i;
            mask |= bit;
            if (!levels[i].inverted) ref |= bit;
        }
        glStencilFunc(GL_EQUAL, GLint(ref), mask);
    }

    void setStencilState() {
        const bool anyStencil =
            std::any_of(levels.begin(), levels.end(), [](const Level& l) { return !l.scissor; });
        if (!anyStencil) {
            glDisable(GL_STENCIL_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            return;
        }
        glEnable(GL_STENCIL_TEST);
        const Level& top = levels.back();
        if (!top.applied && !top.scissor) {
            // Writing the innermost mask: every fragment that survives the alpha test sets its bit.
            GLuint bit = 1u << (levels.size() - 1);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glStencilMask(bit);
            glStencilFunc(GL_ALWAYS, GLint(bit), bit);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        } else {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilMask(0);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            applyStencilTest();
        }
    }

    bool writingStencil() const { return !levels.empty() && !levels.back().applied; }

    // Sets the innermost level's bit over each quad of `b` (axis-aligned rectangles of the
    // list), or over its clip, with a scissored stencil clear. False, having done nothing,
    // when a rectangle's edge passes through pixel centres (the shape must then be drawn).
    bool clearMaskRects(const DrawBatch& b) {
        const auto& v = list.vertices();
        const auto& idx = list.indices();
        rectScratch.clear();
        auto add = [&](const Rect& r, uint8_t exact) {
            GLRenderer::PixelRect p;
            if (!pixelsOf(r, exact, p)) return false;
            p = within(p);
            if (p.x0 < p.x1 && p.y0 < p.y1) rectScratch.push_back(p);
            return true;
        };
        if (b.clipped) {
            // Its open sides are the quad's edges; the others cut through it.
            if (!add(b.clip, b.clipOpen)) return false;
        } else {
            for (uint32_t k = b.firstIndex; k + 6 <= b.firstIndex + b.indexCount; k += 6) {
                const Vertex& bl = v[idx[k]];
                const Vertex& tr = v[idx[k + 5]];
                if (!add(Rect(std::min(bl.x, tr.x), std::min(bl.y, tr.y), std::abs(tr.x - bl.x), std::abs(tr.y - bl.y)),
                         kAllSides))
                    return false;
            }
        }
        const GLRenderer::PixelRect saved = scissor;
        const GLuint bit = 1u << (levels.size() - 1);
        glStencilMask(bit);
        glClearStencil(GLint(bit));
        for (const GLRenderer::PixelRect& p : rectScratch) {
            setScissor(p);
            glClear(GL_STENCIL_BUFFER_BIT);
        }
        glClearStencil(0);
        setScissor(saved);
        return true;
    }
    std::vector<GLRenderer::PixelRect> rectScratch;
    std::vector<uint8_t> masked;  // per batch of the frame: a mask set without drawing
    // A rectangle mask's shape: left out, the scissor stands for it.
    bool skippingRectMask() const { return writingStencil() && levels.back().scissor; }
    bool skippingIgnoredStencil() const { return !ignored.empty() && !ignored.back(); }

    void marker(const DrawBatch& b) {
        switch (b.type) {
            case DrawCommand::Type::StencilBegin:
                if (int(levels.size()) >= kMaxStencilLevels) {
                    if (!warnedDepth)
                        ENGINE_LOG_WARN("render", "more than %d nested clipping regions; inner ones ignored",
                                        kMaxStencilLevels);
                    warnedDepth = true;
                    ignored.push_back(false);
                    return;
                }
                if (b.maskIsRect && !b.inverted) {
                    GLRenderer::PixelRect r;
                    if (pixelsOf(b.maskRect, kAllSides, r)) {
                        levels.push_back(Level{b.alphaThreshold, false, false, true, scissor});
                        setScissor(within(r));
                        break;
                    }
                }
                levels.push_back(Level{b.alphaThreshold, b.inverted, false, false, {}});
                // Clear this level's bit plane before writing it.
                glEnable(GL_STENCIL_TEST);
                glStencilMask(1u << (levels.size() - 1));
                glClearStencil(0);
                glClear(GL_STENCIL_BUFFER_BIT);
                break;
            case DrawCommand::Type::StencilApply:
                if (!ignored.empty()) {
                    ignored.back() = true;
                    return;
                }
                if (!levels.empty()) levels.back().applied = true;
                break;
            case DrawCommand::Type::StencilEnd:
                if (!ignored.empty()) {
                    ignored.pop_back();
                    return;
                }
                if (!levels.empty()) {
                    if (levels.back().scissor) setScissor(levels.back().saved);
                    levels.pop_back();
                }
                break;
            case DrawCommand::Type::Triangles:
                return;
        }
        setStencilState();
    }
};

// The hook is one static function for all renderers, which is why it walks the live list.
GLRenderer::GLRenderer() : m_impl(new Impl) {
    Impl::liveRenderers().push_back(m_impl.get());
    Texture2D::setDestroyHook(&Impl::onTextureDestroyed);
}

GLRenderer::~GLRenderer() {
    auto& list = Impl::liveRenderers();
    // Done so that the hook can no longer reach this Impl once it is freed.
    list.erase(std::remove(list.begin(), list.end(), m_impl.get()), list.end());
    // The GL objects go with the context; textures that outlive it must upload again elsewhere.
    for (auto& [texture, uploaded] : m_impl->textures)
        if (texture->getBackendHandle() == uploaded.name) texture->setBackendHandle(0);
}

bool GLRenderer::init() { return m_impl->makeObjects(); }

bool GLRenderer::Impl::makeObjects() {
    Impl& d = *this;
    d.ready = false;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    if (!vs) return false;
    for (int kind = 0; kind < 3; ++kind) {
        for (int test = 0; test < 2; ++test) {
            std::string src = fragmentSource(kind, test == 1);
            GLuint fs = compile(GL_FRAGMENT_SHADER, src.c_str());
            if (!fs) return false;
            Program& p = d.programs[kind][test];
            p.id = glCreateProgram();
            glAttachShader(p.id, vs);
            glAttachShader(p.id, fs);
            glBindAttribLocation(p.id, kAttrPos, "a_pos");
            glBindAttribLocation(p.id, kAttrUv, "a_uv");
            glBindAttribLocation(p.id, kAttrColor, "a_color");
            glLinkProgram(p.id);
            glDeleteShader(fs);
            GLint ok = 0;
            glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
            if (!ok) {
                char log[1024] = {0};
                glGetProgramInfoLog(p.id, sizeof log - 1, nullptr, log);
                ENGINE_LOG_ERROR("render", "shader link failed: %s", log);
                return false;
            }
            p.proj = glGetUniformLocation(p.id, "u_proj");
            p.tex = glGetUniformLocation(p.id, "u_tex");
            p.threshold = glGetUniformLocation(p.id, "u_threshold");
        }
    }
    glDeleteShader(vs);
    glGenBuffers(1, &d.vbo);
    glGenBuffers(1, &d.ibo);
    glGenBuffers(1, &d.quadVbo);
    d.vboCapacity = d.iboCapacity = 0;
    const Vertex quad[4] = {
        {-1.f, -1.f, 0.f, 0.f, 255, 255, 255, 255},
        {1.f, -1.f, 1.f, 0.f, 255, 255, 255, 255},
        {-1.f, 1.f, 0.f, 1.f, 255, 255, 255, 255},
        {1.f, 1.f, 1.f, 1.f, 255, 255, 255, 255},
    };
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d.gpuMaxTexture);
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    d.uint32Indices = ext && std::strstr(ext, "GL_OES_element_index_uint");
    d.ready = glGetError() == GL_NO_ERROR;
    if (!d.ready) ENGINE_LOG_ERROR("render", "GL set-up failed");
    else
        ENGINE_LOG_INFO("render", "GL ES renderer: %s, max texture %d",
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER)), d.gpuMaxTexture);
    return d.ready;
}

bool GLRenderer::contextLost() {
    Impl& d = *m_impl;
    if (!d.ready && !d.lost) return false;
    // A context that kept the objects (a report for a surface made again over the same
    // context) loses nothing.
    if (!d.lost && d.programs[0][0].id && glIsProgram(d.programs[0][0].id)) return false;
    d.lost = true;
    d.ready = false;
    d.pictureLost = true;
    // Dead names: deleting them in the new context would delete whatever got them there.
    d.pendingDeletes.clear();
    for (auto& row : d.programs)
        for (Program& p : row) p = Program{};
    d.vbo = d.ibo = d.quadVbo = 0;
    d.vboCapacity = d.iboCapacity = 0;
    for (auto& [texture, uploaded] : d.textures) {
        if (texture->getBackendHandle() == uploaded.name) texture->setBackendHandle(0);
        uploaded.name = 0;
    }
    // A new context may allow more, and a file may be back.
    d.tooLarge.clear();
    d.unmakeable.clear();
    return true;
}

bool GLRenderer::Impl::restore() {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    if (!makeObjects()) return false;
    lost = false;
    restored = ContextRestore{};
    // The textures to make again, with the pixel files read on a few threads at once: on a
    // phone most of the time goes into decoding them.
    std::vector<Texture2D*> all;
    all.reserve(textures.size());
    for (auto& [texture, uploaded] : textures)
        if (!uploaded.name) all.push_back(texture);
    std::vector<Texture2D*> files;
    for (Texture2D* t : all)
        if (!t->getPixels() && !t->getPixelFile().empty()) files.push_back(t);
    std::vector<RefPtr<Image>> decoded(files.size());
    {
        std::vector<std::string> names(files.size());
        for (size_t i = 0; i < files.size(); ++i) names[i] = files[i]->getPixelFile();
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i = next++; i < names.size(); i = next++) {
                std::string error;
                RefPtr<Image> image = Texture2D::readPixelFile(names[i], &error);
                if (!image) ENGINE_LOG_ERROR("render", "'%s' cannot be read again: %s", names[i].c_str(), error.c_str());
                decoded[i] = std::move(image);
            }
        };
        const size_t threads = std::min<size_t>({names.size() / 2, kRestoreHelpers,
                                                 std::max(1u, std::thread::hardware_concurrency()) - 1});
        std::vector<std::thread> helpers;
        for (size_t i = 0; i < threads; ++i) helpers.emplace_back(work);
        work();
        for (std::thread& t : helpers) t.join();
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (decoded[i] && files[i]->makePixelsAgain(decoded[i].get())) ++restored.readAgain;
        else unmakeable.insert(files[i]);  // logged; drawn empty
        decoded[i] = nullptr;  // the texture holds it until it is uploaded
    }
    for (Texture2D* t : all) {
        const bool kept = t->getPixels() && !t->canMakePixelsAgain();
        const bool fromFile = !t->getPixelFile().empty();
        if (!kept && !fromFile) ++restored.madeAgain;
        if (kept) ++restored.kept;
        if (textureName(t)) ++restored.textures;
    }
    restored.seconds = std::chrono::duration<double>(clock::now() - start).count();
    ENGINE_LOG_INFO("render", "GL context new: %zu textures made again (%zu read, %zu made, %zu kept) in %.1f ms",
                    restored.textures, restored.readAgain, restored.madeAgain, restored.kept, restored.seconds * 1e3);
    return ready;
}

bool GLRenderer::isReady() const { return m_impl->ready || m_impl->lost; }
bool GLRenderer::isContextLost() const { return m_impl->lost; }
const GLRenderer::ContextRestore& GLRenderer::getLastRestore() const { return m_impl->restored; }

int GLRenderer::getMaxTextureSize() const { return m_impl->maxTexture(); }
void GLRenderer::setTextureSizeLimit(int pixels) {
    m_impl->limit = std::max(pixels, 0);
    m_impl->lastFrame.valid = false;
}
void GLRenderer::setOverdrawCuts(bool on) {
    if (on != m_impl->cuts) m_impl->lastFrame.valid = false;
    m_impl->cuts = on;
}
bool GLRenderer::getOverdrawCuts() const { return m_impl->cuts; }
void GLRenderer::finish() {
    if (m_impl->usable()) glFinish();
}

size_t GLRenderer::getLastDrawCalls() const { return m_impl->last.drawCalls; }
FrameCost GLRenderer::getLastFrameCost() const { return m_impl->last; }
size_t GLRenderer::getTextureCount() const { return m_impl->textures.size(); }
GLRenderer::TextureMemory GLRenderer::getTextureMemory() const {
    TextureMemory memory;
    for (const auto& [texture, uploaded] : m_impl->textures) {
        const size_t bytes = size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4;
        memory.uploaded += bytes;
        if (texture->getPixels()) memory.heldOnCpu += bytes;
    }
    return memory;
}

static_assert(sizeof(Vertex) == 5 * 4, "vertices are compared byte by byte: no padding");

void GLRenderer::forgetLastFrame() { m_impl->lastFrame.valid = false; }

bool GLRenderer::prepareAhead(std::chrono::steady_clock::time_point deadline) {
    Impl& d = *m_impl;
    if (!d.usable()) return true;
    bool done = true;
    TextureCache::getInstance()->forEachTexture([&](Texture2D* texture) {
        if (!done || !texture->getPixels()) return;
        const bool uploaded = d.textures.count(texture) || d.tooLarge.count(texture);
        if (uploaded && d.alpha.isPrepared(texture)) return;
        if (std::chrono::steady_clock::now() >= deadline) {
            done = false;  // the rest in a later frame
            return;
        }
        if (!uploaded) {
            d.textureName(texture);
            d.rebound = false;  // no frame's binding to keep track of here
        }
        d.alpha.prepare(texture);
    });
    return done;
}

bool GLRenderer::redrawLastFrame(int width, int height) {
    Impl& d = *m_impl;
    Impl::LastFrame& l = d.lastFrame;
    if (!l.texturesAlive || width != l.width || height != l.height || !d.usable()) return false;
    // The frame's own copy is drawn from (draw() keeps a new one of it).
    RenderQueue queue;
    queue.assign(std::move(l.commands), std::move(l.vertices), std::move(l.indices));
    const Rect viewport = l.viewport;
    const Size design = l.design;
    draw(queue, width, height, viewport, design, nullptr);
    return true;
}

bool GLRenderer::prepareTexture(Texture2D* texture) {
    if (!texture || !m_impl->usable()) return false;
    return m_impl->textureName(texture) != 0;
}

void GLRenderer::render(const RenderQueue& queue, int width, int height, const Rect& viewport,
                        const Size& designSize) {
    draw(queue, width, height, viewport, designSize, nullptr);
}

GLRenderer::Drawn GLRenderer::renderChanges(const RenderQueue& queue, int width, int height, const Rect& viewport,
                                            const Size& designSize) {
    Impl& d = *m_impl;
    if (width <= 0 || height <= 0 || !d.usable()) return Drawn::Unchanged;
    std::vector<Rect>& dirty = d.dirty;
    if (d.changedAreas(queue, width, height, viewport, designSize, dirty)) {
        if (dirty.empty()) return Drawn::Unchanged;
        // Target pixels (GL counts from the bottom), a pixel more on each side for the
        // pixels a shape's edge only grazes.
        const float sx = viewport.size.width / designSize.width, sy = viewport.size.height / designSize.height;
        const float vy = float(height) - viewport.origin.y - viewport.size.height;
        std::vector<PixelRect>& rects = d.dirtyPixels;
        rects.clear();
        const int vx0 = int(std::lround(viewport.origin.x)), vy0 = int(std::lround(vy));
        const int vx1 = vx0 + int(std::lround(viewport.size.width)), vy1 = vy0 + int(std::lround(viewport.size.height));
        for (const Rect& r : dirty) {
            PixelRect p;
            p.x0 = std::max(int(std::floor(viewport.origin.x + r.origin.x * sx)) - 1, vx0);
            p.y0 = std::max(int(std::floor(vy + r.origin.y * sy)) - 1, vy0);
            p.x1 = std::min(int(std::ceil(viewport.origin.x + (r.origin.x + r.size.width) * sx)) + 1, vx1);
            p.y1 = std::min(int(std::ceil(vy + (r.origin.y + r.size.height) * sy)) + 1, vy1);
            if (p.x0 < p.x1 && p.y0 < p.y1) rects.push_back(p);
        }
        mergeRects(rects);
        long long area = 0;
        for (const PixelRect& p : rects) area += (long long)(p.x1 - p.x0) * (p.y1 - p.y0);
        // Past half the screen, one pass over the whole of it costs less than several.
        if (area * 2 < (long long)(vx1 - vx0) * (vy1 - vy0)) {
            draw(queue, width, height, viewport, designSize, &rects);
            d.last.redrawn = double(area) / (double(vx1 - vx0) * (vy1 - vy0));
            return rects.empty() ? Drawn::Unchanged : Drawn::Partly;
        }
    }
    draw(queue, width, height, viewport, designSize, nullptr);
    d.dirtyPixels.clear();
    return Drawn::Whole;
}

// Rectangles that overlap or touch become their bounding box; then, while there are more
// than kMaxDirtyRects, the two whose bounding box adds the least area become it.
void GLRenderer::mergeRects(std::vector<PixelRect>& rects) {
    auto unite = [](const PixelRect& a, const PixelRect& b) {
        return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    auto area = [](const PixelRect& r) { return (long long)(r.x1 - r.x0) * (r.y1 - r.y0); };
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                const PixelRect& a = rects[i];
                const PixelRect& b = rects[j];
                if (a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1) continue;
                rects[i] = unite(a, b);
                rects.erase(rects.begin() + long(j));
                merged = true;
            }
    }
    while (rects.size() > kMaxDirtyRects) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const long long grows = area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (best < 0 || grows < best) best = grows, bi = i, bj = j;
            }
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + long(bj));
    }
}

void GLRenderer::draw(const RenderQueue& queue, int width, int height, const Rect& viewport, const Size& designSize,
                      const std::vector<PixelRect>* rects) {
    Impl& d = *m_impl;
    if (width <= 0 || height <= 0 || !d.usable()) return;
    d.flushDeletes();
    d.pictureLost = false;

    const int vx = int(std::lround(viewport.origin.x));
    const int vw = int(std::lround(viewport.size.width));
    const int vh = int(std::lround(viewport.size.height));
    const int vy = height - int(std::lround(viewport.origin.y)) - vh;  // GL counts from the bottom
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClearStencil(0);
    if (!rects) {
        // Whole target black (the bars), then only the design area is drawn.
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);

    Impl::LastFrame& last = d.lastFrame;
    last.commands = queue.commands();
    last.vertices = queue.vertices();
    last.indices = queue.indices();
    last.width = width;
    last.height = height;
    last.viewport = viewport;
    last.design = designSize;
    last.valid = true;
    last.texturesAlive = true;

    d.list.build(queue, designSize, d.cuts ? &d.alpha : nullptr);
    d.last = FrameCost{};
    d.last.redrawn = 1.;
    const auto& vertices = d.list.vertices();
    const auto& indices = d.list.indices();
    auto clearAreas = [&] {
        // Only what is drawn again is cleared (a partial frame keeps the rest).
        if (!rects) return;
        for (const PixelRect& r : *rects) {
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
    };
    if (d.list.batches().empty() || vertices.empty()) {
        clearAreas();
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    const void* indexData = indices.data();
    GLenum indexType = GL_UNSIGNED_INT;
    size_t indexSize = sizeof(uint32_t);
    if (!d.uint32Indices) {
        if (vertices.size() > 0xFFFF) {
            if (!d.warnedIndices)
                ENGINE_LOG_ERROR("render", "frame of %zu vertices needs 32-bit indices, which this GPU lacks",
                                 vertices.size());
            d.warnedIndices = true;
            clearAreas();
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        d.shortIndices.assign(indices.begin(), indices.end());
        indexData = d.shortIndices.data();
        indexType = GL_UNSIGNED_SHORT;
        indexSize = sizeof(uint16_t);
    }

    d.upload(GL_ARRAY_BUFFER, d.vbo, d.vboCapacity, vertices.data(), vertices.size() * sizeof(Vertex));
    d.upload(GL_ELEMENT_ARRAY_BUFFER, d.ibo, d.iboCapacity, indexData, indices.size() * indexSize);
    glEnableVertexAttribArray(kAttrPos);
    glEnableVertexAttribArray(kAttrUv);
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrPos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));

    const float proj[4] = {2.f / designSize.width, 2.f / designSize.height, -1.f, -1.f};
    glActiveTexture(GL_TEXTURE0);
    double coveredArea = 0.;
    size_t triangles = 0;
    double maskArea = 0.;  // of the mask batches set without drawing
    std::vector<uint8_t>& masked = d.masked;
    masked.assign(d.list.batches().size(), 0);

    // One pass over the batches, inside the scissor set; with `only` (design units), the
    // batches that cannot reach it are left out.
    auto pass = [&](const Rect* only) {
        glEnable(GL_BLEND);
        d.levels.clear();
        d.ignored.clear();
        d.setStencilState();
        const Program* current = nullptr;
        float currentThreshold = -1.f;
        BlendFunc currentBlend{0, 0};
        bool blendingOff = false;
        GLuint currentTexture = ~0u;
        for (const DrawBatch& b : d.list.batches()) {
            if (b.type != DrawCommand::Type::Triangles) {
                d.marker(b);
                continue;
            }
            if (d.skippingIgnoredStencil()) continue;
            const size_t index = size_t(&b - d.list.batches().data());
            const bool stencilWrite = d.writingStencil();
            // A rectangle mask's shape is left out (a scissor stands for it); the opaque
            // rectangles of another mask set their bits by a clear each, without drawing.
            if (d.skippingRectMask() || (stencilWrite && b.opaque && b.rectangles && d.clearMaskRects(b))) {
                maskArea += masked[index] ? 0. : b.area;
                masked[index] = 1;
                continue;
            }
            if (only && (b.bounds.origin.x >= only->origin.x + only->size.width ||
                         b.bounds.origin.x + b.bounds.size.width <= only->origin.x ||
                         b.bounds.origin.y >= only->origin.y + only->size.height ||
                         b.bounds.origin.y + b.bounds.size.height <= only->origin.y))
                continue;
            GLuint tex = 0;
            if (b.shader != ShaderKind::Solid) {
                if (!b.texture) continue;
                tex = d.textureName(b.texture);
                if (d.rebound) {
                    currentTexture = ~0u;  // the binding changed behind the loop's back
                    d.rebound = false;
                }
                if (!tex) continue;  // too large or empty: drawn as nothing
            }
            const float threshold = stencilWrite ? d.levels.back().threshold : 1.f;
            const bool alphaTest = stencilWrite && threshold < 1.f;
            const Program& p = d.programs[int(b.shader)][alphaTest ? 1 : 0];
            if (&p != current || threshold != currentThreshold) {
                d.useProgram(p, proj, threshold);
                current = &p;
                currentThreshold = threshold;
            }
            if (b.opaque != blendingOff) {
                if (b.opaque) glDisable(GL_BLEND);
                else glEnable(GL_BLEND);
                blendingOff = b.opaque;
            }
            if (!b.opaque && b.blend != currentBlend) {
                // The framebuffer's alpha stays opaque: alpha is always blended over.
                glBlendFuncSeparate(b.blend.src, b.blend.dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                currentBlend = b.blend;
            }
            if (tex && tex != currentTexture) {
                glBindTexture(GL_TEXTURE_2D, tex);
                currentTexture = tex;
                ++d.last.textureBinds;
            }
            if (b.clipped) {
                const PixelRect saved = d.scissor;
                const PixelRect clip = d.clipOf(b);
                if (clip.x0 < clip.x1 && clip.y0 < clip.y1) {
                    d.setScissor(clip);
                    glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), indexType,
                                   reinterpret_cast<void*>(uintptr_t(b.firstIndex) * indexSize));
                    ++d.last.drawCalls;
                }
                d.setScissor(saved);
            } else {
                glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), indexType,
                               reinterpret_cast<void*>(uintptr_t(b.firstIndex) * indexSize));
                ++d.last.drawCalls;
            }
            triangles += b.indexCount / 3;
            coveredArea += b.area;
        }
        d.levels.clear();
        d.setStencilState();
        glStencilMask(0xFF);
    };
    d.mapX = float(vx);
    d.mapY = float(vy);
    d.scaleX = float(vw) / designSize.width;
    d.scaleY = float(vh) / designSize.height;
    if (!rects) {
        d.setScissor(PixelRect{vx, vy, vx + vw, vy + vh});
        pass(nullptr);
    } else {
        const float kx = designSize.width / float(vw), ky = designSize.height / float(vh);
        for (const PixelRect& r : *rects) {
            d.setScissor(r);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            const Rect area(float(r.x0 - vx) * kx, float(r.y0 - vy) * ky, float(r.x1 - r.x0) * kx, float(r.y1 - r.y0) * ky);
            pass(&area);
        }
    }
    // The frame's own figures, however many passes drew which of it (the calls and binds
    // are those made).
    if (!rects) {
        d.last.quads = triangles / 2;
        d.last.fill = coveredArea / (double(designSize.width) * designSize.height);
    } else {
        size_t all = 0;
        for (const DrawBatch& b : d.list.batches()) all += b.indexCount / 3;
        d.last.quads = all / 2;
        d.last.fill = d.list.fill() - maskArea / (double(designSize.width) * designSize.height);
    }

    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
}

const std::vector<GLRenderer::PixelRect>& GLRenderer::getLastDirtyRects() const { return m_impl->dirtyPixels; }

void GLRenderer::drawFullscreen(unsigned glTexture, int width, int height, const std::vector<PixelRect>* rects) {
    Impl& d = *m_impl;
    if (!d.usable()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(kAttrPos);
    glEnableVertexAttribArray(kAttrUv);
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrPos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    const float identity[4] = {1.f, 1.f, 0.f, 0.f};
    d.useProgram(d.programs[int(ShaderKind::Textured)][0], identity, 1.f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    if (!rects) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        glEnable(GL_SCISSOR_TEST);
        for (const PixelRect& r : *rects) {
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_BLEND);
}

}  // namespace engine
