/*
 * Draws CP932 text into a 32-bit canvas in memory and copies that canvas into textures. Font
 * heights are looked up in a cache shared by all surfaces, guarded by the resource lock. The
 * wrapped, fixed-width, incremental and measuring calls all go through Walk, which steps over the
 * bytes, applies the line-break rules and draws or measures glyph by glyph. The cursor, column and
 * text position persist between calls, so Clear should come before unrelated text. Drawing touches
 * only the canvas; an upload makes it visible, and DrawTextIncremental does its own.
 */
#include "graphics/text_surface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "graphics/texture_manager.h"
#include "platform/text_encoding.h"
#include "platform/threads.h"

using platform::Font;

namespace {

const char kFaceName[] = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ ゴシック

// Being local to the function, the object is built on first use and is ready even if another
// static initialiser needs it. It stays empty until SetFactory is called.
std::function<std::unique_ptr<Font>(int)>& Factory() {
    static std::function<std::unique_ptr<Font>(int)> f;
    return f;
}

// CP932 code (a byte, or lead << 8 | trail) to a Unicode character, cached.
char32_t CodeToChar(uint32_t code) {
    // The table is shared by all threads, so both the lookup and the filling of a missing entry
    // happen under this mutex.
    static std::mutex mutex;
    static std::array<char32_t, 65536> table = [] {
        std::array<char32_t, 65536> t;
        // This value lies outside Unicode and marks a code that has not been converted yet.
        t.fill(0xFFFFFFFF);
        return t;
    }();
    code &= 0xFFFF;
    std::lock_guard<std::mutex> lock(mutex);
    if (table[code] == 0xFFFFFFFF) {
        std::string bytes;
        // Codes above 0xFF are rebuilt as lead byte, then trail byte: 0x82A0 becomes the bytes 82
        // A0.
        if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
        bytes.push_back(static_cast<char>(code & 0xFF));
        std::u32string u = platform::Cp932ToUtf32(bytes);
        // A code that does not convert to exactly one character is shown as a question mark, and
        // that result is cached too.
        table[code] = u.size() == 1 ? u[0] : U'?';
    }
    return table[code];
}

// The text with every line-break mark turned into LF CR, converted to UTF-32. The caller's
// buffer is never written.
std::u32string PrepareText(const char* text) {
    std::string copy = text ? text : "";
    for (size_t i = 0; i + 1 < copy.size();) {
        uint8_t b = static_cast<uint8_t>(copy[i]);
        // Double-byte characters are stepped over whole, because a trail byte can itself be 0x5C,
        // the backslash. Taking that byte for half of a line-break mark would corrupt the
        // character.
        if (platform::IsCp932LeadByte(b)) {
            i += 2;
            continue;
        }
        if (copy[i] == '\\' && copy[i + 1] == '\\') {
            // The mark and its replacement are both two bytes long, so the text keeps its length
            // and the index stays valid.
            copy[i] = '\n';
            copy[i + 1] = '\r';
            i += 2;
            continue;
        }
        ++i;
    }
    return platform::Cp932ToUtf32(copy);
}

// This also drops the LF CR made from line-break marks, so TextOut and MeasureText treat their
// text as a single line.
std::u32string WithoutControls(std::u32string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char32_t c) { return c < 0x20; }), s.end());
    return s;
}

// InList steps through the double-byte lists two bytes at a time, so an entry must be a complete
// pair or every later one is misread.
const char kNoLineStartDouble[] =
    "\x81\x41\x81\x42\x81\x43\x81\x44\x81\x45\x81\x48\x81\x49\x81\x4A\x81\x4B\x81\x52\x81\x53\x81\x54\x81\x55"
    "\x81\x58\x81\x5B\x81\x6A\x81\x6E\x81\x70\x81\x76\x81\x78";  // 、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』
const char kNoLineStartSingle[] = "!),.:;?]}\xA1\xA3\xA4\xA5\xB0\xDE\xDF";
const char kNoLineEndDouble[] = "\x81\x69\x81\x6D\x81\x6F\x81\x75\x81\x77";  // （［｛「『
const char kNoLineEndSingle[] = "([{\xA2";

// Canvas pixel of each glyph coverage level: level i (1..64) is grey 191 + i, level 0 black
// (other levels wrap in the byte as the drawing always did).
const std::array<uint32_t, 256>& GreyOfLevel() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (int level = 1; level < 256; ++level) {
            // Level 1 gives -64, which is 192 as a byte; level 64 gives 255.
            const uint32_t grey = static_cast<uint32_t>((level - 65) & 0xFF);
            t[level] = (grey << 16) | (grey << 8) | grey;
        }
        return t;
    }();
    return table;
}

