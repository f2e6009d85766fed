/*
 * Reads DirectX .x files, text or binary, plain or compressed, into a tree of objects that each
 * hold a flat list of values. ParseInto checks the 16-byte header, inflates the body if needed and
 * turns either form into the same kind of token list, so that one Parser serves both. Data can be
 * read only through templates, which say what values an object holds; the XFile constructor
 * registers the standard ones, and those a file declares are kept once its parse has succeeded.
 * Parse then indexes the objects by name, because a child may be a mere reference that Resolve has
 * to look up.
 */
#include "platform/xfile.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The standard retained-mode templates (the published .x templates), and the three skinning
// templates, declared before any file is read.
const char kStandardTemplates[] = R"(xof 0303txt 0032
template Header { <3D82AB43-62DA-11CF-AB39-0020AF71E433> WORD major; WORD minor; DWORD flags; }
template Vector { <3D82AB5E-62DA-11CF-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
template Coords2d { <F6F23F44-7686-11CF-8F52-0040333594A3> FLOAT u; FLOAT v; }
template Matrix4x4 { <F6F23F45-7686-11CF-8F52-0040333594A3> array FLOAT matrix[16]; }
template ColorRGBA { <35FF44E0-6C7C-11CF-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; FLOAT alpha; }
template ColorRGB { <D3E16E81-7835-11CF-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; }
template IndexedColor { <1630B820-7842-11CF-8F52-0040333594A3> DWORD index; ColorRGBA indexColor; }
template Boolean { <4885AE61-78E8-11CF-8F52-0040333594A3> WORD truefalse; }
template Boolean2d { <4885AE63-78E8-11CF-8F52-0040333594A3> Boolean u; Boolean v; }
template MaterialWrap { <4885AE60-78E8-11CF-8F52-0040333594A3> Boolean u; Boolean v; }
template TextureFilename { <A42790E1-7810-11CF-8F52-0040333594A3> STRING filename; }
template Material { <3D82AB4D-62DA-11CF-AB39-0020AF71E433>
  ColorRGBA faceColor; FLOAT power; ColorRGB specularColor; ColorRGB emissiveColor; [...] }
template MeshFace { <3D82AB5F-62DA-11CF-AB39-0020AF71E433>
  DWORD nFaceVertexIndices; array DWORD faceVertexIndices[nFaceVertexIndices]; }
template MeshFaceWraps { <4885AE62-78E8-11CF-8F52-0040333594A3>
  DWORD nFaceWrapValues; array Boolean2d faceWrapValues[nFaceWrapValues]; }
template MeshTextureCoords { <F6F23F40-7686-11CF-8F52-0040333594A3>
  DWORD nTextureCoords; array Coords2d textureCoords[nTextureCoords]; }
template MeshMaterialList { <F6F23F42-7686-11CF-8F52-0040333594A3>
  DWORD nMaterials; DWORD nFaceIndexes; array DWORD faceIndexes[nFaceIndexes]; [Material] }
template MeshNormals { <F6F23F43-7686-11CF-8F52-0040333594A3>
  DWORD nNormals; array Vector normals[nNormals]; DWORD nFaceNormals; array MeshFace faceNormals[nFaceNormals]; }
template MeshVertexColors { <1630B821-7842-11CF-8F52-0040333594A3>
  DWORD nVertexColors; array IndexedColor vertexColors[nVertexColors]; }
template Mesh { <3D82AB44-62DA-11CF-AB39-0020AF71E433>
  DWORD nVertices; array Vector vertices[nVertices]; DWORD nFaces; array MeshFace faces[nFaces]; [...] }
template FrameTransformMatrix { <F6F23F41-7686-11CF-8F52-0040333594A3> Matrix4x4 frameMatrix; }
template Frame { <3D82AB46-62DA-11CF-AB39-0020AF71E433> [...] }
template FloatKeys { <10DD46A9-775B-11CF-8F52-0040333594A3> DWORD nValues; array FLOAT values[nValues]; }
template TimedFloatKeys { <F406B180-7B3B-11CF-8F52-0040333594A3> DWORD time; FloatKeys tfkeys; }
template AnimationKey { <10DD46A8-775B-11CF-8F52-0040333594A3>
  DWORD keyType; DWORD nKeys; array TimedFloatKeys keys[nKeys]; }
template AnimationOptions { <E2BF56C0-840F-11CF-8F52-0040333594A3> DWORD openclosed; DWORD positionquality; }
template Animation { <3D82AB4F-62DA-11CF-AB39-0020AF71E433> [...] }
template AnimationSet { <3D82AB50-62DA-11CF-AB39-0020AF71E433> [Animation] }
template AnimTicksPerSecond { <9E415A43-7BA6-4A73-8743-B73D47E88476> DWORD AnimTicksPerSecond; }
template XSkinMeshHeader {
	<3CF169CE-FF7C-44AB-93C0-F78F62D172E2>
	WORD nMaxSkinWeightsPerVertex;
	WORD nMaxSkinWeightsPerFace;
	WORD nBones;
}
template VertexDuplicationIndices {
	<B8D65549-D7C9-4995-89CF-53A9A8B031E3>
	DWORD nIndices;
	DWORD nOriginalVertices;
	array DWORD indices[nIndices];
}
template SkinWeights {
	<6F0D123B-BAD2-4167-A0D0-80224F25FABB>
	STRING transformNodeName;
	DWORD nWeights;
	array DWORD vertexIndices[nWeights];
	array FLOAT weights[nWeights];
	Matrix4x4 matrixOffset;
}
)";

