/*
 * Turns the fixed-function state of a draw into a linked GL program. MakeGlProgramKey reduces the
 * vertex format and the render and stage states to a small key; Get packs the key into a number,
 * looks that up and, on a miss, puts a block of defines in front of the shared shader bodies and
 * builds the result. A key whose build fails gets a copy of the generic program, which reads the
 * same state from uniforms. Create has to run first, with the GL context current, since it resets
 * the cache and builds the first program.
 */
#include "platform/gl_program_cache.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <string>

#include "platform/gpu.h"

namespace platform {

namespace {

std::atomic<GlProgramMode> testMode{GlProgramMode::Specialised};

// The shaders are written once, over names for the state they branch on. The generic program
// defines those names as uniforms; a specialised one defines them as constants, so that the
// compiler folds every branch away and keeps only the path taken, with the same arithmetic.
const char* kVertexBody = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex;
uniform vec4 uViewport;  // x, y, width, height in render-target pixels (y from the top)
uniform mat4 uWorld;
uniform mat4 uViewProj;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform vec4 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDir[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex;

vec4 Source(int source, vec4 material) {
    if (COLOR_VERTEX && source == 1 && HAS_DIFFUSE) return aDiffuse;
    if (COLOR_VERTEX && source == 2 && HAS_SPECULAR) return aSpecular;
    return material;
}

void main() {
    vTex = aTex;
    vec4 diffuse = HAS_DIFFUSE ? aDiffuse : vec4(1.0);
    vec4 specular = HAS_SPECULAR ? aSpecular : vec4(0.0);
    if (PRETRANSFORMED) {
        // Pixel centres sit on integer coordinates in these vertices, half a pixel off ours.
        vec2 p = (aPos.xy + vec2(0.5) - uViewport.xy) / uViewport.zw;
        float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
        gl_Position = vec4((p.x * 2.0 - 1.0) * w, (p.y * 2.0 - 1.0) * w, (aPos.z * 2.0 - 1.0) * w, w);
        vDiffuse = AS_VARYING(diffuse);
        vSpecular = AS_VARYING(specular);
        return;
    }
    vec4 clip = uViewProj * (uWorld * vec4(aPos.xyz, 1.0));
    clip.z = clip.z * 2.0 - clip.w;  // depth 0..1 to -1..1
    clip.y = -clip.y;                // rows run top-down in the back buffer
    gl_Position = clip;
    if (!LIGHTING) {
        vDiffuse = AS_VARYING(diffuse);
        vSpecular = AS_VARYING(specular);
        return;
    }
    vec4 md = Source(DIFFUSE_SOURCE, uMatDiffuse);
    vec4 ma = Source(AMBIENT_SOURCE, uMatAmbient);
    vec4 me = Source(EMISSIVE_SOURCE, uMatEmissive);
    vec3 n = HAS_NORMAL ? mat3(uWorld) * aNormal : vec3(0.0);
    if (NORMALIZE && dot(n, n) > 0.0) n = normalize(n);
    vec3 c = me.rgb + ma.rgb * uAmbient.rgb;
    for (int i = 0; i < uLightCount; ++i)
        c += ma.rgb * uLightAmbient[i].rgb + md.rgb * uLightDiffuse[i].rgb * max(dot(n, -uLightDir[i]), 0.0);
    vDiffuse = AS_VARYING(vec4(clamp(c, 0.0, 1.0), md.a));
    vSpecular = AS_VARYING(vec4(0.0));
}
)";

// Compile puts a state block between the version line and the body, so each name the vertex body
// tests needs a definition both here and in the specialised block. A name added to one of them
// alone stops the other kind of program from compiling.
const char* kGenericVertexState = R"(
uniform bool uPretransformed;
uniform bool uLighting;
uniform bool uHasNormal;
uniform bool uHasDiffuse;
uniform bool uHasSpecular;
uniform bool uColorVertex;
uniform bool uNormalize;
uniform ivec4 uSources;  // diffuse, ambient, emissive, specular material sources
#define PRETRANSFORMED uPretransformed
#define LIGHTING uLighting
#define HAS_NORMAL uHasNormal
#define HAS_DIFFUSE uHasDiffuse
#define HAS_SPECULAR uHasSpecular
#define COLOR_VERTEX uColorVertex
#define NORMALIZE uNormalize
#define DIFFUSE_SOURCE uSources.x
#define AMBIENT_SOURCE uSources.y
#define EMISSIVE_SOURCE uSources.z
#define AS_VARYING(v) (v)
)";

// Where the state is constant, an output can be the same for every vertex of a draw (the vertex
// colour of a format without one, a material colour). The linker then hands it to the fragment
// shader as it stands instead of interpolating it, which changes it by the interpolation's
// rounding: enough to move a blend by one step. The generic program's outputs always depend on
// the vertex, so a specialised one's are made to as well, by adding a product with a uniform that
// is never set (uniforms start at 0).
const char* kSpecialisedVertexState = R"(
uniform float uAlwaysZero;
#define AS_VARYING(v) ((v) + uAlwaysZero * aPos.x)
)";