// A double-byte character is compared only with the pair list and a printable single byte only
// with the other, so a trail byte can never match a single-byte entry.
int InList(const char* ch, const char* dbl, const char* sgl) {
    if (IsTextLeadByte(ch)) {
        for (const char* p = dbl; p[0] && p[1]; p += 2)
            if (p[0] == ch[0] && p[1] == ch[1]) return 1;
        return 0;
    }
    if (IsTextPrintable(static_cast<uint8_t>(ch[0])))
        for (const char* p = sgl; *p; ++p)
            if (*p == ch[0]) return 1;
    return 0;
}

// Copies the red byte into alpha. Canvas pixels are grey, so brighter means more opaque:
// 0x00C0C0C0 becomes 0xC0C0C0C0, while black stays 0 and is fully transparent.
uint32_t ConvertPixel(uint32_t p) { return p == 0 ? 0 : (p | ((p & 0xFFFF0000u) << 8)); }

// Writes one canvas pixel into a texture texel of the given format; false when the format has
// no conversion.
bool WriteTexel(platform::Format f, uint32_t p, uint8_t* out) {
    const uint32_t q = ConvertPixel(p);
    uint16_t w;
    switch (f) {
        case platform::kFmtA8R8G8B8:
        case platform::kFmtX8R8G8B8: std::memcpy(out, &q, 4); return true;
        // This format has no alpha, so the raw pixel is stored, blue byte first.
        case platform::kFmtR8G8B8:
            out[0] = static_cast<uint8_t>(p);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p >> 16);
            return true;
        case platform::kFmtR5G6B5:
            // The 16-bit formats keep the top bits of each channel, here five, six and five.
            w = static_cast<uint16_t>((((q >> 19) & 31) << 11) | (((q >> 10) & 63) << 5) | ((q >> 3) & 31));
            break;
        case platform::kFmtX1R5G5B5:
        case platform::kFmtA1R5G5B5:
            // With a single alpha bit, any non-zero alpha counts as opaque.
            w = static_cast<uint16_t>((((q >> 19) & 31) << 10) | (((q >> 11) & 31) << 5) | ((q >> 3) & 31) |
                                      ((q >> 24) ? 0x8000 : 0));
            break;
        case platform::kFmtA4R4G4B4:
            // Four bits per channel: 0xC0C0C0C0 becomes 0xCCCC.
            w = static_cast<uint16_t>(((q >> 28) << 12) | (((q >> 20) & 15) << 8) | (((q >> 12) & 15) << 4) |
                                      ((q >> 4) & 15));
            break;
        default: return false;
    }
    std::memcpy(out, &w, 2);
    return true;
}

}  // namespace

// A lead byte directly before the terminating NUL does not count, so callers never step over the
// end of the string.
bool IsTextLeadByte(const char* p) { return platform::IsCp932LeadByte(static_cast<uint8_t>(p[0])) && p[1] != 0; }

// Accepts printable ASCII and the single-byte katakana range of CP932.
bool IsTextPrintable(uint8_t b) { return (b >= 0x20 && b < 0x7F) || (b >= 0xA1 && b <= 0xDF); }

// ---- FontCache ----

std::map<int32_t, FontEntry>& FontCache::Entries() {
    static std::map<int32_t, FontEntry> entries;
    return entries;
}

// Fonts already in the cache are kept; the new factory serves only heights that are not cached, or
// all of them after Clear.
void FontCache::SetFactory(std::function<std::unique_ptr<Font>(int height)> factory) {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    Factory() = std::move(factory);
}

// The returned pointer stays valid while other heights are added, since map nodes do not move, but
// Clear ends its life. A failed creation is not stored, so the next call tries again.
FontEntry* FontCache::Find(int height) {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    auto& map = Entries();
    auto it = map.find(height);
    if (it != map.end()) return it->second.font ? &it->second : nullptr;
    std::unique_ptr<Font> font = Factory() ? Factory()(height) : Font::Create(kFaceName, height);
    if (!font) return nullptr;
    FontEntry& e = map[height];
    // The metrics have to be read before the next line moves the font away.
    e.metrics = font->Metrics();
    e.font = std::move(font);
    return &e;
}

void FontCache::Clear() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    Entries().clear();
}

// ---- TextSurface ----

TextSurface::TextSurface() = default;
TextSurface::~TextSurface() = default;