// Meant for literals known to be well formed: the result of ParseXGuid is not looked at, so a
// mistyped literal would show up as no error here.
XGuid GuidOf(const char* text) {
    XGuid g{};
    ParseXGuid(text, &g);
    return g;
}

// The tokens both forms share. The text form reads a whole <...> as one Guid, so OAngle and CAngle
// come from the binary form alone. The parser has no rule for parentheses, angles or dots; they
// pass only where tokens are skipped unread, as the dots of "[...]" in a template are.
enum class Tok : uint8_t {
    Name, String, Integer, Float, Guid, OBrace, CBrace, OBracket, CBracket, OParen, CParen, OAngle, CAngle, Dot,
    Comma, Semicolon,
};

// Numeric tokens fill both integer and number, because the type that counts is the one the
// template declares, not the one the file's spelling suggests: "1" may stand for a FLOAT and "2.0"
// for a DWORD.
struct Token {
    Tok kind = Tok::Name;
    uint32_t integer = 0;
    double number = 0;
    std::string text;
    XGuid guid{};
};

// Bytes from 0x80 up count as name bytes, so names in any 8-bit encoding or UTF-8 pass through
// unchanged. The dot is left out here, as TokenizeText has to tell a dot inside a name from an
// ellipsis.
bool IsNameByte(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c >= 0x80;
}

// Converting a double outside the target's range is undefined in C++, hence the checks before each
// cast. Negative values wrap as a signed 32-bit integer would: -1 gives 0xFFFFFFFF. Those below
// the signed range give 0, those of 2^32 and more are held at 0xFFFFFFFF, and NaN and the
// infinities give 0.
uint32_t IntegerFromDouble(double d) {
    if (!std::isfinite(d)) return 0;
    if (d < 0) return d > -2147483649.0 ? static_cast<uint32_t>(static_cast<int32_t>(d)) : 0;
    return d < 4294967296.0 ? static_cast<uint32_t>(d) : 0xFFFFFFFFu;
}

// Appends the tokens of a text body to out. The first byte or literal that fits no rule fails the
// whole body, and out then holds the tokens read so far, so the caller must drop it.
bool TokenizeText(const uint8_t* p, size_t n, std::vector<Token>* out) {
    size_t i = 0;
    while (i < n) {
        const uint8_t c = p[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0) {
            ++i;
            continue;
        }
        if (c == '#' || (c == '/' && i + 1 < n && p[i + 1] == '/')) {
            while (i < n && p[i] != '\n') ++i;
            continue;
        }
        Token t;
        // The token is moved away here, so each use has to be followed by a continue that starts
        // the loop over with a fresh one.
        auto punct = [&](Tok k) {
            t.kind = k;
            out->push_back(std::move(t));
            ++i;
        };
        switch (c) {
            case '{': punct(Tok::OBrace); continue;
            case '}': punct(Tok::CBrace); continue;
            case '[': punct(Tok::OBracket); continue;
            case ']': punct(Tok::CBracket); continue;
            case '(': punct(Tok::OParen); continue;
            case ')': punct(Tok::CParen); continue;
            case ',': punct(Tok::Comma); continue;
            case ';': punct(Tok::Semicolon); continue;
            default: break;
        }
        if (c == '<') {
            size_t end = i + 1;
            while (end < n && p[end] != '>') ++end;
            // A GUID or, below, a string that is still open at the end of the data is an error; it
            // is not closed silently.
            if (end >= n) return false;
            t.kind = Tok::Guid;
            if (!ParseXGuid(std::string_view(reinterpret_cast<const char*>(p + i + 1), end - i - 1), &t.guid))
                return false;
            out->push_back(std::move(t));
            i = end + 1;
            continue;
        }
        if (c == '"') {
            size_t end = i + 1;
            while (end < n && p[end] != '"') ++end;
            if (end >= n) return false;
            t.kind = Tok::String;
            // The bytes between the quotes are taken as they stand. There are no escapes, so the
            // backslashes of a path survive, and a string can't contain a quote.
            t.text.assign(reinterpret_cast<const char*>(p + i + 1), end - i - 1);
            out->push_back(std::move(t));
            i = end + 1;
            continue;
        }
        // A sign starts a number only before a digit or a dot; otherwise '-' falls through to the
        // names, where it is a legal byte. A dot starts one only before a digit, which keeps the
        // dots of "[...]" out of here.
        const bool digitNext = i + 1 < n && ((p[i + 1] >= '0' && p[i + 1] <= '9') || p[i + 1] == '.');
        if ((c >= '0' && c <= '9') || ((c == '-' || c == '+') && digitNext) ||
            (c == '.' && i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '9')) {
            size_t end = i;
            bool isFloat = false;
            while (end < n) {
                const uint8_t d = p[end];
                // Signs are taken anywhere in the run because an exponent may carry one, as in
                // 1e-5. A run such as 1-2 is therefore gathered whole as well, and is then refused
                // because from_chars stops before its end.
                if ((d >= '0' && d <= '9') || d == '+' || d == '-') {
                    ++end;
                } else if (d == '.' || d == 'e' || d == 'E') {
                    isFloat = true;
                    ++end;
                } else {
                    break;
                }
            }
            const char* first = reinterpret_cast<const char*>(p + i);
            const char* last = reinterpret_cast<const char*>(p + end);
            // std::from_chars takes a leading minus but no leading plus.
            if (*first == '+') ++first;
            double value = 0;
            auto r = std::from_chars(first, last, value);
            if (r.ec != std::errc() || r.ptr != last) return false;
            t.kind = isFloat ? Tok::Float : Tok::Integer;
            t.number = value;
            // Both values are kept: "2.75" becomes a Float with number 2.75 and integer 2, and
            // "-1" an Integer with number -1 and integer 0xFFFFFFFF. ReadScalar picks between them
            // by the declared type.
            t.integer = IntegerFromDouble(value);
            out->push_back(std::move(t));
            i = end;
            continue;
        }
        if (c == '.') {
            punct(Tok::Dot);
            continue;
        }
        if (IsNameByte(c)) {
            size_t end = i;
            while (end < n && (IsNameByte(p[end]) || p[end] == '.')) {
                // A single dot belongs to the name, but three in a row end it, so that
                // "Material..." gives the name "Material" and then three Dot tokens.
                if (p[end] == '.' && end + 2 < n && p[end + 1] == '.' && p[end + 2] == '.') break;
                ++end;
            }
            t.kind = Tok::Name;
            t.text.assign(reinterpret_cast<const char*>(p + i), end - i);
            out->push_back(std::move(t));
            i = end;
            continue;
        }
        return false;
    }
    return true;
}