// Alpha is compared as a whole number from 0 to 255: 0.5 becomes floor(127.5 + 0.5) = 128, so
// uAlphaRef has to be on that scale as well. Without a texture the texel is opaque white, so that
// modulating it with the diffuse colour gives the diffuse colour.
const char* kFragmentBody = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex;
uniform sampler2D uTexture;
uniform vec4 uTFactor;
uniform float uAlphaRef;
out vec4 fragColor;

vec4 Arg(int a, vec4 tex) {
    int k = a & 15;
    if (k == 2) return tex;
    if (k == 3) return uTFactor;
    return vDiffuse;  // diffuse, or the current colour, which is the diffuse at stage 0
}

vec4 Combine(ivec3 op, vec4 tex) {
    vec4 a = Arg(op.y, tex), b = Arg(op.z, tex);
    if (op.x == 1) return vDiffuse;
    if (op.x == 2) return a;
    if (op.x == 3) return b;
    if (op.x == 5) return min(a * b * 2.0, 1.0);
    if (op.x == 7) return min(a + b, 1.0);
    return a * b;
}

bool Compare(int f, float a, float r) {
    if (f == 1) return false;
    if (f == 2) return a < r;
    if (f == 3) return a == r;
    if (f == 4) return a <= r;
    if (f == 5) return a > r;
    if (f == 6) return a != r;
    if (f == 7) return a >= r;
    return true;
}

void main() {
    vec4 tex = HAS_TEXTURE ? texture(uTexture, vTex) : vec4(1.0);
    vec3 rgb = Combine(COLOR_OP, tex).rgb;
    float alpha = Combine(ALPHA_OP, tex).a;
    if (SPECULAR_ENABLE) rgb = min(rgb + vSpecular.rgb, 1.0);
    if (ALPHA_TEST && !Compare(ALPHA_FUNC, floor(alpha * 255.0 + 0.5), uAlphaRef)) discard;
    fragColor = vec4(rgb, alpha);
}
)";

// These uniforms may hold raw state values: the body's Arg masks its argument and its Combine
// falls back to a product, just as the C++ functions Arg and Op reduce a key. Both kinds of
// program therefore treat an op they have no branch for alike.
const char* kGenericFragmentState = R"(
uniform bool uHasTexture;
uniform ivec3 uColorOp;  // op, arg1, arg2
uniform ivec3 uAlphaOp;
uniform bool uSpecularEnable;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
#define HAS_TEXTURE uHasTexture
#define COLOR_OP uColorOp
#define ALPHA_OP uAlphaOp
#define SPECULAR_ENABLE uSpecularEnable
#define ALPHA_TEST uAlphaTest
#define ALPHA_FUNC uAlphaFunc
)";

// Writes true or false and not 1 or 0, because GLSL converts no int to bool and the body uses
// these names as conditions.
std::string Define(const char* name, bool value) {
    return std::string("#define ") + name + (value ? " true\n" : " false\n");
}