// Accepts canvas sides from 1 to 8192. On a bad size it returns 0 and leaves the existing canvas
// and its size as they were, though the window and bit count are already replaced.
int TextSurface::Init(SDL_Window* w, int bitsPerPixel, int canvasWidth, int canvasHeight) {
    window = w;
    bitCount = bitsPerPixel;
    if (canvasWidth <= 0 || canvasHeight <= 0 || canvasWidth > 8192 || canvasHeight > 8192) return 0;
    width = canvasWidth;
    height = canvasHeight;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    return 1;
}

// The font cache is shared, so this drops the fonts of every surface; they are created again on
// demand. Width and height keep their values, which is why DrawGlyphWith checks the size of the
// pixel store.
void TextSurface::Destroy() {
    FontCache::Clear();
    pixels.clear();
    pixels.shrink_to_fit();
}

// Resetting the text position matters as much as blanking the pixels: the next walk would
// otherwise begin in the middle of its text.
void TextSurface::Clear() {
    if (!pixels.empty()) std::memset(pixels.data(), 0, pixels.size() * sizeof(pixels[0]));
    cursorX = cursorY = 0;
    textPos = 0;
    column = 0;
}

void TextSurface::ClearAndBlank() {
    Clear();
    BlankMessageTexture();
}

// Compares the byte length with the position reached so far; null or empty text counts as
// complete.
int TextSurface::IsComplete(const char* text) const {
    return static_cast<int32_t>(text ? std::strlen(text) : 0) <= textPos ? 1 : 0;
}

// Without a font the cursor returns to the left edge but stays on the same line.
void TextSurface::NewLine(int fontHeight) {
    if (FontEntry* f = FontCache::Find(fontHeight)) cursorY += f->metrics.height;
    cursorX = 0;
    column = 0;
}

int TextSurface::CreateFontForHeight(int h) { return FontCache::Find(h) ? 1 : 0; }

platform::Canvas TextSurface::CanvasView() {
    return {pixels.empty() ? nullptr : pixels.data(), width, height, width};
}

// Draws one line at the cursor and returns the rectangle it covers. The cursor itself does not
// move.
TextRect TextSurface::TextOut(int fontHeight, const char* text) {
    FontEntry* f = FontCache::Find(fontHeight);
    if (!f || !text || !*text) return {};
    std::u32string line = WithoutControls(PrepareText(text));
    // The canvas's device context has an opaque black background: the run's cell is filled first.
    f->font->DrawLine(CanvasView(), cursorX, cursorY, line, nullptr, true);
    platform::TextExtent e = f->font->Extent(line);
    return {cursorX, cursorY, cursorX + e.cx, cursorY + e.cy};
}

// The box runs from the current cursor line down to limit. The cursor stays put and the result is
// always 0,0; DrawTextBoxAdvance is the variant that moves down by the drawn height, so that the
// next box follows below.
TextPoint TextSurface::DrawTextBox(const char* text, int boxWidth, int limit, int fontHeight) {
    FontEntry* f = FontCache::Find(fontHeight);
    if (f && text)
        f->font->DrawTextBox(CanvasView(), {0, cursorY, boxWidth, limit}, PrepareText(text), true);
    return {0, 0};
}

void TextSurface::DrawTextBoxAdvance(int reset, const char* text, int boxWidth, int limit, int fontHeight) {
    if (reset) cursorX = cursorY = 0;
    FontEntry* f = FontCache::Find(fontHeight);
    if (f && text)
        cursorY += f->font->DrawTextBox(CanvasView(), {0, cursorY, boxWidth, limit}, PrepareText(text), true);
}

// Text of zero width still reports the height of a line, so an empty line takes up space in a
// layout.
TextPoint TextSurface::MeasureText(const char* text, int fontHeight) {
    FontEntry* f = FontCache::Find(fontHeight);
    if (!f) return {};
    platform::TextExtent e = f->font->Extent(WithoutControls(PrepareText(text)));
    return {e.cx, e.cx == 0 ? f->metrics.height : e.cy};
}

TextPoint TextSurface::MeasureGlyph(uint32_t code, int fontHeight) {
    return MeasureGlyphWith(FontCache::Find(fontHeight), code);
}

TextPoint TextSurface::MeasureGlyphWith(const FontEntry* f, uint32_t code) const {
    if (!f) return {};
    return {f->font->Advance(CodeToChar(code)), f->metrics.height};
}

TextPoint TextSurface::DrawGlyph(uint32_t code, TextPoint pos, int fontHeight) {
    return DrawGlyphWith(FontCache::Find(fontHeight), code, pos);
}