// Built byte by byte, so p needs no alignment and the result doesn't depend on the byte order of
// the host. The caller has to make sure that four bytes are there.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Appends the tokens of a binary body to out. Each record is a 16-bit little-endian id followed by
// the data that id calls for, and every read is preceded by a need() check. An unknown id fails
// the body, since its length, and with it the start of the next record, can't be known.
bool TokenizeBinary(const uint8_t* p, size_t n, bool doubles, std::vector<Token>* out) {
    size_t i = 0;
    // Takes 64 bits so that a count from the file times an element size doesn't wrap: 0xFFFFFFFF
    // doubles are 34359738360 bytes, which is simply more than there is.
    auto need = [&](uint64_t bytes) { return i + bytes <= n; };
    while (i < n) {
        if (!need(2)) return false;
        const uint16_t id = static_cast<uint16_t>(p[i] | (p[i + 1] << 8));
        i += 2;
        Token t;
        switch (id) {
            case 1:
            case 2: {
                if (!need(4)) return false;
                const uint32_t count = Le32(p + i);
                i += 4;
                if (!need(count)) return false;
                t.kind = id == 1 ? Tok::Name : Tok::String;
                t.text.assign(reinterpret_cast<const char*>(p + i), count);
                i += count;
                if (id == 2) {
                    // The terminator token (a comma or a semicolon); a zero half-word after it is
                    // the upper half of a terminator written as a double word.
                    if (!need(2)) return false;
                    const uint16_t term = static_cast<uint16_t>(p[i] | (p[i + 1] << 8));
                    if (term != 19 && term != 20) return false;
                    i += 2;
                    if (need(2) && p[i] == 0 && p[i + 1] == 0) i += 2;
                }
                out->push_back(std::move(t));
                break;
            }
            case 3:
                if (!need(4)) return false;
                t.kind = Tok::Integer;
                t.integer = Le32(p + i);
                t.number = t.integer;
                i += 4;
                out->push_back(std::move(t));
                break;
            case 5:
                if (!need(16)) return false;
                t.kind = Tok::Guid;
                // Copied as stored: ParseXGuid builds the same byte order from text, so GUIDs of
                // both forms compare equal.
                std::memcpy(t.guid.data(), p + i, 16);
                i += 16;
                out->push_back(std::move(t));
                break;
            case 6:
            case 7: {
                if (!need(4)) return false;
                const uint32_t count = Le32(p + i);
                i += 4;
                // The header's float size applies to the float list only; integers have 4 bytes
                // either way. The size must be right, or all the records after this list would be
                // read from the wrong offset.
                const uint32_t size = id == 6 ? 4 : (doubles ? 8 : 4);
                if (!need(static_cast<uint64_t>(count) * size)) return false;
                out->reserve(out->size() + count);
                // A list is spread into one token for each element, with no separators between
                // them. The parser then sees what it would see in a text file, where it skips
                // separators anyway.
                for (uint32_t k = 0; k < count; ++k, i += size) {
                    Token v;
                    if (id == 6) {
                        v.kind = Tok::Integer;
                        v.integer = Le32(p + i);
                        v.number = v.integer;
                    } else {
                        v.kind = Tok::Float;
                        if (size == 8) {
                            std::memcpy(&v.number, p + i, 8);
                        } else {
                            float f;
                            std::memcpy(&f, p + i, 4);
                            v.number = f;
                        }
                        v.integer = IntegerFromDouble(v.number);
                    }
                    out->push_back(std::move(v));
                }
                break;
            }
            case 10: t.kind = Tok::OBrace; out->push_back(t); break;
            case 11: t.kind = Tok::CBrace; out->push_back(t); break;
            case 12: t.kind = Tok::OParen; out->push_back(t); break;
            case 13: t.kind = Tok::CParen; out->push_back(t); break;
            case 14: t.kind = Tok::OBracket; out->push_back(t); break;
            case 15: t.kind = Tok::CBracket; out->push_back(t); break;
            case 16: t.kind = Tok::OAngle; out->push_back(t); break;
            case 17: t.kind = Tok::CAngle; out->push_back(t); break;
            case 18: t.kind = Tok::Dot; out->push_back(t); break;
            case 19: t.kind = Tok::Comma; out->push_back(t); break;
            case 20: t.kind = Tok::Semicolon; out->push_back(t); break;
            default: {
                static const char* const kKeywords[] = {"WORD",  "DWORD", "FLOAT", "DOUBLE",  "CHAR",    "UCHAR", "SWORD",
                                                        "SDWORD", "VOID", "LPSTR", "UNICODE", "CSTRING", "array"};
                // Keywords become Name tokens with the spelling of the text form, so the parser
                // compares strings and needs no case for the binary form. The table is indexed by
                // id - 40: id 41 is "DWORD" and id 52 is "array", the last of its 13 entries.
                if (id == 31) {
                    t.text = "template";
                } else if (id >= 40 && id <= 52) {
                    t.text = kKeywords[id - 40];
                } else {
                    return false;
                }
                t.kind = Tok::Name;
                out->push_back(std::move(t));
                break;
            }
        }
    }
    return true;
}

