/*
 * Finds one Japanese font file through fontconfig, opens it with FreeType at a pixel cell height,
 * and turns text into cached glyphs, line breaks and grey pixels. Create resolves the file, maps
 * it and derives the scale; measuring and drawing then go through Advance and FindGlyph, which
 * fill per-font caches on demand. A font without a face takes a synthetic path with fixed advances
 * and solid boxes. One process-wide lock covers opening and closing faces, while a lock in each
 * face covers its glyph slot and caches. Neither lock is recursive, so a method that holds one
 * must not call another that takes it.
 */
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Guards what faces share: the FreeType library object and the table of mapped files. Work on a
// single open face uses that face's own mutex instead.
std::mutex& FreeTypeLock() {
    static std::mutex m;
    return m;
}

// The initialiser runs once, on the first call, so a failed start is remembered as null for the
// rest of the process and callers must test for it.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Counts everything from U+1100 up as full-width except the half-width katakana block. Besides
// choosing synthetic advances, this decides where BreakLines may split text, for real faces too.
bool IsFullWidth(char32_t c) { return c >= 0x1100 && !(c >= 0xFF61 && c <= 0xFF9F); }

bool IsLineBreak(char32_t c) { return c == U'\r' || c == U'\n'; }

// The file fontconfig gives for a pattern, or empty.
std::string MatchFile(const char* pattern) {
    std::string file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return file;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    // Fontconfig returns its closest font even when the pattern cannot be met, so a result here
    // does not prove Japanese coverage; HasJapanese checks that.
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* path = nullptr;
        // The path belongs to the match pattern, so it is copied into the string before the
        // pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return file;
}

// True when the file's first face renders Japanese (hiragana and a common kanji).
bool HasJapanese(const std::string& file) {
    // The caller holds the FreeType lock, since a face is opened and closed here. Face index 0 is
    // tested because Create opens that same index.
    if (file.empty() || !Library()) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), file.c_str(), 0, &face) != 0) return false;
    bool ok = FT_Get_Char_Index(face, 0x3042) != 0 && FT_Get_Char_Index(face, 0x6F22) != 0;
    FT_Done_Face(face);
    return ok;
}

// A font file mapped read-only; every face made from it shares the one mapping.
struct MappedFile {
    void* data = MAP_FAILED;
    size_t size = 0;
    ~MappedFile() {
        if (data != MAP_FAILED) munmap(data, size);
    }
};

// The file's mapping, made on first use and kept while a face uses it; null when it cannot be
// mapped. The caller holds the FreeType lock.
std::shared_ptr<const MappedFile> MapFontFile(const std::string& file) {
    static std::map<std::string, std::weak_ptr<const MappedFile>> mapped;
    // The table holds weak references, so it does not keep a file mapped by itself. Once the last
    // face using it is gone, lock() gives null and the file is mapped again.
    if (auto held = mapped[file].lock()) return held;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto m = std::make_shared<MappedFile>();
    struct stat st {};
    // A zero-length mapping is an error in mmap, so an empty file leaves data at MAP_FAILED and
    // ends in the null return below.
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        m->size = static_cast<size_t>(st.st_size);
        m->data = mmap(nullptr, m->size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    // The mapping stays valid after its descriptor is closed, so no descriptor is held for the
    // font's life.
    close(fd);
    if (m->data == MAP_FAILED) return nullptr;
    mapped[file] = m;
    return m;
}

}  // namespace

struct Font::Face {
    // FreeType reads a memory face straight from this buffer without copying it, so the mapping
    // has to outlive FT_Done_Face.
    std::shared_ptr<const MappedFile> file;  // released after the face (members go after the body)
    FT_Face face = nullptr;
    // Held for each use of the face, because loading a character overwrites the face's single
    // glyph slot. It also guards the two caches below.
    mutable std::mutex mutex;
    // Rendered glyphs, kept for the font's life (text is redrawn every frame).
    std::unordered_map<char32_t, Glyph> glyphs;
    // Kept apart from the glyphs so that measuring text does not have to render it.
    std::unordered_map<char32_t, int> advances;
    ~Face() {
        if (face) {
            std::lock_guard<std::mutex> lock(FreeTypeLock());
            FT_Done_Face(face);
        }
    }
};

// Defaulted here, where Face is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
Font::~Font() = default;