// Returns the advance and the line height, also when the glyph is clipped away, so that layout
// does not depend on what is visible. A missing glyph advances by 0.
TextPoint TextSurface::DrawGlyphWith(const FontEntry* f, uint32_t code, TextPoint pos) {
    if (!f) return {};
    const platform::Glyph* found = f->font->FindGlyph(CodeToChar(code));
    if (!found) return {0, f->metrics.height};
    const platform::Glyph& g = *found;
    // A canvas without its pixels (before Init, after Destroy) receives nothing.
    if (pixels.size() < static_cast<size_t>(width) * height) return {g.advance, f->metrics.height};
    // The glyph box, widened to a multiple of 4 pixels, is copied whole; coverage level i
    // (1..64) becomes grey 191 + i and level 0 black.
    const int boxW = (g.boxWidth + 3) & ~3;
    // The baseline lies ascent pixels below pos.y and the box starts top pixels above it. With
    // pos.y 16, ascent 14 and top 12 the first row is 18.
    const int x0 = pos.x + g.originX, y0 = pos.y + f->metrics.ascent - g.top;
    // Only the part of the box inside the canvas is visited: the glyph's columns through the
    // grey table, then the widening columns in black.
    const int rowFirst = std::max(0, -y0), rowEnd = std::min(g.boxHeight, height - y0);
    // At x0 = -3 the first three columns are skipped. At x0 = 250 on a canvas 256 wide, a box of 8
    // stops after six.
    const int colFirst = std::max(0, -x0), colEnd = std::min(boxW, width - x0);
    if (rowFirst >= rowEnd || colFirst >= colEnd) return {g.advance, f->metrics.height};
    // The coverage data has only boxWidth values per row; reading the widening columns from it
    // would run into the next row.
    const int levelEnd = std::min(colEnd, g.boxWidth);
    const std::array<uint32_t, 256>& grey = GreyOfLevel();
    for (int row = rowFirst; row < rowEnd; ++row) {
        uint32_t* line = pixels.data() + static_cast<size_t>(y0 + row) * width;
        const uint8_t* levels = g.levels.data() + static_cast<size_t>(row) * g.boxWidth;
        for (int col = colFirst; col < levelEnd; ++col) line[x0 + col] = grey[levels[col]];
        // When the left clip already lies beyond the glyph's own columns, the black fill must
        // start at the clip and not before the canvas edge.
        const int blackFirst = std::max(colFirst, levelEnd);
        if (colEnd > blackFirst) {
            std::memset(line + x0 + blackFirst, 0, static_cast<size_t>(colEnd - blackFirst) * sizeof(uint32_t));
        }
    }
    return {g.advance, f->metrics.height};
}

int TextSurface::IsNoLineStart(const char* ch) { return InList(ch, kNoLineStartDouble, kNoLineStartSingle); }
int TextSurface::IsNoLineEnd(const char* ch) { return InList(ch, kNoLineEndDouble, kNoLineEndSingle); }