// The compressed forms ("tzip", "bzip"): after the 16-byte header a 32-bit size of the whole
// uncompressed file, then blocks of a 16-bit uncompressed size, a 16-bit compressed size and
// "CK" followed by a raw deflate stream that may refer back to the previous block's output.
// The output is bounded by the stated sizes and by kMaxXInflated.
constexpr size_t kMaxXInflated = 64u << 20;

bool Inflate(const uint8_t* p, size_t n, std::vector<uint8_t>* out) {
    if (n < 4) return false;
    const uint32_t total = Le32(p);
    // The stated size counts the 16-byte header, which isn't part of the compressed data; hence
    // the lower limit and the subtraction. A total of 1016 means 1000 bytes of output.
    if (total < 16 || total > kMaxXInflated) return false;
    const size_t payload = total - 16;
    out->clear();
    out->reserve(payload);
    size_t i = 4;
    while (i < n && out->size() < payload) {
        if (i + 6 > n) return false;
        const uint32_t rawSize = p[i] | (p[i + 1] << 8);
        const uint32_t packedSize = p[i + 2] | (p[i + 3] << 8);
        i += 4;
        if (p[i] != 'C' || p[i + 1] != 'K') return false;
        i += 2;
        // Checked before the buffer grows, so no block can take the output past the stated size.
        // An empty block is refused.
        if (rawSize == 0 || out->size() + rawSize > payload) return false;
        z_stream z{};
        // Negative window bits tell zlib that the stream is raw deflate, without a zlib header or
        // checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
        if (!out->empty()) {
            // Every block is a deflate stream of its own with a fresh z_stream, so the history it
            // may refer back to has to be handed over: the last 32768 bytes of output, the largest
            // window deflate has, or all of it if there is less.
            const size_t keep = std::min<size_t>(out->size(), 32768);
            inflateSetDictionary(&z, out->data() + out->size() - keep, static_cast<uInt>(keep));
        }
        // The dictionary has to be set before this resize, because its position is counted from
        // the end of the output so far.
        const size_t start = out->size();
        out->resize(start + rawSize);
        z.next_in = const_cast<Bytef*>(p + i);
        // The stated compressed size only limits what zlib may read. Where the next block starts
        // is taken from the count of bytes zlib used.
        z.avail_in = static_cast<uInt>(std::min<size_t>(n - i, packedSize + 2));
        z.next_out = out->data() + start;
        z.avail_out = rawSize;
        const int r = inflate(&z, Z_FINISH);
        // The totals are copied before inflateEnd so that nothing is read from a stream already
        // closed.
        const size_t used = z.total_in, made = z.total_out;
        inflateEnd(&z);
        // The block has to end exactly at its stated size: a stream that still has data when the
        // output is full doesn't reach Z_STREAM_END, and one that ends early makes too little.
        if (r != Z_STREAM_END || made != rawSize) return false;
        // The next block follows the end of this deflate stream.
        i += used;
    }
    // Input that runs out between two blocks leaves the loop without an error; this comparison is
    // what catches it.
    return out->size() == payload;
}

enum class Primitive { None, Integer, Float, String };

// The declared width plays no part: a WORD and a DWORD are each one token and one value. None
// means that the type has to be looked up among the templates.
Primitive PrimitiveOf(const std::string& type) {
    static const char* const kIntegers[] = {"WORD", "DWORD", "CHAR", "UCHAR", "BYTE", "SWORD", "SDWORD", "UINT", "ULONGLONG"};
    for (const char* k : kIntegers)
        if (type == k) return Primitive::Integer;
    if (type == "FLOAT" || type == "DOUBLE") return Primitive::Float;
    if (type == "STRING" || type == "LPSTR" || type == "CSTRING" || type == "UNICODE") return Primitive::String;
    return Primitive::None;
}

}  // namespace

