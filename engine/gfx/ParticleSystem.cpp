/*
 * Emits particles at a steady rate, ages and moves them, and draws them in one batch. update
 * spawns through addParticle, checks the duration, then moves the living through updateParticle
 * and drops the dead; draw only reads the result. addParticle turns each start and end value into
 * a change per second, so updateParticle just adds delta times dt. Nothing moves until onEnter has
 * scheduled the update. Stopping ends emission only, and living particles finish their time.
 */
#include "engine/gfx/ParticleSystem.h"

#include <cmath>

#include "engine/base/Random.h"
#include "engine/gfx/TextureCache.h"

namespace engine {

namespace {

// Maps a random value from 0..1 to -1..1, so a variance of 5 spreads a base value by up to 5
// either way.
float rnd11() { return static_cast<float>(random::effects01() * 2.0 - 1.0); }

Color4F clampColor(const Color4F& c) {
    return Color4F(clampValue(c.r, 0.f, 1.f), clampValue(c.g, 0.f, 1.f), clampValue(c.b, 0.f, 1.f),
                   clampValue(c.a, 0.f, 1.f));
}

Color4F varied(const Color4F& base, const Color4F& var) {
    return clampColor(Color4F(base.r + var.r * rnd11(), base.g + var.g * rnd11(), base.b + var.b * rnd11(),
                              base.a + var.a * rnd11()));
}

// Scales a 0..1 channel by a byte of the node's tint or opacity and rounds to nearest: 0.25 with
// scale 200 gives 50. The clamp also catches colours that have drifted out of range while the
// deltas were added.
uint8_t toByte(float f, uint8_t scale) {
    return static_cast<uint8_t>(clampValue(f, 0.f, 1.f) * float(scale) + 0.5f);
}

// A soft white dot for systems without a texture of their own.
Texture2D* defaultDotTexture() {
    static const char* kKey = "engine:particle-dot";
    if (Texture2D* t = TextureCache::getInstance()->getTextureForKey(kKey)) return t;
    constexpr int N = 32;
    std::vector<unsigned char> px(N * N * 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Pixel centres are mapped to -1..1 around the middle, so alpha is 0 from the
            // inscribed circle outwards.
            float dx = (x + 0.5f - N / 2.f) / (N / 2.f), dy = (y + 0.5f - N / 2.f) / (N / 2.f);
            float a = clampValue(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            unsigned char* p = &px[(y * N + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Squaring softens the edge: halfway out, a is 0.5 and the alpha is 63 rather than
            // 127.
            p[3] = static_cast<unsigned char>(a * a * 255.f);
        }
    RefPtr<Image> image(new Image());
    // Gives up the reference from new, leaving the RefPtr as the owner.
    image->release();
    image->initWithRawData(px.data(), N, N);
    return TextureCache::getInstance()->addImage(image.get(), kKey);
}

}  // namespace

bool ParticleSystem::initWithTotalParticles(int totalParticles) {
    if (!Node::init()) return false;
    setTotalParticles(totalParticles);
    // Uses the clamped budget, so setTotalParticles has to run first.
    m_particles.reserve(static_cast<size_t>(m_totalParticles));
    m_active = true;
    m_duration = DURATION_INFINITY;
    m_elapsed = 0.f;
    m_emitCounter = 0.f;
    return true;
}

void ParticleSystem::setTotalParticles(int n) {
    m_totalParticles = clampValue(n, 0, kMaxParticles);
    // Lowering the budget below the living count removes the surplus from the end of the list at
    // once. The emission rate is left as it is.
    if (int(m_particles.size()) > m_totalParticles) m_particles.resize(static_cast<size_t>(m_totalParticles));
}

void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0.f;
    m_emitCounter = 0.f;
    m_particles.clear();
}

// Leaves m_particles alone, so the living ones fade out as usual; resetSystem is the call that
// clears them.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0.f;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    m_texture = texture;
    m_textureSource = texture ? texture->getPath() : "";
}

void ParticleSystem::setBlendAdditive(bool additive) {
    m_blend = additive ? BlendFunc::additive() : BlendFunc::normal();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.f, m_life + m_lifeVar * rnd11());
    // Avoids dividing by zero for a particle with no life. Such a particle is removed by the
    // ageing loop of the same update, so its deltas never show.
    const float ttl = p.timeToLive > 0.f ? p.timeToLive : 1.f;
    p.pos = Vec2(m_posVar.x * rnd11(), m_posVar.y * rnd11());
    p.startWorld = getNodeToWorldTransform().apply(Vec2::ZERO);