// Draw modes move the cursor members, while Measure keeps its own x and height and draws nothing.
// All modes share column and textPos, so the calling methods reset textPos once a whole text is
// done. Length is in bytes. Without a font the text is still stepped through, with zero advances
// and line height.
TextPoint TextSurface::Walk(const char* text, size_t length, int fontHeight, int lineWidth, WalkMode mode) {
    FontEntry* f = FontCache::Find(fontHeight);
    const int lineHeight = f ? f->metrics.height : 0;
    const bool measure = mode == WalkMode::Measure;
    int32_t widest = 0, measureX = 0, measureHeight = 0;
    // Yields a reference to whichever x the mode uses, so the code below can update it without
    // asking again.
    auto x = [&]() -> int32_t& { return measure ? measureX : cursorX; };
    auto lineBreak = [&]() {
        widest = std::max(widest, x());
        if (measure) {
            measureHeight += lineHeight;
            measureX = 32;  // later lines are measured from 32
        } else {
            cursorY += lineHeight;
            cursorX = 0;
        }
        column = 0;
    };
    // Starts where the last walk stopped, which is what lets DrawTextIncremental go on character
    // by character.
    size_t pos = static_cast<size_t>(std::max(textPos, 0));
    const bool one = mode == WalkMode::IncrementalOne;
    while (pos < length) {
        const char* p = text + pos;
        const uint8_t b = static_cast<uint8_t>(*p);
        const bool lead = platform::IsCp932LeadByte(b) && pos + 1 < length;
        if (!lead && !IsTextPrintable(b)) {
            // An unprintable byte (or a lead byte at the end): skipped, with the next byte in the
            // bulk layouts, but never past the end of the text.
            pos += (one || pos + 1 >= length) ? 1 : 2;
        } else if (b == '\\' && pos + 1 < length && p[1] == '\\') {
            lineBreak();
            pos += 2;
        } else {
            // Exactly at the limit, only a character that may not end a line, such as an opening
            // bracket, breaks early. Any other is still drawn, and past the limit the next one
            // breaks unless it may not start a line. With a width of 80 and double-byte text, 40
            // characters reach column 80, a 41st still fits and the 42nd starts the new line,
            // unless it is a closing mark, which hangs at the end.
            if (column == lineWidth && IsNoLineEnd(p)) lineBreak();
            if (column > lineWidth && !IsNoLineStart(p)) lineBreak();
            const uint32_t code = lead ? (uint32_t(b) << 8) | static_cast<uint8_t>(p[1]) : b;
            // The font was looked up once for the whole text.
            TextPoint adv = measure ? MeasureGlyphWith(f, code) : DrawGlyphWith(f, code, {cursorX, cursorY});
            x() += adv.x;
            if (lead) {
                column += 2;
                pos += 2;
                widest = std::max(widest, x());
            } else {
                pos += 1;
            }
        }
        // One step is a character, a line break or a single skipped byte.
        if (one) break;
    }
    textPos = static_cast<int32_t>(pos);
    // No break follows the last line, so its width is taken into account here.
    if (mode == WalkMode::Width80 || mode == WalkMode::Measure) widest = std::max(widest, x());
    if (measure) return {widest, measureHeight};
    return {widest, cursorY > 0 ? cursorY : 0};
}

// With all at 0 each call takes one step and uploads the canvas, so the caller must pass the same
// text until the result is 1. Empty text is complete at once and uploads nothing.
int TextSurface::DrawTextIncremental(const char* text, int fontHeight, int all, int lineWidth) {
    const size_t len = text ? std::strlen(text) : 0;
    if (len == 0) return 1;
    Walk(text, len, fontHeight, lineWidth, all ? WalkMode::IncrementalAll : WalkMode::IncrementalOne);
    // A position left beyond the end by a longer earlier text is not pulled back by Walk, so it is
    // set here.
    if (all) textPos = static_cast<int32_t>(len);
    UploadToMessageTexture();
    return textPos >= static_cast<int32_t>(len) ? 1 : 0;
}

TextPoint TextSurface::DrawTextWidth80(const char* text, int fontHeight) {
    const size_t len = text ? std::strlen(text) : 0;
    if (len == 0) return {0, 0};
    TextPoint r = Walk(text, len, fontHeight, 80, WalkMode::Width80);
    // The whole text is done, so the next call starts at its first byte. The cursor is left at the
    // end of the last line.
    textPos = 0;
    return r;
}

TextPoint TextSurface::DrawTextWrapped(const char* text, int fontHeight, int lineWidth) {
    const size_t len = text ? std::strlen(text) : 0;
    if (len == 0) return {0, 0};
    TextPoint r = Walk(text, len, fontHeight, lineWidth, WalkMode::Wrapped);
    // The final line feed.
    if (FontEntry* f = FontCache::Find(fontHeight)) cursorY += f->metrics.height;
    cursorX = 0;
    column = 0;
    textPos = 0;
    // After the final line feed the height includes the last line: two lines of height 16 from the
    // top give 32.
    r.y = cursorY > 0 ? cursorY : 0;
    lastExtentX = r.x;
    lastExtentY = r.y;
    return r;
}

// Leaves the pixels and the cursor alone but resets textPos, so it must not be called between the
// steps of an incremental text.
TextPoint TextSurface::MeasureTextWrapped(const char* text, int fontHeight, int lineWidth) {
    const size_t len = text ? std::strlen(text) : 0;
    if (len == 0) return {0, 0};
    TextPoint r = Walk(text, len, fontHeight, lineWidth, WalkMode::Measure);
    textPos = 0;
    return r;
}