// The layout of one kind of object, filled by ParseTemplate. Once in the map it is no longer
// changed, which lets copies of the map share it; a new declaration of the same name puts another
// Template in its place.
struct XFile::Template {
    struct Dimension {
        uint32_t fixed = 0;
        // Names an integer member of the same template that comes before the array, as nVertices
        // does for the vertices of Mesh.
        std::string member;  // empty for a fixed size
    };
    struct Member {
        std::string type;
        std::string name;
        bool array = false;
        // One entry for each pair of brackets; the element count is their product. Empty unless
        // array is set.
        std::vector<Dimension> dims;
    };
    std::string name;
    XGuid guid{};
    std::vector<Member> members;
};

// These are filled in by code at startup, so a static initializer in another source file may run
// before they have their values.
const XGuid kXGuidFrame = GuidOf("3D82AB46-62DA-11CF-AB39-0020AF71E433");
const XGuid kXGuidFrameTransformMatrix = GuidOf("F6F23F41-7686-11CF-8F52-0040333594A3");
const XGuid kXGuidMesh = GuidOf("3D82AB44-62DA-11CF-AB39-0020AF71E433");
const XGuid kXGuidAnimationSet = GuidOf("3D82AB50-62DA-11CF-AB39-0020AF71E433");
const XGuid kXGuidAnimation = GuidOf("3D82AB4F-62DA-11CF-AB39-0020AF71E433");
const XGuid kXGuidAnimationKey = GuidOf("10DD46A8-775B-11CF-8F52-0040333594A3");
const XGuid kXGuidAnimationOptions = GuidOf("E2BF56C0-840F-11CF-8F52-0040333594A3");
const XGuid kXGuidMeshNormals = GuidOf("F6F23F43-7686-11CF-8F52-0040333594A3");
const XGuid kXGuidMeshTextureCoords = GuidOf("F6F23F40-7686-11CF-8F52-0040333594A3");
const XGuid kXGuidMeshMaterialList = GuidOf("F6F23F42-7686-11CF-8F52-0040333594A3");
const XGuid kXGuidMaterial = GuidOf("3D82AB4D-62DA-11CF-AB39-0020AF71E433");
const XGuid kXGuidTextureFilename = GuidOf("A42790E1-7810-11CF-8F52-0040333594A3");

// Takes the GUID with or without angle brackets, and with blanks inside them. Blanks outside the
// brackets aren't accepted, since the brackets are looked for first. On failure *out is left
// untouched.
bool ParseXGuid(std::string_view s, XGuid* out) {
    if (!s.empty() && s.front() == '<') s.remove_prefix(1);
    if (!s.empty() && s.back() == '>') s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // 8-4-4-4-12 hexadecimal digits.
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    uint8_t digits[32];
    int k = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        const char c = s[i];
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else return false;
        digits[k++] = static_cast<uint8_t>(v);
    }
    // Joins two hex digits into a byte; the position counts digits without the dashes. The first
    // group 3D82AB46 is read at 6, 4, 2, 0 and stored as 46 AB 82 3D, the second, 62DA, at 10 and
    // 8 as DA 62, and the last 16 digits in the order written.
    auto byte = [&](int at) { return static_cast<uint8_t>((digits[at] << 4) | digits[at + 1]); };
    XGuid g{};
    // data1, data2 and data3 little-endian, as the binary form stores them; data4 as written.
    for (int b = 0; b < 4; ++b) g[b] = byte(6 - 2 * b);
    g[4] = byte(10);
    g[5] = byte(8);
    g[6] = byte(14);
    g[7] = byte(12);
    for (int b = 0; b < 8; ++b) g[8 + b] = byte(16 + 2 * b);
    *out = g;
    return true;
}

// The readers walk one object's values in order, and the caller must ask for them in the order the
// template declares. At the end they return false and stay there. A value of the wrong kind also
// gives false but is passed over, so the next call reads the one after it.
bool XValueReader::Dword(uint32_t* out) {
    *out = 0;
    if (next_ >= values_.size()) return false;
    const XValue& v = values_[next_++];
    if (v.kind == XValue::Kind::String) return false;
    *out = v.integer;
    return true;
}

bool XValueReader::Float(float* out) {
    *out = 0;
    if (next_ >= values_.size()) return false;
    const XValue& v = values_[next_++];
    // Integer values are accepted as well, through number; only strings are refused.
    if (v.kind == XValue::Kind::String) return false;
    *out = static_cast<float>(v.number);
    return true;
}

bool XValueReader::String(std::string* out) {
    out->clear();
    if (next_ >= values_.size()) return false;
    const XValue& v = values_[next_++];
    if (v.kind != XValue::Kind::String) return false;
    *out = v.text;
    return true;
}

namespace {

// Limits how deep templates may contain one another as members. A template that contains itself,
// directly or through others, would otherwise recurse without end in MinValues and ReadValue.
constexpr int kMaxStructNesting = 16;

// a * b for a, b >= 0, held at cap (cap > 0) instead of overflowing.
int64_t CappedProduct(int64_t a, int64_t b, int64_t cap) {
    // Zero is handled first because the next line divides by b. With a = 2^32, b = 2^10 and cap =
    // 2^40, cap / b is 2^30, which a exceeds, so the cap comes back and the product is never
    // formed.
    if (a == 0 || b == 0) return 0;
    return a > cap / b ? cap : std::min(a * b, cap);
}

using TemplateMap = std::map<std::string, std::shared_ptr<XFile::Template>>;

// Recursive descent over a token list, for one run. It writes new templates straight into the map
// it is given, even if the run fails later, which is why ParseInto hands it a copy.
class Parser {
public:
    Parser(std::vector<Token> tokens, TemplateMap& templates) : t_(std::move(tokens)), templates_(templates) {}