    Color4F start = varied(m_startColor, m_startColorVar), end = varied(m_endColor, m_endColorVar);
    p.color = start;
    // Change per second: red going from 1 to 0 over 2 seconds gives -0.5.
    p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                           (end.a - start.a) / ttl);

    p.size = std::max(0.f, m_startSize + m_startSizeVar * rnd11());
    // With the marker value the size delta stays 0 and the particle keeps its start size.
    if (m_endSize != START_SIZE_EQUAL_TO_END_SIZE)
        p.deltaSize = (std::max(0.f, m_endSize + m_endSizeVar * rnd11()) - p.size) / ttl;

    p.rotation = m_startSpin + m_startSpinVar * rnd11();
    p.deltaRotation = (m_endSpin + m_endSpinVar * rnd11() - p.rotation) / ttl;

    const float angle = degreesToRadians(m_angle + m_angleVar * rnd11());
    if (m_mode == Mode::GRAVITY) {
        const float speed = m_speed + m_speedVar * rnd11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = m_radialAccel + m_radialAccelVar * rnd11();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * rnd11();
        // Rotation is clockwise while atan2 is counter-clockwise, hence the minus. deltaRotation
        // was computed from the spin values above and still applies.
        if (m_rotationIsDir) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        const float startRadius = m_startRadius + m_startRadiusVar * rnd11();
        const float endRadius =
            m_endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? startRadius : m_endRadius + m_endRadiusVar * rnd11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / ttl;
        p.angle = angle;
        // Despite its name, the field holds radians per second, because updateParticle adds it
        // straight to an angle passed to cos and sin.
        p.degreesPerSecond = degreesToRadians(m_rotatePerSecond + m_rotatePerSecondVar * rnd11());
        p.pos += Vec2(std::cos(angle), std::sin(angle)) * p.radius;
    }
    m_particles.push_back(p);
}