// Copies the top rows of the canvas, cut into tiles when the texture has several pieces. Callers
// hold the resource lock.
void TextSurface::CopyInto(TextureEntry* entry, int rows) {
    if (!entry || pixels.empty()) return;
    rows = std::min(rows, height);
    const size_t pieces = entry->pieces.size();
    for (size_t i = 0; i < pieces; ++i) {
        platform::Texture* tex = entry->pieces[i].texture.get();
        if (!tex) continue;
        // Pieces are numbered row by row: with two columns of 256-pixel tiles, piece 3 is column
        // 1, row 1 and starts at canvas x 256. The max avoids a division by zero.
        const int tc = pieces == 1 ? 0 : static_cast<int>(i % std::max(entry->tilesX, 1));
        const int tr = pieces == 1 ? 0 : static_cast<int>(i / std::max(entry->tilesX, 1));
        const int ox = tc * entry->tileWidth, oy = tr * entry->tileHeight;
        // The smallest of the texture, the canvas left over and the tile. It is zero or negative
        // for a tile wholly outside the canvas, which is then skipped.
        const int w = std::min<int>({static_cast<int>(tex->Width()), width - ox, pieces == 1 ? width : entry->tileWidth});
        const int h = std::min<int>({static_cast<int>(tex->Height()), rows - oy, pieces == 1 ? rows : entry->tileHeight});
        if (w <= 0 || h <= 0) continue;
        platform::LockedRect lr;
        if (!tex->LockTopLeft(static_cast<uint32_t>(w), static_cast<uint32_t>(h), &lr)) continue;
        const platform::Format fmt = tex->GetFormat();
        const int bpp = platform::BytesPerPixel(fmt);
        for (int y = 0; y < h; ++y) {
            // Rows are found through the pitch, in bytes, since a locked row may be longer than
            // its pixels.
            uint8_t* dst = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
            const uint32_t* src = pixels.data() + static_cast<size_t>(oy + y) * width + ox;
            // A format without a conversion ends the row at its first pixel, so nothing is
            // written.
            for (int x = 0; x < w; ++x)
                if (!WriteTexel(fmt, src[x], dst + static_cast<size_t>(x) * bpp)) break;
        }
        tex->UnlockRect(0);
    }
}

void TextSurface::UploadToMessageTexture() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    CopyInto(TextureManager::GetInstance()->Get("MESSAGETEXTURE"), height);
}

// Copies one row fewer than the canvas has; the bottom row never reaches the texture.
void TextSurface::UploadTo(TextureEntry* entry) {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    CopyInto(entry, height - 1);
}

// Writes to the texture only and leaves the canvas as it is; ClearAndBlank does both.
void TextSurface::BlankMessageTexture() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    TextureEntry* e = TextureManager::GetInstance()->Get("MESSAGETEXTURE");
    if (!e) return;
    const size_t pieces = e->pieces.size();
    for (size_t i = 0; i < pieces; ++i) {
        platform::Texture* tex = e->pieces[i].texture.get();
        if (!tex) continue;
        const platform::Format fmt = tex->GetFormat();
        const bool wide = fmt == platform::kFmtA8R8G8B8 || fmt == platform::kFmtX8R8G8B8;
        // A single texture is blanked only in a 32-bit format, while tiles may also be 24-bit.
        // Other formats keep their contents.
        if (!wide && (pieces == 1 || fmt != platform::kFmtR8G8B8)) continue;
        const int tc = pieces == 1 ? 0 : static_cast<int>(i % std::max(e->tilesX, 1));
        const int tr = pieces == 1 ? 0 : static_cast<int>(i / std::max(e->tilesX, 1));
        const int oy = tr * e->tileHeight, ox = tc * e->tileWidth;
        const int rows = std::min<int>(static_cast<int>(tex->Height()), height - oy);
        // A single texture is blanked over its full width, even where it is wider than the canvas;
        // a tile stops at the canvas edge.
        const int cols = pieces == 1 ? static_cast<int>(tex->Width())
                                     : std::min<int>(static_cast<int>(tex->Width()), width - ox);
        if (rows <= 0 || cols <= 0) continue;
        platform::LockedRect lr;
        if (!tex->LockTopLeft(static_cast<uint32_t>(cols), static_cast<uint32_t>(rows), &lr)) continue;
        const int bpp = platform::BytesPerPixel(fmt);
        for (int y = 0; y < rows; ++y) {
            uint8_t* row = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
            for (int x = 0; x < cols; ++x) {
                if (wide) {
                    // Opaque black, unlike the uploads, which turn black canvas pixels into
                    // transparent ones.
                    const uint32_t black = 0xFF000000u;
                    std::memcpy(row + static_cast<size_t>(x) * 4, &black, 4);
                } else {
                    std::memset(row + static_cast<size_t>(x) * bpp, 0, 3);
                }
            }
        }
        tex->UnlockRect(0);
    }
}