    // Templates and objects may alternate, but a template has to come before the first object that
    // uses it, as there is only one pass. The first error ends the run with false, and objects may
    // then hold those read before it.
    bool Run(std::vector<std::unique_ptr<XObject>>* objects) {
        while (pos_ < t_.size()) {
            if (Is(Tok::Semicolon) || Is(Tok::Comma)) {
                ++pos_;
                continue;
            }
            if (!Is(Tok::Name)) return false;
            if (t_[pos_].text == "template") {
                ++pos_;
                if (!ParseTemplate()) return false;
                continue;
            }
            std::unique_ptr<XObject> object;
            if (!ParseObject(1, &object)) return false;
            // Null after a success means that the object's template is unknown and its block was
            // skipped.
            if (object) objects->push_back(std::move(object));
        }
        return true;
    }

private:
    bool Is(Tok k) const { return pos_ < t_.size() && t_[pos_].kind == k; }
    bool Take(Tok k) {
        if (!Is(k)) return false;
        ++pos_;
        return true;
    }
    size_t Remaining() const { return t_.size() - pos_; }

    // Called with the position just after the word "template". The GUID is required; members
    // follow up to the closing brace.
    bool ParseTemplate() {
        auto tmpl = std::make_shared<XFile::Template>();
        if (!Is(Tok::Name)) return false;
        tmpl->name = t_[pos_++].text;
        if (!Take(Tok::OBrace) || !Is(Tok::Guid)) return false;
        tmpl->guid = t_[pos_++].guid;
        while (!Is(Tok::CBrace)) {
            if (pos_ >= t_.size()) return false;
            // A bracket here can only open a restriction such as [Material], because the brackets
            // of array sizes are consumed along with their member below.
            if (Take(Tok::OBracket)) {
                // Restrictions on the children: they do not change how data is read.
                while (!Take(Tok::CBracket))
                    if (pos_++ >= t_.size()) return false;
                continue;
            }
            if (Take(Tok::Semicolon)) continue;
            if (!Is(Tok::Name)) return false;
            XFile::Template::Member m;
            if (t_[pos_].text == "array") {
                m.array = true;
                ++pos_;
            }
            if (!Is(Tok::Name)) return false;
            m.type = t_[pos_++].text;
            // The name may be missing. Such a member is still read, but no array can take its size
            // from it.
            if (Is(Tok::Name)) m.name = t_[pos_++].text;
            if (m.array) {
                if (!Is(Tok::OBracket)) return false;
                while (Take(Tok::OBracket)) {
                    XFile::Template::Dimension d;
                    if (Is(Tok::Integer)) {
                        d.fixed = t_[pos_++].integer;
                    } else if (Is(Tok::Name)) {
                        d.member = t_[pos_++].text;
                    } else {
                        return false;
                    }
                    if (!Take(Tok::CBracket)) return false;
                    m.dims.push_back(std::move(d));
                }
            }
            if (!Take(Tok::Semicolon)) return false;
            tmpl->members.push_back(std::move(m));
        }
        ++pos_;
        // A template of the same name is replaced, GUID included, so a file's own declaration
        // overrides a standard one.
        templates_[tmpl->name] = tmpl;
        // The sizes already measured may rest on the template just replaced or on a name unknown
        // until now.
        minValues_.clear();
        return true;
    }

    // The fewest values one element of the type takes, counting arrays of a variable size as
    // empty; -1 for an unknown type.
    // Each (type, depth) is measured once: templates of many members of other templates would
    // otherwise take time exponential in their nesting.
    int64_t MinValues(const std::string& type, int depth) {
        if (PrimitiveOf(type) != Primitive::None) return 1;
        auto it = templates_.find(type);
        if (it == templates_.end() || depth > kMaxStructNesting) return -1;
        // The depth is part of the key because the nesting limit makes the answer depend on it: a
        // type that can be measured near the top may give -1 further down.
        const auto key = std::make_pair(type, depth);
        if (auto known = minValues_.find(key); known != minValues_.end()) return known->second;
        int64_t total = 0;
        for (const auto& m : it->second->members) {
            int64_t one = MinValues(m.type, depth + 1);
            if (one < 0) {
                total = -1;
                break;
            }
            int64_t count = 1;
            // One dimension of variable size makes the whole count 0, as it may be empty in the
            // data. So MeshFace needs at least 1 value, its counter, Matrix4x4 needs 16, and
            // SkinWeights 1 + 1 + 0 + 0 + 16 = 18.
            for (const auto& d : m.dims) count = d.member.empty() ? CappedProduct(count, d.fixed, 1ll << 32) : 0;
            total = std::min<int64_t>(total + CappedProduct(one, count, 1ll << 40), 1ll << 40);
        }
        minValues_[key] = total;
        return total;
    }