// The uint8_t fields of the key arrive here, as their promotion to int ranks above a conversion to
// bool: an alphaFunc of 7 gives "#define ALPHA_FUNC 7".
std::string Define(const char* name, int value) {
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

// Op 4 with arguments 2 and 0 becomes ivec3(4, 2, 0); Combine reads the op from x and the
// arguments from y and z.
std::string DefineOp(const char* name, int op, int arg1, int arg2) {
    return std::string("#define ") + name + " ivec3(" + std::to_string(op) + ", " + std::to_string(arg1) + ", " +
           std::to_string(arg2) + ")\n";
}

// The text depends on the key alone, so equal keys give equal sources. COLOR_VERTEX can be true
// throughout because a key holds source 1 or 2 only where colour-vertex is on and the format has
// that colour; with source 0 the shader's Source returns the material anyway.
std::string VertexState(const GlProgramKey& k) {
    // The material sources already say whether the vertex colours are used.
    return kSpecialisedVertexState + Define("PRETRANSFORMED", k.pretransformed) + Define("LIGHTING", k.lighting) +
           Define("HAS_NORMAL", k.hasNormal) + Define("HAS_DIFFUSE", k.hasDiffuse) +
           Define("HAS_SPECULAR", k.hasSpecular) + Define("COLOR_VERTEX", true) + Define("NORMALIZE", k.normalize) +
           Define("DIFFUSE_SOURCE", k.diffuseSource) + Define("AMBIENT_SOURCE", k.ambientSource) +
           Define("EMISSIVE_SOURCE", k.emissiveSource);
}

// When alphaTest is false the key leaves alphaFunc at 0. That value has no effect, since the body
// asks ALPHA_TEST first and discards nothing without it.
std::string FragmentState(const GlProgramKey& k) {
    return Define("HAS_TEXTURE", k.hasTexture) + DefineOp("COLOR_OP", k.colorOp, k.colorArg1, k.colorArg2) +
           DefineOp("ALPHA_OP", k.alphaOp, k.alphaArg1, k.alphaArg2) + Define("SPECULAR_ENABLE", k.specularEnable) +
           Define("ALPHA_TEST", k.alphaTest) + Define("ALPHA_FUNC", k.alphaFunc);
}

// Returns 0 on failure, which GL never uses as a shader name, so Build can test the result like a
// flag. The version line must come first in GLSL, and the state has to precede the body that uses
// its names.
GLuint Compile(GLenum type, const std::string& state, const char* body) {
    const std::string src = "#version 330 core\n" + state + body;
    const char* text = src.c_str();
    GLuint s = glCreateShader(type);
    // The null length array tells GL that the text ends at its zero byte. GL copies the text
    // during this call, so src may go when the function returns.
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        SDL_Log("shader: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles and links a program from the two state preambles; false when either step fails.
bool Build(const std::string& vertexState, const std::string& fragmentState, GlProgram* out) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexState, kVertexBody);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentState, kFragmentBody);
    // Both compiles have run by now, so errors in either shader are logged in one go. The one that
    // succeeded is deleted here, as no program will hold it.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and lasts as long as the program it is
    // attached to, so the names need not be kept, whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // On failure out is left unwritten: generic_ then keeps name 0.
    if (!linked) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        SDL_Log("shader program: %s", log);
        glDeleteProgram(program);
        return false;
    }
    // GL answers -1 for a uniform the linker has dropped, such as uTFactor where no op reads the
    // texture factor. One list of names therefore serves every program, but a misspelt name also
    // gives -1 without an error.
    auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
    GlProgramUniforms& u = out->uniforms;
    u.pretransformed = loc("uPretransformed");
    u.viewport = loc("uViewport");
    u.world = loc("uWorld");
    u.viewProj = loc("uViewProj");
    u.lighting = loc("uLighting");
    u.hasNormal = loc("uHasNormal");
    u.hasDiffuse = loc("uHasDiffuse");
    u.hasSpecular = loc("uHasSpecular");
    u.colorVertex = loc("uColorVertex");
    u.normalize = loc("uNormalize");
    u.sources = loc("uSources");
    u.matDiffuse = loc("uMatDiffuse");
    u.matAmbient = loc("uMatAmbient");
    u.matEmissive = loc("uMatEmissive");
    u.ambient = loc("uAmbient");
    u.lightCount = loc("uLightCount");
    // The plain name of an array gives the location of its first element, from which one call with
    // a count can fill several lights.
    u.lightDir = loc("uLightDir");
    u.lightDiffuse = loc("uLightDiffuse");
    u.lightAmbient = loc("uLightAmbient");
    u.hasTexture = loc("uHasTexture");
    u.texture = loc("uTexture");
    u.colorOp = loc("uColorOp");
    u.alphaOp = loc("uAlphaOp");
    u.tFactor = loc("uTFactor");
    u.specularEnable = loc("uSpecularEnable");
    u.alphaTest = loc("uAlphaTest");
    u.alphaFunc = loc("uAlphaFunc");
    u.alphaRef = loc("uAlphaRef");
    // out->generic stays as the caller has it: Create sets it for generic_, and a new specialised
    // program has it false.
    out->name = program;
    return true;
}