std::string Font::ResolveFaceFile(std::string_view faceName) {
    // Every name the game uses means its one Gothic face; fontconfig does not know the Japanese
    // name and would fall back to a Latin face, so a Japanese monospace face is asked for and
    // checked.
    (void)faceName;
    // The search runs once and its answer, even an empty one, is kept for the process. Patterns
    // are tried in order, and the first whose file passes HasJapanese wins.
    static std::string resolved = [] {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        if (!FcInit()) return std::string();
        for (const char* pattern : {"monospace:lang=ja", "IPAGothic", "IPAGothic:lang=ja", ":lang=ja"}) {
            std::string f = MatchFile(pattern);
            if (HasJapanese(f)) return f;
        }
        return std::string();
    }();
    return resolved;
}

std::unique_ptr<Font> Font::Create(std::string_view faceName, int height) {
    if (height <= 0 || height > 4096) return nullptr;
    // Must come before the lock below: the first call takes the same FreeType lock itself and
    // would deadlock under it.
    std::string file = ResolveFaceFile(faceName);
    if (file.empty()) return nullptr;
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    if (!Library()) return nullptr;
    std::shared_ptr<const MappedFile> mapping = MapFontFile(file);
    if (!mapping) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(Library(), static_cast<const FT_Byte*>(mapping->data), static_cast<FT_Long>(mapping->size),
                           0, &face) != 0)
        return nullptr;
    std::unique_ptr<Font> font(new Font);
    font->face_ = std::make_unique<Face>();
    font->face_->face = face;
    font->face_->file = std::move(mapping);
    // Scale so that the Windows ascent and descent fill the cell height.
    double cellUnits = face->ascender - face->descender;
    // These are the fallback for a face with no usable OS/2 table. The descender is normally
    // negative, so subtracting it adds the depth below the baseline.
    double ascentUnits = face->ascender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        cellUnits = os2->usWinAscent + os2->usWinDescent;
        ascentUnits = os2->usWinAscent;
    }
    if (cellUnits <= 0) cellUnits = face->units_per_EM;
    // Example: height 20, 1000 units per em, Windows ascent 1000 and descent 250. The cell is 1250
    // units, so em = 20 * 1000 / 1250 = 16 pixels, ascent is 16, descent 4, internal leading 4 and
    // the average width 8.
    double em = height * face->units_per_EM / cellUnits;
    // The size is in 1/64 points, and at 72 dpi a point is one pixel, so an em of 16 pixels is
    // passed as 1024.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    FontMetrics& m = font->metrics_;
    m.height = height;
    m.ascent = static_cast<int>(std::lround(ascentUnits * em / face->units_per_EM));
    // Taken as the remainder rather than rounded separately, so that ascent and descent add up to
    // exactly the height.
    m.descent = height - m.ascent;
    m.internalLeading = std::max(0, height - static_cast<int>(std::lround(em)));
    m.maxCharWidth = static_cast<int>(std::lround(em));
    m.aveCharWidth = static_cast<int>(std::lround(em / 2));
    return font;
}

// Leaves face_ null, which is what the other methods test to take the synthetic path.
std::unique_ptr<Font> Font::CreateFixedMetric(int height, int ascent, int fullAdvance, int halfAdvance) {
    if (height <= 0) return nullptr;
    std::unique_ptr<Font> font(new Font);
    font->fullAdvance_ = fullAdvance;
    font->halfAdvance_ = halfAdvance;
    FontMetrics& m = font->metrics_;
    m.height = height;
    m.ascent = ascent;
    m.descent = height - ascent;
    m.aveCharWidth = halfAdvance;
    m.maxCharWidth = fullAdvance;
    return font;
}

