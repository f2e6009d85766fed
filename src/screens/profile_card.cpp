// The character select's profile card: the local-yaku texts of "fan.txt", the generated profile
// text, the three shared card textures, the card animation, and the card and cut-in drawing.

#include <cmath>
#include <cstring>
#include <string>

#include "characters/character_params.h"
#include "characters/character_registry.h"
#include "graphics/renderer.h"
#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"
#include "platform/text_encoding.h"
#include "resources/resource_archive.h"
#include "rules/yaku_tables.h"
#include "screens/character_select.h"

namespace {

// These three textures are shared by name: BuildProfileCard fills them and DrawCardElements cuts
// from them, so the two must agree on where each text lies.
constexpr const char* kNameTexture = "MESSAGETEXTURE";
constexpr const char* kLinesTexture = "TEXTURE512_512";
constexpr const char* kYakuTexture = "TEXTURE512_256";
constexpr size_t kLineBytes = 255;

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

// A text field of a fixed size, read up to its NUL or its end.
std::string Field(const char* text, size_t size) { return Cp932Prefix(text, size, size - 1); }

uint32_t Argb(uint32_t rgb, float alpha) {
    uint32_t a = 0;
    if (alpha >= 1.0f) a = 255;
    else if (alpha > 0.0f) a = static_cast<uint32_t>(std::lround(alpha * 255.0f));
    return a << 24 | (rgb & 0xFFFFFF);
}

// The first four numbers are the source rectangle in the texture and the next four the destination
// on screen, both as left, top, right, bottom. A texture that cannot be found draws nothing.
void Piece(const char* texture, float sl, float st, float sr, float sb, float dl, float dt, float dr, float db,
          uint32_t argb) {
    TextureEntry* t = TextureManager::GetInstance()->Get(texture);
    if (!t) return;
    const float s[4] = {sl, st, sr, sb}, d[4] = {dl, dt, dr, db};
    Renderer::GetInstance()->sprites.Draw(t, s, d, argb, 0, 100, 100, 0);
}

// The name of a local yaku by its number; empty outside the table.
std::string LocalYakuName(int n) {
    if (n < 0 || n >= kLocalYakuCount) return {};
    return Field(kLocalYakuNames[n], kLocalYakuNameBytes);
}

}  // namespace

