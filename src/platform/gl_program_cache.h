#pragma once
// Shader programs of the OpenGL backend, specialised on the state the shaders branch on (internal
// to the platform layer). A software rasteriser runs every branch of a uniform-driven shader for
// every pixel, so each combination of that state gets a program of its own whose source holds the
// state as constants; what changes often (matrices, colours, lights) stays in uniforms.

#include <cstdint>
#include <unordered_map>

namespace platform {

// Everything the shaders branch on, reduced to what changes the result: state that the chosen
// path never reads is zero, so states that draw alike share one program.
struct GlProgramKey {
    bool pretransformed = false;
    bool lighting = false;  // the rest of the vertex state only with lighting
    bool hasNormal = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    bool normalize = false;
    // Where the diffuse, ambient and emissive material colours come from: 0 the material,
    // 1 the vertex diffuse, 2 the vertex specular (colour-vertex and the vertex format applied).
    uint8_t diffuseSource = 0, ambientSource = 0, emissiveSource = 0;
    bool hasTexture = false;
    // Stage-0 operations, as the shader reads them: an op of 1, 2, 3, 5 or 7, every other op as
    // modulate (4); an argument of texture (2), texture factor (3) or diffuse (0).
    uint8_t colorOp = 4, colorArg1 = 0, colorArg2 = 0;
    uint8_t alphaOp = 4, alphaArg1 = 0, alphaArg2 = 0;
    bool specularEnable = false;
    bool alphaTest = false;  // off also when the function passes everything
    uint8_t alphaFunc = 0;

    uint64_t Packed() const;  // one number per distinct key
};

// The key for a draw of vertex format `fvf` with these render and texture-stage states.
GlProgramKey MakeGlProgramKey(uint32_t fvf, const uint32_t* renderStates, const uint32_t* stageStates, bool hasTexture);

// Uniform locations of one program, looked up when it is linked; -1 where the program has none
// (a specialised program has none of the generic one's state uniforms, and setting those is a
// no-op).
struct GlProgramUniforms {
    int pretransformed = -1, viewport = -1, world = -1, viewProj = -1, lighting = -1, hasNormal = -1, hasDiffuse = -1,
        hasSpecular = -1, colorVertex = -1, normalize = -1, sources = -1, matDiffuse = -1, matAmbient = -1,
        matEmissive = -1, ambient = -1, lightCount = -1, lightDir = -1, lightDiffuse = -1, lightAmbient = -1,
        hasTexture = -1, texture = -1, colorOp = -1, alphaOp = -1, tFactor = -1, specularEnable = -1, alphaTest = -1,
        alphaFunc = -1, alphaRef = -1;
};

struct GlProgram {
    unsigned name = 0;  // the GL program object
    GlProgramUniforms uniforms;
    bool generic = false;  // branches on uniforms for every state
};

// How the cache makes programs; tests compare the modes pixel by pixel.
enum class GlProgramMode {
    Specialised,      // one program per key, the generic one where a key's fails
    GenericOnly,      // the generic program for every draw
    FailingVariants,  // every specialised program fails to compile (the fallback at work)
    FailingAll,       // no program compiles, the generic one neither (a driver without shaders)
};

// One program per key, made on first use while the context is current. It lives and dies with
// the context: deleting the context frees the programs, so the cache makes no GL call when it is
// destroyed.
class GlProgramCache {
public:
    // Starts the cache in the mode set for testing when this is called, holding one program:
    // that of a textured sprite, which the first pictures of every start are drawn with (the
    // generic one if it cannot be made). False when neither compiles and links: a driver that
    // can make no program cannot draw. Every other program is made when a draw first needs it.
    bool Create();
    // The program for a key; the generic one when the key's program cannot be made (it is not
    // tried again). A generic program that cannot be made either has name 0 and draws nothing.
    const GlProgram& Get(const GlProgramKey& key);
    // How many programs this cache has compiled and linked so far.
    int ProgramsMade() const { return made_; }

    // Test-only: the mode of caches created from now on (Specialised unless set).
    static void SetModeForTesting(GlProgramMode mode);

private:
    GlProgramMode mode_ = GlProgramMode::Specialised;
    // The generic program, made once on the first draw that needs it.
    const GlProgram& Generic();

    GlProgram generic_;
    bool genericTried_ = false;
    int made_ = 0;
    std::unordered_map<uint64_t, GlProgram> programs_;
    uint64_t lastKey_ = ~0ull;  // most draws repeat the previous one's state
    const GlProgram* last_ = nullptr;
};

}  // namespace platform