// Folds each op the shader has no branch for into modulate, the shader's own fallback, so that
// such states share a program. The results, at most 7, fit the three bits Packed gives an op.
uint8_t Op(uint32_t op) {
    switch (op) {
        case kTopDisable:
        case kTopSelectArg1:
        case kTopSelectArg2:
        case kTopModulate2x:
        case kTopAdd: return static_cast<uint8_t>(op);
        default: return static_cast<uint8_t>(kTopModulate);
    }
}

// Only the low four bits choose the source: 0x12 gives 2, the texture. What is neither texture nor
// texture factor counts as diffuse, as in the shader's Arg, and the result fits two bits in
// Packed.
uint8_t Arg(uint32_t arg) {
    const uint32_t k = arg & 15;
    if (k == kTaTexture || k == kTaTFactor) return static_cast<uint8_t>(k);
    return static_cast<uint8_t>(kTaDiffuse);
}

// Fills op and the arguments it reads; the others stay 0.
void Stage(uint32_t op, uint32_t arg1, uint32_t arg2, uint8_t* outOp, uint8_t* outArg1, uint8_t* outArg2) {
    *outOp = Op(op);
    *outArg1 = *outArg2 = 0;
    // Clearing what an op does not read lets draws share a program: two that select argument 1 and
    // differ only in argument 2 both give (2, arg1, 0). Disable reads neither, as the shader then
    // returns the diffuse colour.
    if (*outOp == kTopDisable) return;
    if (*outOp != kTopSelectArg2) *outArg1 = Arg(arg1);
    if (*outOp != kTopSelectArg1) *outArg2 = Arg(arg2);
}

}  // namespace

// The widths below add up to 33 bits, so no key packs to the all-ones value that lastKey_ starts
// with. A new field of the key has to be added here too, or keys that differ in it alone would
// share a program.
uint64_t GlProgramKey::Packed() const {
    uint64_t v = 0;
    int at = 0;
    // Puts each value above the ones before it: diffuseSource comes after six flags, so a 2 there
    // adds 2 << 6 = 128. The mask cuts a value wider than its field, which keeps it out of its
    // neighbour but would make two keys equal, so a field with a larger range needs more bits.
    auto put = [&](uint64_t value, int bits) {
        v |= (value & ((1ull << bits) - 1)) << at;
        at += bits;
    };
    put(pretransformed, 1);
    put(lighting, 1);
    put(hasNormal, 1);
    put(hasDiffuse, 1);
    put(hasSpecular, 1);
    put(normalize, 1);
    put(diffuseSource, 2);
    put(ambientSource, 2);
    put(emissiveSource, 2);
    put(hasTexture, 1);
    put(colorOp, 3);
    put(colorArg1, 2);
    put(colorArg2, 2);
    put(alphaOp, 3);
    put(alphaArg1, 2);
    put(alphaArg2, 2);
    put(specularEnable, 1);
    put(alphaTest, 1);
    put(alphaFunc, 4);
    return v;
}