    // Separators carry no meaning to this parser. Files differ in how many they put after nested
    // members and arrays, and binary lists have none, so any number of them, or none, is accepted
    // between values.
    void SkipSeparators() {
        while (Is(Tok::Comma) || Is(Tok::Semicolon)) ++pos_;
    }

    // Reads one value as the declared kind. Numbers convert either way, while a string and a
    // number never stand in for each other.
    bool ReadScalar(Primitive kind, XObject* out) {
        SkipSeparators();
        if (pos_ >= t_.size()) return false;
        const Token& t = t_[pos_];
        XValue v;
        if (kind == Primitive::String) {
            if (t.kind != Tok::String) return false;
            v.kind = XValue::Kind::String;
            v.text = t.text;
        } else {
            if (t.kind != Tok::Integer && t.kind != Tok::Float) return false;
            v.kind = kind == Primitive::Float ? XValue::Kind::Float : XValue::Kind::Integer;
            v.integer = t.integer;
            // An integer member gets the whole number here too, so that both fields agree: 2.75
            // read as a DWORD gives 2 and 2.0. A FLOAT keeps number as written.
            v.number = kind == Primitive::Integer ? static_cast<double>(t.integer) : t.number;
        }
        ++pos_;
        out->values.push_back(std::move(v));
        return true;
    }

    // Appends one element of the type to out, recursing through ReadMembers when the type is a
    // template. Nested members leave no structure behind: a Mesh of 3 vertices and one triangle
    // gives 1 + 9 + 1 + 4 = 15 values in a row.
    bool ReadValue(const std::string& type, XObject* out, int depth) {
        // The values read are bounded by the tokens; members of templates without values are not,
        // so the reading of one file is bounded as a whole.
        if (++valuesVisited_ > (kMaxStructNesting + 2) * static_cast<uint64_t>(t_.size()) + 4096) return false;
        const Primitive p = PrimitiveOf(type);
        if (p != Primitive::None) return ReadScalar(p, out);
        auto it = templates_.find(type);
        if (it == templates_.end() || depth > kMaxStructNesting) return false;
        return ReadMembers(*it->second, out, depth + 1);
    }

    // Reads the members in declared order. The sizes in scalars belong to this call, so a nested
    // template neither sees those of the one around it nor adds to them.
    bool ReadMembers(const XFile::Template& tmpl, XObject* out, int depth) {
        std::map<std::string, uint32_t> scalars;  // integer members, for array sizes
        for (const auto& m : tmpl.members) {
            if (!m.array) {
                // Only a member that added exactly one integer value can serve as a size;
                // comparing the length before and after tells this for primitives and nested
                // templates alike.
                const size_t before = out->values.size();
                if (!ReadValue(m.type, out, depth)) return false;
                if (!m.name.empty() && out->values.size() == before + 1 &&
                    out->values.back().kind == XValue::Kind::Integer)
                    scalars[m.name] = out->values.back().integer;
                continue;
            }
            uint64_t count = 1;
            for (const auto& d : m.dims) {
                uint64_t size = d.fixed;
                if (!d.member.empty()) {
                    auto s = scalars.find(d.member);
                    // The size is named by a member that hasn't been read yet, isn't an integer or
                    // doesn't exist.
                    if (s == scalars.end()) return false;
                    size = s->second;
                }
                count *= size;
                // Tested after each factor, so that count is small again before the next
                // multiplication. An element takes at least one token, so a larger count can't be
                // met.
                if (count > Remaining()) return false;
            }
            // Refuses a count the data can't fill before any element is read. With 100 tokens
            // left, 40 elements of Vector, at 3 values each, fail here. Elements that may take no
            // value at all are refused too, since the tokens would then set no limit to the loop.
            const int64_t each = MinValues(m.type, depth);
            if (each < 0) return false;
            // Every count is bounded by the data that remains.
            if (count > 0 && (each == 0 || static_cast<uint64_t>(each) * count > Remaining())) return false;
            for (uint64_t k = 0; k < count; ++k)
                if (!ReadValue(m.type, out, depth)) return false;
        }
        return true;
    }

    bool SkipBlock() {
        // At the token after an opening brace: skip to its closing brace.
        int open = 1;
        while (pos_ < t_.size()) {
            const Tok k = t_[pos_++].kind;
            if (k == Tok::OBrace) ++open;
            if (k == Tok::CBrace && --open == 0) return true;
        }
        return false;
    }