void ParticleSystem::updateParticle(Particle& p, float dt) {
    if (m_mode == Mode::GRAVITY) {
        Vec2 radial;
        float len = p.pos.length();
        // At the emitter itself there is no outward direction; radial keeps its default value and
        // the division by zero is avoided.
        if (len > 0.f) radial = p.pos / len;
        // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + m_gravity;
        // The velocity is updated before the position, so this step already moves with the new
        // velocity.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    if (m_active && m_emissionRate > 0.f) {
        // Seconds per particle. At 40 per second this is 0.025, so a dt of 0.06 emits two and
        // carries 0.01 over to the next update.
        const float rate = 1.f / m_emissionRate;
        if (!isFull()) m_emitCounter += dt;
        while (!isFull() && m_emitCounter > rate) {
            addParticle();
            m_emitCounter -= rate;
        }
        // Drops the time saved up while full, so that freed places are not filled by a sudden
        // burst.
        if (isFull()) m_emitCounter = 0.f;
    }
    if (m_active) {
        m_elapsed += dt;
        // A negative duration never ends. The check follows emission, so the frame that passes the
        // limit still emits.
        if (m_duration >= 0.f && m_elapsed > m_duration) stopSystem();
    }

    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0.f) {
            updateParticle(p, dt);
            ++i;
        } else {
            // Fills the gap with the last particle instead of shifting the rest, so order is not
            // kept. The index stays put because the moved particle has not been aged yet.
            p = m_particles.back();
            m_particles.pop_back();
        }
    }

    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && m_parent) {
        unscheduleUpdate();
        // Kept alive to the end of the frame: the scheduler is still inside this call.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(RenderQueue& queue, const AffineTransform& t) {
    if (m_particles.empty() || m_displayedOpacity == 0) return;
    Texture2D* texture = m_texture ? m_texture.get() : defaultDotTexture();
    if (!texture) return;
    const Vec2 origin = t.apply(Vec2::ZERO);
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    vertices.reserve(m_particles.size() * 4);
    indices.reserve(m_particles.size() * 6);
    const float uvs[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (const Particle& p : m_particles) {
        if (p.size <= 0.f) continue;
        // Cancels the emitter's movement since emission: a particle born at world (100, 50) with
        // the emitter now at (130, 50) is shifted by (-30, 0). The other position types get no
        // shift.
        const Vec2 shift = m_positionType == PositionType::FREE ? p.startWorld - origin : Vec2::ZERO;
        const float h = p.size * 0.5f;
        const float r = -degreesToRadians(p.rotation);  // clockwise
        const float c = std::cos(r), s = std::sin(r);
        const Vec2 corners[4] = {Vec2(-h, -h), Vec2(h, -h), Vec2(-h, h), Vec2(h, h)};
        const uint8_t cr = toByte(p.color.r, m_displayedColor.r), cg = toByte(p.color.g, m_displayedColor.g),
                      cb = toByte(p.color.b, m_displayedColor.b), ca = toByte(p.color.a, m_displayedOpacity);
        if (ca == 0) continue;
        // Taken after the skips, so the indices match the vertices actually added.
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        for (int k = 0; k < 4; ++k) {
            Vec2 local(p.pos.x + corners[k].x * c - corners[k].y * s, p.pos.y + corners[k].x * s + corners[k].y * c);
            Vec2 w = t.apply(local) + shift;
            vertices.push_back(Vertex{w.x, w.y, uvs[k][0], uvs[k][1], cr, cg, cb, ca});
        }
        // Two triangles that share the edge between corners 1 and 2.
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    queue.addTriangles(texture, ShaderKind::Textured, m_blend, m_globalZOrder, vertices, indices);
}

// --- creation

namespace {
// Runs init on a new object and returns it autoreleased, so a caller who wants to keep it must
// retain it, for instance by adding it to a parent. If init fails, the object is released and the
// result is nullptr.
template <typename T, typename F>
T* makeAutoreleased(F init) {
    T* obj = new T();
    if (init(obj)) {
        obj->autorelease();
        return obj;
    }
    obj->release();
    return nullptr;
}
}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return makeAutoreleased<ParticleSystemQuad>([&](ParticleSystemQuad* p) { return p->initWithFile(plistFile); });
}

// The emission rate is still 0 after this, so nothing appears until setEmissionRate is called.
ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int totalParticles) {
    return makeAutoreleased<ParticleSystemQuad>(
        [&](ParticleSystemQuad* p) { return p->initWithTotalParticles(totalParticles); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithDictionary(const ValueMap& dict, const std::string& dirname) {
    return makeAutoreleased<ParticleSystemQuad>(
        [&](ParticleSystemQuad* p) { return p->initWithDictionary(dict, dirname); });
}

ParticleSun* ParticleSun::createWithTotalParticles(int totalParticles) {
    // initWithTotalParticles is not virtual; the ParticleSun pointer is what selects the version
    // with the sun's settings.
    return makeAutoreleased<ParticleSun>([&](ParticleSun* p) { return p->initWithTotalParticles(totalParticles); });
}

bool ParticleSun::initWithTotalParticles(int totalParticles) {
    if (!ParticleSystem::initWithTotalParticles(totalParticles)) return false;
    m_mode = Mode::GRAVITY;
    m_gravity = Vec2::ZERO;
    m_speed = 20.f;
    m_speedVar = 5.f;
    m_angle = 90.f;
    m_angleVar = 360.f;
    m_life = 1.f;
    m_lifeVar = 0.5f;
    m_startSize = 30.f;
    m_startSizeVar = 10.f;
    m_endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // Enough to fill the budget in one average lifetime: 350 particles with a life of 1 second
    // give 350 per second. Changing the budget or life later does not update the rate.
    m_emissionRate = m_life > 0.f ? float(m_totalParticles) / m_life : 0.f;
    m_startColor = Color4F(0.76f, 0.45f, 0.12f, 1.f);
    m_startColorVar = Color4F(0, 0, 0, 0);
    // Fading to black rather than to transparent works because black adds nothing under additive
    // blending.
    m_endColor = Color4F(0, 0, 0, 1.f);
    m_endColorVar = Color4F(0, 0, 0, 0);
    m_blend = BlendFunc::additive();
    return true;
}

}  // namespace engine