// Both arrays are indexed by state number and have to be as long as the states read here; Create
// passes kRsCount and kTssCount entries. Fields that the chosen path does not read keep their
// defaults.
GlProgramKey MakeGlProgramKey(uint32_t fvf, const uint32_t* rs, const uint32_t* ts, bool hasTexture) {
    GlProgramKey k;
    k.pretransformed = (fvf & kFvfXyzRhw) != 0;
    k.hasDiffuse = (fvf & kFvfDiffuse) != 0;
    k.hasSpecular = (fvf & kFvfSpecular) != 0;
    // The shader returns before its lighting code for pretransformed vertices, so the lighting
    // state must not split their keys.
    if (!k.pretransformed && rs[kRsLighting]) {
        k.lighting = true;
        k.hasNormal = (fvf & kFvfNormal) != 0;
        k.normalize = rs[kRsNormalizeNormals] != 0;
        const bool colorVertex = rs[kRsColorVertex] != 0;
        // Settles the conditions of the shader's Source in advance: a source of 1 for a format
        // without a diffuse colour becomes 0, the material, which is where the shader would end up
        // too.
        auto source = [&](uint32_t s) -> uint8_t {
            if (colorVertex && s == 1 && k.hasDiffuse) return 1;
            if (colorVertex && s == 2 && k.hasSpecular) return 2;
            return 0;
        };
        k.diffuseSource = source(rs[kRsDiffuseMaterialSource]);
        k.ambientSource = source(rs[kRsAmbientMaterialSource]);
        k.emissiveSource = source(rs[kRsEmissiveMaterialSource]);
    }
    k.hasTexture = hasTexture;
    Stage(ts[kTssColorOp], ts[kTssColorArg1], ts[kTssColorArg2], &k.colorOp, &k.colorArg1, &k.colorArg2);
    Stage(ts[kTssAlphaOp], ts[kTssAlphaArg1], ts[kTssAlphaArg2], &k.alphaOp, &k.alphaArg1, &k.alphaArg2);
    k.specularEnable = rs[kRsSpecularEnable] != 0;
    const uint32_t func = rs[kRsAlphaFunc];
    // Always, and any number outside the range, passes each pixel in the shader's Compare, so the
    // test is left out of the key.
    if (rs[kRsAlphaTestEnable] && func >= kCmpNever && func < kCmpAlways) {
        k.alphaTest = true;
        k.alphaFunc = static_cast<uint8_t>(func);
    }
    return k;
}

void GlProgramCache::SetModeForTesting(GlProgramMode mode) { testMode.store(mode); }

bool GlProgramCache::Create() {
    mode_ = testMode.load();
    // last_ may point into this map, so it has to be reset together with it.
    programs_.clear();
    lastKey_ = ~0ull;
    last_ = nullptr;
    generic_ = GlProgram{};
    generic_.generic = true;
    genericTried_ = false;
    made_ = 0;
    // The sprite vertex format under the renderer's fixed state: texture modulated with the
    // diffuse colour, specular on, alpha tested.
    uint32_t rs[kRsCount] = {}, ts[kTssCount] = {};
    rs[kRsSpecularEnable] = rs[kRsAlphaTestEnable] = 1;
    rs[kRsAlphaFunc] = kCmpGreaterEqual;
    ts[kTssColorOp] = ts[kTssAlphaOp] = kTopModulate;
    ts[kTssColorArg1] = ts[kTssAlphaArg1] = kTaTexture;
    ts[kTssColorArg2] = ts[kTssAlphaArg2] = kTaDiffuse;
    const uint32_t spriteFvf = kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1;
    // Going through Get stores the program under its key, so a later draw in this state finds it
    // without a build.
    return Get(MakeGlProgramKey(spriteFvf, rs, ts, true)).name != 0;
}

// The flag is set before the build, so a failure is not repeated at each draw. The reference is to
// a member, which later calls leave as it is until Create runs again.
const GlProgram& GlProgramCache::Generic() {
    if (!genericTried_) {
        genericTried_ = true;
        std::string fragmentState = kGenericFragmentState;
        if (mode_ == GlProgramMode::FailingAll) fragmentState += "#error made to fail for testing\n";
        if (Build(kGenericVertexState, fragmentState, &generic_)) ++made_;
    }
    return generic_;
}

// Tries the cheapest way first: the key of the previous call, then the map, then a build. The
// reference stays good until Create runs again, because an unordered_map does not move its
// elements when it grows.
const GlProgram& GlProgramCache::Get(const GlProgramKey& key) {
    if (mode_ == GlProgramMode::GenericOnly) return Generic();
    const uint64_t packed = key.Packed();
    if (packed == lastKey_ && last_) return *last_;
    auto it = programs_.find(packed);
    if (it == programs_.end()) {
        GlProgram p;
        // A variant that cannot be made draws with the generic program, which takes every state.
        std::string fragmentState = FragmentState(key);
        if (mode_ == GlProgramMode::FailingVariants || mode_ == GlProgramMode::FailingAll)
            fragmentState += "#error made to fail for testing\n";
        // A failed build stores a copy of the generic program under this key, so the next lookup
        // finds it and does not compile again. The copy carries generic = true, which tells a
        // caller that the state uniforms need values.
        if (Build(VertexState(key), fragmentState, &p))
            ++made_;
        else
            p = Generic();
        it = programs_.emplace(packed, p).first;
    }
    lastKey_ = packed;
    last_ = &it->second;
    return it->second;
}

}  // namespace platform