void CharacterSelect::LoadFanText() {
    std::memset(fanText, 0, sizeof(fanText));
    auto file = ResourceArchive::GetInstance()->LoadFile("fan.txt");
    if (!file) return;
    const std::vector<uint8_t>& bytes = *file;
    int line = 0;
    size_t i = 0;
    while (i < bytes.size() && line < kFanTexts) {
        while (i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n')) ++i;
        const size_t start = i;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        // Nothing was read after the line breaks, which happens at the end of the file only, so
        // trailing breaks add no empty entry.
        if (i == start) break;
        // A line longer than its slot is cut before the character that would not fit.
        const std::string text =
            Cp932Prefix(reinterpret_cast<const char*>(bytes.data() + start), i - start, kLineBytes);
        // No NUL is copied. The text ends at a byte the memset left zero, so a slot must be larger
        // than kLineBytes.
        std::memcpy(fanText[line], text.data(), text.size());
        ++line;
    }
}

// Joins the grade, the tendencies and the favourite yaku into one CP932 text. The buffer must hold
// kProfileTextSize bytes.
void CharacterSelect::BuildProfileText(const CharacterParams& params, char* buffer) const {
    const int32_t* p = params.values;
    std::string text;
    switch (p[CharacterParams::kGrade]) {
        case 4: text = Sjis("雀力：Ｓ\\\\"); break;
        case 3: text = Sjis("雀力：Ａ\\\\"); break;
        case 2: text = Sjis("雀力：Ｂ\\\\"); break;
        case 1: text = Sjis("雀力：Ｃ\\\\"); break;
        default: text = Sjis("雀力：Ｄ\\\\"); break;
    }
    text += Sjis("傾向：");
    static const char* const kScales[3][6] = {
        {"タンヤオ系", "ややタンヤオ系", "", "ややチャンタ系", "チャンタ系", "タンヤオ系"},
        {"ピンフ系", "ややピンフ系", "", "ややトイトイ系", "トイトイ系", "トイトイ系"},
        {"低め狙い", "やや低め狙い", "", "やや高め狙い", "高め狙い", "低め狙い"},
    };
    std::string tendencies;
    for (int s = 0; s < 3; ++s) {
        const int v = p[CharacterParams::kTanyaoChanta + s];
        // Values 0 to 4 pick their own column and any other value the sixth. Column 2 is empty and
        // adds nothing: the values 1, 2, 4 give "ややタンヤオ系・高め狙い".
        const char* entry = kScales[s][v >= 0 && v <= 4 ? v : 5];
        if (!*entry) continue;
        if (!tendencies.empty()) tendencies += Sjis("・");
        tendencies += Sjis(entry);
    }
    text += tendencies.empty() ? Sjis("特になし") : tendencies;
    text += Sjis("\\\\好きな役：");
    bool any = false;
    for (int i = 0; i < CharacterParams::kPreferencePairCount; ++i) {
        const int id = p[CharacterParams::kPreferencePairs + 2 * i];
        const int weight = p[CharacterParams::kPreferencePairs + 2 * i + 1];
        // Ids outside the target-yaku table name nothing.
        if (weight <= 3 || id <= 0 || id >= kTargetYakuCount) continue;
        // Ids from 41 on are indirect: id 42 reads p[1] and takes the value found there as the
        // local-yaku number. Lower ids index the target-yaku table directly.
        const std::string name = id >= 41 ? LocalYakuName(p[id - 41]) : Field(kTargetYakuNames[id], kTargetYakuNameBytes);
        // A local yaku outside the table has no name: the pair is passed over.
        if (name.empty()) continue;
        text += name + Sjis("　");
        any = true;
    }
    if (!any) text += Sjis("特になし");
    // One byte is kept back for the NUL, which the copy below includes through its size + 1.
    const std::string bounded = Cp932Prefix(text.c_str(), text.size(), kProfileTextSize - 1);
    std::memcpy(buffer, bounded.c_str(), bounded.size() + 1);
}

// The three textures are composed in turn on a single canvas, so each upload has to come before
// the next Clear.
void CharacterSelect::BuildProfileCard(int characterId) {
    Renderer* renderer = Renderer::GetInstance();
    TextSurface& canvas = renderer->profileCanvas;
    TextureManager* textures = TextureManager::GetInstance();
    canvas.Clear();
    const CharacterRegistry* registry = CharacterRegistry::GetInstance();
    const CharacterProfile* profile = registry->GetName(characterId);
    const CharacterParams* params = registry->GetParams(characterId);
    // Leaving here keeps the textures, the measured sizes and builtCharacter_ of the card built
    // before.
    if (!profile || !params) return;
    builtCharacter_ = characterId;

    const std::string name = Field(profile->displayName, sizeof(profile->displayName));
    canvas.cursorX = canvas.cursorY = 0;
    const TextPoint extent = canvas.DrawTextWrapped(name.c_str(), 48);
    cardNameWidth = extent.x;
    cardNameHeight = extent.y;
    // A name without height still takes a 48-pixel row, because DrawCardElements cuts the profile
    // text from y 48 downwards.
    if (cardNameHeight == 0) canvas.NewLine(48);
    char text[kProfileTextSize] = {};
    BuildProfileText(*params, text);
    canvas.DrawTextBoxAdvance(0, text, 480, canvas.Height(), 16);
    canvas.UploadTo(textures->Get(kNameTexture));

    canvas.Clear();
    // Entry j holds the size of the line written at y 16 * j, so the order must stay that of the
    // canvas. The first empty line ends the list, even if later ones have text.
    profileLineExtents.clear();
    for (int j = 0; j < CharacterProfile::kProfileLines; ++j) {
        const std::string line = Field(profile->profileLines[j], sizeof(profile->profileLines[j]));
        if (line.empty()) break;
        canvas.cursorX = 0;
        canvas.cursorY = 16 * j;
        canvas.TextOut(16, line.c_str());
        const TextPoint size = renderer->messageCanvas.MeasureText(line.c_str(), 16);
        profileLineExtents.emplace_back(size.x, size.y);
    }
    canvas.UploadTo(textures->Get(kLinesTexture));

    canvas.Clear();
    bool first = true;
    for (int k = 0; k < 3; ++k) {
        const int n = params->values[CharacterParams::kLocalYaku0 + k];
        // The record comes from a file: numbers outside the local-yaku table are passed over.
        if (n < 0 || n >= kLocalYakuCount) continue;
        canvas.DrawTextBoxAdvance(first ? 1 : 0, fanText[2 * n], 480, canvas.Height(), 16);
        canvas.DrawTextBoxAdvance(0, fanText[2 * n + 1], 480, canvas.Height(), 14);
        first = false;
    }
    canvas.UploadTo(textures->Get(kYakuTexture));
}

// Does its work once per reset, as the count is stored before rebuilding. A negative
// builtCharacter_ means no card has been built yet.
void CharacterSelect::RebuildTextsAfterReset() {
    const uint32_t resets = Renderer::GetInstance()->resetCount;
    if (resets == textsAtReset_) return;
    textsAtReset_ = resets;
    bubbles.RenderTexts();
    if (builtCharacter_ >= 0) BuildProfileCard(builtCharacter_);
}

void CharacterSelect::UpdateEffects() {
    // With more than one card leaving, each fades three times as fast: from alpha 1 it is gone
    // after 5 steps instead of 13.
    const float fade = fadingCards.size() > 1 ? 0.24f : 0.08f;
    for (ProfileCard& card : fadingCards) {
        card.slide += 8.0f;
        card.alpha -= fade;
    }
    std::erase_if(fadingCards, [](const ProfileCard& c) { return c.alpha <= 0.0f; });
    if (currentCard.character != 0) {
        currentCard.slide += 8.0f;
        currentCard.alpha += 0.08f;
        // From slide 0 the thirteenth step reaches 104 and is held at 100. Later steps land here
        // again, so the card rests at full alpha.
        if (currentCard.slide > 100.0f) {
            currentCard.slide = 100.0f;
            currentCard.alpha = 1.0f;
        }
    }
}

// Draws from back to front: banner, portrait, panel, texts. dx moves the panel and texts together,
// while the banner stays put and the portrait has its own x.
void CharacterSelect::DrawCardElements(float a, float dx, float portraitX, float portraitAlpha,
                                       int characterId) const {
    Piece(kBanner, 0, 0, 800, 32, 0, 300, 800, 332, Argb(0xFFFFFF, a));
    const platform::Vec2 at{portraitX, 300.0f};
    CharacterRegistry::GetInstance()->PlayIdleAnimation(characterId, &at, portraitAlpha, nullptr);
    Piece(kPanel, 0, 0, 480, 224, 160 + dx, 344, 640 + dx, 568, Argb(0xFFFFFF, a));
    const float w = static_cast<float>(cardNameWidth);
    // The whole 480-pixel strip is drawn, placed so that the name ends at x 640 when dx is 0: a
    // name 96 wide starts at 544.
    Piece(kNameTexture, 0, 0, 480, 48, 640 - w + dx, 280, 1120 - w + dx, 328, Argb(0xFFFFFF, a));
    Piece(kNameTexture, 0, 48, 480, 176, 168 + dx, 352, 648 + dx, 480, Argb(0x000000, a));
    const int n = static_cast<int>(profileLineExtents.size());
    for (int j = n - 1; j >= 0; --j) {
        const float wj = static_cast<float>(profileLineExtents[static_cast<size_t>(j)].first);
        // The last line sits at y 256 and earlier ones stack upwards: three lines land at 224, 240
        // and 256.
        const float top = 256.0f - 16.0f * static_cast<float>(n - 1 - j);
        Piece(kLinesTexture, 0, 16.0f * j, wj, 16.0f * j + 16, 640 - wj + dx, top, 640 + dx, top + 16,
             Argb(0xFFFFFF, a));
    }
    Piece(kYakuTexture, 0, 0, 480, 256, 168 + dx, 416, 632 + dx, 672, Argb(0x000000, 0.9f * a));
}

// card.character is the id plus one, with 0 for no card. At slide 50 the panel is 300 to the right
// and the portrait 300 to the left; past 100 both move on to the opposite sides.
void CharacterSelect::DrawProfileCard(const ProfileCard& card) const {
    if (card.character == 0) return;
    const float dx = 6.0f * (100.0f - card.slide);
    const float a = std::fmin(card.alpha, 1.0f);
    DrawCardElements(a, dx, 400.0f - dx, a, card.character - 1);
}

// Takes the plain id, not the id plus one. t is meant to run from 0 to 200: the texts fade in
// until 100 and out again, while the panel goes from 600 right to 600 left and the portrait
// crosses from x -200 to 1000 at full alpha.
void CharacterSelect::DrawCutIn(int characterId, int t) const {
    if (characterId < 0) return;
    const float f = 1.0f - std::fabs(static_cast<float>(t) - 100.0f) * 0.01f;
    const float dx = 6.0f * (100.0f - static_cast<float>(t));
    DrawCardElements(f, dx, 400.0f + 6.0f * (static_cast<float>(t) - 100.0f), 1.0f, characterId);
}