    // At a template name: one data object and its children. An object of an unknown template is
    // skipped and gives no object.
    bool ParseObject(int depth, std::unique_ptr<XObject>* result) {
        // The depth grows by one with each object inside another, starting from 1, and keeps
        // deeply nested data from exhausting the stack.
        if (depth > kMaxXNesting) return false;
        auto object = std::make_unique<XObject>();
        object->templateName = t_[pos_++].text;
        if (Is(Tok::Name)) object->name = t_[pos_++].text;
        if (!Take(Tok::OBrace)) return false;
        if (Is(Tok::Guid)) ++pos_;  // the instance's own GUID
        auto it = templates_.find(object->templateName);
        // Returns true and leaves *result null, which both callers test before they store the
        // object.
        if (it == templates_.end()) return SkipBlock();
        // Taken from the registered template, not from the file's instance GUID, so callers can
        // tell the kind of object by it.
        object->templateGuid = it->second->guid;
        // The values the template declares come first; whatever stands between them and the
        // closing brace is children.
        if (!ReadMembers(*it->second, object.get(), 0)) return false;
        for (;;) {
            SkipSeparators();
            if (pos_ >= t_.size()) return false;
            if (Take(Tok::CBrace)) break;
            // A brace without a template name before it is a reference to an object defined
            // elsewhere, as in { Name }. Only the name is stored, since the object may come later
            // in the file. A reference by GUID alone leaves the name empty, and Resolve gives null
            // for it.
            if (Take(Tok::OBrace)) {
                XChild ref;
                if (Is(Tok::Name)) ref.reference = t_[pos_++].text;
                if (Is(Tok::Guid)) ++pos_;
                if (!Take(Tok::CBrace)) return false;
                object->children.push_back(std::move(ref));
                continue;
            }
            if (!Is(Tok::Name)) return false;
            XChild child;
            if (!ParseObject(depth + 1, &child.object)) return false;
            if (child.object) object->children.push_back(std::move(child));
        }
        *result = std::move(object);
        return true;
    }

    std::vector<Token> t_;
    size_t pos_ = 0;
    TemplateMap& templates_;
    // Results of MinValues by type and depth; they hold only until the next template is declared.
    std::map<std::pair<std::string, int>, int64_t> minValues_;
    // Counts the calls of ReadValue over the whole run and is never reset between objects. A file
    // of 1000 tokens may make 18 * 1000 + 4096 = 22096 of them.
    uint64_t valuesVisited_ = 0;
};

}  // namespace

XFile::XFile() {
    // The table is read like any other text file, header included, so it has to begin with "xof "
    // at its first byte. The 1 taken off is the literal's closing zero byte.
    RegisterTemplates(reinterpret_cast<const uint8_t*>(kStandardTemplates), sizeof kStandardTemplates - 1);
}

XFile::~XFile() = default;

// Adds templates without touching the objects of the last Parse. Objects in the data are still
// parsed, so an error in one fails the call, but they are then dropped.
bool XFile::RegisterTemplates(const uint8_t* data, size_t size) { return ParseInto(data, size, true); }

// The old objects go before the new data is looked at, so pointers from Find or Resolve end with
// this call even if it fails. After a failure there are no objects and no names.
bool XFile::Parse(const uint8_t* data, size_t size) {
    objects_.clear();
    named_.clear();
    if (!ParseInto(data, size, false)) {
        objects_.clear();
        return false;
    }
    // Done last, when the objects have their final owner: the index holds plain pointers into the
    // tree.
    for (const auto& o : objects_) Index(*o);
    return true;
}

bool XFile::ParseInto(const uint8_t* data, size_t size, bool templatesOnly) {
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) return false;
    // The version in bytes 4 to 7 isn't checked. The float size has to be valid in every format,
    // though only the binary ones use it.
    const std::string_view format(reinterpret_cast<const char*>(data + 8), 4);
    const std::string_view floats(reinterpret_cast<const char*>(data + 12), 4);
    if (floats != "0032" && floats != "0064") return false;
    std::vector<Token> tokens;
    bool ok;
    std::vector<uint8_t> inflated;
    if (format == "txt ") {
        ok = TokenizeText(data + 16, size - 16, &tokens);
    } else if (format == "bin ") {
        ok = TokenizeBinary(data + 16, size - 16, floats == "0064", &tokens);
    } else if (format == "tzip" || format == "bzip") {
        ok = Inflate(data + 16, size - 16, &inflated);
        // The inflated data has no header of its own, so it goes to the tokenizer from its first
        // byte.
        if (ok && format == "tzip") ok = TokenizeText(inflated.data(), inflated.size(), &tokens);
        if (ok && format == "bzip") ok = TokenizeBinary(inflated.data(), inflated.size(), floats == "0064", &tokens);
    } else {
        ok = false;
    }
    if (!ok) return false;
    // A failed parse leaves the templates as they were.
    TemplateMap templates = templates_;
    // The parser works on the copy, and the move below puts it in place only after a complete run.
    // The copy is cheap, as the maps share the Template objects.
    Parser parser(std::move(tokens), templates);
    std::vector<std::unique_ptr<XObject>> objects;
    if (!parser.Run(&objects)) return false;
    templates_ = std::move(templates);
    if (!templatesOnly) objects_ = std::move(objects);
    return true;
}

// Enters an object before its children and goes through the file in order. emplace doesn't
// overwrite, so a later object of the same name leaves the earlier entry as it is.
void XFile::Index(const XObject& object) {
    if (!object.name.empty()) named_.emplace(object.name, &object);
    for (const auto& c : object.children)
        if (c.object) Index(*c.object);
}

// Searches objects at every depth, not just the top level, and returns null for an unknown name.
// The object stays the property of this XFile.
const XObject* XFile::Find(std::string_view name) const {
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second;
}

// Treats both kinds of child alike for the caller: an object written in place is returned
// directly, a reference is looked up by name. As the index is built after the whole file is read,
// a reference may point forward. Null means that no object has that name.
const XObject* XFile::Resolve(const XChild& child) const {
    if (child.object) return child.object.get();
    if (child.reference.empty()) return nullptr;
    return Find(child.reference);
}

}  // namespace platform