bool Font::GetGlyph(char32_t c, Glyph* out) const {
    *out = Glyph();
    if (!face_) {
        out->advance = IsFullWidth(c) ? fullAdvance_ : halfAdvance_;
        // Both spaces keep their advance but have a zero box, so they draw nothing.
        if (c == U' ' || c == 0x3000) return true;
        out->boxWidth = out->advance;
        out->boxHeight = metrics_.height;
        // With top equal to the ascent, DrawLine places the box at the top of the cell, and its
        // height fills the cell.
        out->top = metrics_.ascent;
        out->levels.assign(static_cast<size_t>(out->boxWidth) * out->boxHeight, 64);
        return true;
    }
    std::lock_guard<std::mutex> lock(face_->mutex);
    if (auto it = face_->glyphs.find(c); it != face_->glyphs.end()) {
        *out = it->second;
        return true;
    }
    FT_Face face = face_->face;
    // Embedded bitmaps are refused so that the outline is rendered to grey coverage. A character
    // the face lacks normally still loads, as the face's missing-glyph shape; HasGlyph tells the
    // two apart.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // Advances are in 1/64 pixels and adding 32 rounds to the nearest: 544 (8.5 pixels) gives 576
    // >> 6 = 9.
    out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    // Glyphs without ink, such as a space, are cached with their advance and a zero box.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) {
        face_->glyphs.emplace(c, *out);
        return true;
    }
    out->originX = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->boxWidth = static_cast<int>(bm.width);
    out->boxHeight = static_cast<int>(bm.rows);
    out->levels.resize(static_cast<size_t>(out->boxWidth) * out->boxHeight);
    for (int y = 0; y < out->boxHeight; ++y) {
        // Rows are stepped by pitch, not width, because FreeType may pad them.
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < out->boxWidth; ++x)
            out->levels[static_cast<size_t>(y) * out->boxWidth + x] = CoverageToLevel(row[x]);
    }
    face_->glyphs.emplace(c, *out);
    return true;
}

// Returned pointers stay valid because unordered_map does not move its elements when it grows, and
// nothing here erases from the caches.
const Glyph* Font::FindGlyph(char32_t c) const {
    if (!face_) {
        // The synthetic font keeps its few glyphs in a small cache of its own.
        std::lock_guard<std::mutex> lock(syntheticMutex_);
        auto it = synthetic_.find(c);
        if (it == synthetic_.end()) {
            Glyph g;
            GetGlyph(c, &g);
            it = synthetic_.emplace(c, std::move(g)).first;
        }
        return &it->second;
    }
    {
        std::lock_guard<std::mutex> lock(face_->mutex);
        if (auto it = face_->glyphs.find(c); it != face_->glyphs.end()) return &it->second;
    }
    // The lock was released above because GetGlyph takes the same mutex. GetGlyph has normally
    // stored the glyph already, so the emplace below then finds that entry and returns it.
    Glyph g;
    if (!GetGlyph(c, &g)) return nullptr;
    std::lock_guard<std::mutex> lock(face_->mutex);
    return &face_->glyphs.emplace(c, std::move(g)).first->second;
}

bool Font::HasGlyph(char32_t c) const {
    if (!face_) return true;
    std::lock_guard<std::mutex> lock(face_->mutex);
    return FT_Get_Char_Index(face_->face, c) != 0;
}

// Rounds as GetGlyph does, so measured widths agree with the pen steps in DrawLine. A character
// that fails to load counts as 0 wide, matching DrawLine, which skips it without moving the pen.
int Font::Advance(char32_t c) const {
    if (!face_) return IsFullWidth(c) ? fullAdvance_ : halfAdvance_;
    std::lock_guard<std::mutex> lock(face_->mutex);
    if (auto it = face_->advances.find(c); it != face_->advances.end()) return it->second;
    if (FT_Load_Char(face_->face, c, FT_LOAD_NO_BITMAP | FT_LOAD_DEFAULT) != 0) return 0;
    int adv = static_cast<int>((face_->face->glyph->advance.x + 32) >> 6);
    // Past 8192 entries the cache stops growing, and further characters are measured afresh on
    // each call.
    if (face_->advances.size() < 8192) face_->advances.emplace(c, adv);
    return adv;
}

TextExtent Font::Extent(std::u32string_view text) const {
    TextExtent e{0, metrics_.height};
    for (char32_t c : text) e.cx += Advance(c);
    return e;
}

void Font::DrawLine(const Canvas& canvas, int x, int y, std::u32string_view text, const Rect* clip,
                    bool opaque) const {
    if (!canvas.pixels) return;
    Rect r{0, 0, canvas.width, canvas.height};
    if (clip) {
        r.left = std::max(r.left, clip->left);
        r.top = std::max(r.top, clip->top);
        r.right = std::min(r.right, clip->right);
        r.bottom = std::min(r.bottom, clip->bottom);
    }
    if (opaque) {
        // The fill covers the whole line before any glyph is drawn, so a glyph reaching into its
        // neighbour's cell is not erased.
        const int x1 = std::max(x, r.left), x2 = std::min(x + Extent(text).cx, r.right);
        const int y1 = std::max(y, r.top), y2 = std::min(y + metrics_.height, r.bottom);
        for (int py = y1; py < y2; ++py)
            for (int px = x1; px < x2; ++px) canvas.pixels[static_cast<ptrdiff_t>(py) * canvas.pitch + px] = 0;
    }
    int pen = x;
    for (char32_t c : text) {
        const Glyph* found = FindGlyph(c);
        if (!found) continue;
        const Glyph& g = *found;
        int gx = pen + g.originX, gy = y + metrics_.ascent - g.top;
        // Only the part of the box inside the clip is visited.
        const int rowFirst = std::max(0, r.top - gy), rowEnd = std::min(g.boxHeight, r.bottom - gy);
        const int colFirst = std::max(0, r.left - gx), colEnd = std::min(g.boxWidth, r.right - gx);
        for (int row = rowFirst; row < rowEnd && colFirst < colEnd; ++row) {
            int py = gy + row;
            uint32_t* line = canvas.pixels + static_cast<ptrdiff_t>(py) * canvas.pitch;
            for (int col = colFirst; col < colEnd; ++col) {
                int px = gx + col;
                uint8_t level = g.levels[static_cast<size_t>(row) * g.boxWidth + col];
                if (!level) continue;
                // Level 32 gives 128, while level 64 would give 256 and is capped at 255.
                uint32_t grey = static_cast<uint32_t>(std::min(255, level * 4));
                uint32_t old = line[px] & 0xFF;
                // The brighter value is kept, so overlapping glyph boxes do not darken each other.
                // Comparing the low byte is enough for grey pixels, whose three channels are
                // equal.
                if (grey > old) line[px] = (grey << 16) | (grey << 8) | grey;
            }
        }
        pen += g.advance;
    }
}

// Splits the text into paragraphs at hard breaks, then fills each line greedily. Example: at width
// 40 with 10-pixel characters, "ab cdef" overflows at "d"; the last break is before "c", giving
// "ab" and "cdef".
std::vector<std::u32string> Font::BreakLines(std::u32string_view text, int boxWidth) const {
    std::vector<std::u32string> lines;
    size_t i = 0;
    while (i <= text.size()) {
        // One paragraph up to the next hard break.
        size_t end = i;
        while (end < text.size() && !IsLineBreak(text[end])) ++end;
        std::u32string_view para = text.substr(i, end - i);
        size_t start = 0;
        if (para.empty()) lines.emplace_back();
        while (start < para.size()) {
            int width = 0;
            size_t lastBreak = std::u32string_view::npos;  // index where the next line may start
            size_t k = start;
            for (; k < para.size(); ++k) {
                if (k > start && (para[k - 1] == U' ' || IsFullWidth(para[k - 1]) || IsFullWidth(para[k])))
                    lastBreak = k;
                int adv = Advance(para[k]);
                // The first character of a line is accepted whatever its width, so the loop
                // advances even in a box narrower than one character. Spaces may run past the
                // edge, as they are trimmed from the line's end.
                if (width + adv > boxWidth && k > start && para[k] != U' ') break;
                width += adv;
            }
            size_t lineEnd = k, next = k;
            // Without a break opportunity, lineEnd stays at k and the word is cut where it
            // overflowed.
            if (k < para.size() && lastBreak != std::u32string_view::npos && lastBreak > start) {
                lineEnd = next = lastBreak;
            }
            std::u32string line(para.substr(start, lineEnd - start));
            while (!line.empty() && line.back() == U' ') line.pop_back();
            lines.push_back(std::move(line));
            start = next;
            while (start < para.size() && para[start] == U' ' && start > 0) ++start;
        }
        if (end >= text.size()) break;
        // CR LF and LF CR are one break.
        size_t skip = 1;
        // Two equal characters, such as LF LF, are two breaks and leave an empty line between
        // them.
        if (end + 1 < text.size() && IsLineBreak(text[end + 1]) && text[end + 1] != text[end]) skip = 2;
        i = end + skip;
        // A break at the very end adds no further line: "a" followed by LF gives one line.
        if (i >= text.size()) break;
    }
    if (text.empty()) lines.clear();
    return lines;
}

// Lines below the box are not drawn but still count in the returned height, so a caller can tell
// that the text overflows.
int Font::DrawTextBox(const Canvas& canvas, const Rect& box, std::u32string_view text, bool opaque) const {
    std::vector<std::u32string> lines = BreakLines(text, box.right - box.left);
    int y = box.top;
    for (const auto& line : lines) {
        if (canvas.pixels && y < box.bottom) DrawLine(canvas, box.left, y, line, &box, opaque);
        y += metrics_.height;
    }
    return static_cast<int>(lines.size()) * metrics_.height;
}

}  // namespace platform
