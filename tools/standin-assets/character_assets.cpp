// Six stand-in characters: names, profile lines, parameters with three local yaku each, figures on a
// transparent ground (a bust that fits the carousels' slots, a standing idle figure, speech faces
// with expressions), voice lines for every speech event the match and the screens raise, and
// gallery pictures (0, 1, 3 and 10 across the characters) whose short scripts end on command
// frames: a caption and a message after the last picture. All images are drawn here.

#include "character_assets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "characters/character_file_writer.h"
#include "graphics/pg8_writer.h"
#include "graphics/resource_table_writer.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "standin_picture.h"

namespace {

using standin::Bytes;

struct PictureSpec {
    int kind;
    const char* title;    // UTF-8
    const char* caption;  // UTF-8
};

struct CharacterSpec {
    const char* folder;
    const char* displayName;  // UTF-8; at most four full-widths wide, to end right of the card's portrait
    const char* romanName;    // the id name
    const char* nickname;     // UTF-8
    const char* lines[7];     // UTF-8 profile lines
    int params[17];           // integers 0-16
    uint32_t colour;          // ARGB of the portrait
    const char* ending;       // UTF-8 ending of the character's lines after a noun or a name
    std::vector<PictureSpec> pictures;
};

const CharacterSpec kCharacters[] = {
    {"aoi",
     "青井 葵",
     "AOI",
     "あおいちゃん",
     {"年齢：１９歳", "職業：大学生", "趣味：読書と散歩", "好きな牌：一筒", "苦手なこと：早起き",
      "座右の銘：急がば回れ", "ひとこと：よろしくお願いします！"},
     {0, 25, 80, 4, 1, 3, 4, 1, 5, 7, 4, 21, 2, 3, 1, 4, 6},
     0xFF3A6FD8,
     "です",
     {{0, "はじめまして", "初めての対局の日。"}, {1, "放課後", "帰り道の寄り道。"}, {0, "雨の日", "傘を忘れた午後。"}}},
    {"benizakura",
     "紅桜 紅",
     "BENI",
     "ベニ",
     {"年齢：２４歳", "職業：雀荘の店員", "趣味：料理", "好きな牌：中", "苦手なこと：計算", "座右の銘：一期一会",
      "ひとこと：負けないよ。"},
     {3, 40, 95, 3, 3, 4, 2, 4, 4, 5, 5, 9, 1, 0, 0, 0, 0},
     0xFFD83A5A,
     "よ",
     {}},
    {"chidori",
     "千鳥 陽",
     "CHIDORI",
     "ちーちゃん",
     {"年齢：１７歳", "職業：高校生", "趣味：カラオケ", "好きな牌：東", "苦手なこと：数学", "座右の銘：笑う門には福来る",
      "ひとこと：楽しくいこうね！"},
     {12, 55, 71, 2, 2, 2, 2, 2, 3, 6, 4, 10, 5, 30, 2, 0, 0},
     0xFFE8A23A,
     "だよ",
     {{2, "夏祭り", "夜店の灯り。"},
      {0, "朝の教室", "一番乗り。"},
      {1, "海辺", "波の音。"},
      {3, "ひみつ", "誰にも内緒。"},
      {0, "図書室", "静かな午後。"},
      {2, "花火", "夜空いっぱい。"},
      {1, "雪の朝", "白い息。"},
      {0, "文化祭", "準備で大忙し。"},
      {3, "星空", "流れ星に願いを。"},
      {1, "桜並木", "春の始まり。"}}},
    {"daigo",
     "醍醐 剛",
     "DAIGO",
     "ダイさん",
     {"年齢：４５歳", "職業：寿司職人", "趣味：釣り", "好きな牌：發", "苦手なこと：機械", "座右の銘：石の上にも三年",
      "ひとこと：手加減はせんぞ。"},
     {7, 33, 100, 1, 4, 0, 1, 8, 2, 12, 5, 25, 1, 0, 0, 0, 0},
     0xFF3AA85A,
     "だぞ",
     {{1, "板場にて", "包丁を研ぐ朝。"}}},
    {"enju",
     "槐 静",
     "ENJU",
     "えんちゃん",
     {"年齢：２８歳", "職業：占い師", "趣味：天体観測", "好きな牌：北", "苦手なこと：人混み", "座右の銘：果報は寝て待て",
      "ひとこと：運命は牌が知っているわ。"},
     {50, 66, 112, 0, 0, 1, 3, 2, 1, 15, 4, 33, 3, 0, 0, 0, 0},
     0xFF8A3AD8,
     "ですわ",
     {{4, "水晶玉", "未来を映す。"}, {0, "占いの館", "扉の向こう。"}, {4, "月夜", "満ちる月。"}}},
    {"fuyuka",
     "柊 冬香",
     "FUYUKA",
     "ふゆ",
     {"年齢：２１歳", "職業：画家の卵", "趣味：スケッチ", "好きな牌：白", "苦手なこと：暑さ", "座右の銘：千里の道も一歩から",
      "ひとこと：……よろしく。"},
     {18, 44, 90, 2, 1, 1, 0, 3, 2, 18, 4, 0, 0, 0, 0, 0, 0},
     0xFFA8C8E8,
     "……",
     {{2, "アトリエ", "絵の具の匂い。"}}},
};

// A figure on a transparent ground: hair and a body in the character's colour, a face whose eyes
// and mouth show the expression, and a dark outline around it all.
enum class Face { kCalm, kBlink, kHappy, kSad, kTalk };

struct Figure : standin::Picture {
    Figure(int w, int h) : Picture(w, h, 0) {}
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t colour, float fromY = -1e9f, float toY = 1e9f) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1.0f && y + 0.5f >= fromY && y + 0.5f <= toY)
                    image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
            }
    }
    // Every clear pixel beside a drawn one becomes the outline colour.
    void Outline(uint32_t colour) {
        const std::vector<uint32_t> was = image.pixels;
        const int w = image.width, h = image.height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (was[static_cast<size_t>(y) * w + x] >> 24) continue;
                bool edge = false;
                for (int d = 0; d < 4 && !edge; ++d) {
                    const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                    edge = nx >= 0 && ny >= 0 && nx < w && ny < h && (was[static_cast<size_t>(ny) * w + nx] >> 24) != 0;
                }
                if (edge) image.pixels[static_cast<size_t>(y) * w + x] = colour;
            }
    }
};

constexpr uint32_t kSkin = 0xFFF8DCC4u, kInk = 0xFF201418u, kMouth = 0xFFC03040u, kCheek = 0xFFF0A0A0u;

// The head of radius r at (cx, cy) with the expression drawn on it.
void Head(Figure& f, float cx, float cy, float r, uint32_t hair, Face face) {
    f.Ellipse(cx, cy - r * 0.12f, r * 1.12f, r * 1.1f, hair);                 // hair behind
    f.Ellipse(cx, cy + r * 0.08f, r * 0.9f, r * 0.92f, kSkin);                // face
    f.Ellipse(cx, cy - r * 0.5f, r * 0.95f, r * 0.5f, hair, -1e9f, cy - r * 0.38f);  // fringe
    const float ey = cy + r * 0.12f, ex = r * 0.36f, er = std::max(1.5f, r * 0.12f);
    for (int side = -1; side <= 1; side += 2) {
        const float x = cx + side * ex;
        switch (face) {
        case Face::kBlink: f.Fill(int(x - er), int(ey), int(x + er), int(ey + std::max(2.0f, r * 0.06f)), kInk); break;
        case Face::kHappy:  // eyes closed in a smile: an arch
            f.Ellipse(x, ey + er * 0.6f, er * 1.1f, er, kInk, -1e9f, ey + er * 0.3f);
            f.Ellipse(cx + side * r * 0.58f, cy + r * 0.42f, r * 0.16f, r * 0.1f, kCheek);
            break;
        case Face::kSad:
            f.Ellipse(x, ey + er * 0.3f, er * 0.8f, er, kInk);
            f.Fill(int(x - er * 1.4f), int(ey - er * (side < 0 ? 2.4f : 2.0f)), int(x + er * 1.4f),
                   int(ey - er * (side < 0 ? 2.0f : 2.4f) + std::max(2.0f, r * 0.05f)), kInk);
            break;
        default: f.Ellipse(x, ey, er * 0.85f, er * 1.15f, kInk); break;
        }
    }
    const float my = cy + r * 0.55f, mw = r * 0.3f;
    switch (face) {
    case Face::kHappy: f.Ellipse(cx, my - r * 0.04f, mw * 1.2f, r * 0.2f, kMouth, my - r * 0.04f); break;
    case Face::kSad: f.Ellipse(cx, my + r * 0.12f, mw, r * 0.12f, kMouth, -1e9f, my + r * 0.06f); break;
    case Face::kTalk: f.Ellipse(cx, my, mw * 0.6f, r * 0.14f, kMouth); break;
    default: f.Fill(int(cx - mw * 0.7f), int(my), int(cx + mw * 0.7f), int(my + std::max(2.0f, r * 0.06f)), kMouth); break;
    }
}

uint32_t Darker(uint32_t colour) { return 0xFF000000u | ((colour >> 1) & 0x7F7F7Fu); }

// The default animation's picture, a head and shoulders in 88x88 (the carousels' slots are 96
// units square; the table draws it at half size beside the score panel).
Bytes Bust(uint32_t colour, Face face) {
    Figure f(88, 88);
    f.Ellipse(44, 96, 40, 30, colour);  // shoulders
    f.Fill(38, 60, 50, 70, kSkin);      // neck
    Head(f, 44, 38, 26, Darker(colour), face);
    f.Outline(kInk);
    return f.Png();
}

// The speech face beside a message window, 64x64.
Bytes SpeechFace(uint32_t colour, Face face) {
    Figure f(64, 64);
    f.Ellipse(32, 70, 28, 16, colour);
    Head(f, 32, 30, 22, Darker(colour), face);
    f.Outline(kInk);
    return f.Png();
}

// The idle portrait of the profile card and the showcase: a figure to the waist, 64x72. Drawn
// from 24 left of and 28 above the point it is centred at, it fits both places with one offset:
// on the card at (400,300) between the profile lines (ending at y 272) and the panel (from y 344),
// left of the name; in the showcase at (600,300) right of the picture list (ending at x 576).
Bytes Standing(uint32_t colour, Face face) {
    Figure f(64, 72);
    f.Ellipse(32, 84, 30, 34, colour);           // body, from the shoulders down
    f.Fill(27, 44, 37, 54, kSkin);               // neck
    Head(f, 32, 26, 21, Darker(colour), face);
    f.Outline(kInk);
    return f.Png();
}

Bytes Scene(uint32_t colour, int step) {
    standin::Picture p(400, 300, colour);
    p.Fill(0, 40 * step, 400, 40 * step + 30, 0xFFFFFFFFu - (colour & 0x00FFFFFFu) / 2);
    return p.Png();
}

std::string Sjis(const std::string& utf8) { return platform::Utf8ToCp932(utf8); }

void SetText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// A voice line for every event the match and the screens raise: line 0 is always said; line 2
// sometimes replaces it; the always-answered events also get a rare line 3. A "$" in a line
// stands for the character's own ending, which follows a noun or a name.
struct EventLines {
    int event;
    const char* always;
    const char* sometimes;
    int animation;
};

const EventLines kEventLines[] = {
    {0, "テンパイ$", "なんとかテンパイ$", 2},
    {1, "ノーテン$", "残念$", 3},
    {2, "ポン！", "それ、もらった！", 2},
    {3, "チー！", "いただき！", 2},
    {4, "カン！", "", 2},
    {5, "リーチ！", "勝負、リーチ！", 2},
    {6, "ツモ！", "引いた！", 2},
    {7, "ロン！", "それ、ロン！", 2},
    {8, "一位は\\chara(1)$", "", 2},
    {9, "四位か……次こそ", "", 3},
    {10, "流し満貫、成立！", "", 2},
    {11, "そっくり返し！", "", 2},
    {12, "しまった……", "痛い……", 3},
    {13, "まだまだ、これから", "", 3},
    {14, "うう、痛い", "", 3},
    {15, "そんな……", "", 3},
    {16, "そんなのあり？", "", 3},
    {24, "よろしく、\\chara(3,1)", "さあ、始めよう", 4},
    {25, "まだ序盤$", "", 4},
    {26, "終盤戦$", "", 4},
    {27, "最後の一局$", "", 4},
    {28, "この絵をどうぞ", "どれにする？", 2},
    {29, "\\chara(5)の絵、大切に！", "", 2},
    {30, "やった！", "", 2},
    {31, "いい手$", "", 2},
    {32, "大物手$", "", 2},
    {33, "あれ、フリテン？", "", 3},
    {36, "また今度！", "", 4},
    {39, "それ、サイコロ！", "", 4},
    {40, "\\chara(1)$、よろしく", "こんにちは！", 4},
};

// The line with the character's ending in place of its "$".
std::string WithEnding(const char* line, const char* ending) {
    std::string text = line;
    const size_t at = text.find('$');
    if (at != std::string::npos) text.replace(at, 1, ending);
    return text;
}

CharacterFileWriter BuildCharacter(const CharacterSpec& c) {
    CharacterFileWriter w;
    SetText(w.profile.displayName, 256, Sjis(c.displayName));
    SetText(w.profile.idName, 256, c.romanName);
    SetText(w.profile.nickname, 256, Sjis(c.nickname));
    for (int i = 0; i < 7; ++i) SetText(w.profile.profileLines[i], 256, Sjis(c.lines[i]));
    for (int i = 0; i < 17; ++i) w.profile.params[i] = c.params[i];
    w.profile.defaultAnimation = 0;
    w.profile.idleAnimation = 1;

    const std::string prefix = c.folder;
    // Images: 0-1 the bust, calm and blinking; 2-3 the standing figure, calm and blinking; 4-7 the
    // speech face calm, talking, happy and sad.
    w.resources.AddImage(prefix + "_bust0.png", Bust(c.colour, Face::kCalm));
    w.resources.AddImage(prefix + "_bust1.png", Bust(c.colour, Face::kBlink));
    w.resources.AddImage(prefix + "_stand0.png", Standing(c.colour, Face::kCalm));
    w.resources.AddImage(prefix + "_stand1.png", Standing(c.colour, Face::kBlink));
    w.resources.AddImage(prefix + "_face0.png", SpeechFace(c.colour, Face::kCalm));
    w.resources.AddImage(prefix + "_face1.png", SpeechFace(c.colour, Face::kTalk));
    w.resources.AddImage(prefix + "_face2.png", SpeechFace(c.colour, Face::kHappy));
    w.resources.AddImage(prefix + "_face3.png", SpeechFace(c.colour, Face::kSad));
    // 0 the bust, centred where it is drawn; 1 idle: the figure right of and below the centre it
    // is drawn at, so that the profile card's texts and the showcase's list keep clear of it:
    // look, look, blink, then a command frame so it starts over.
    // 2 happy, 3 sad and 4 talking: the speech face, raised into the message window whose bottom
    // edge it is drawn at; each holds its last picture.
    const float standX = 8.0f, standY = 8.0f, faceX = 8.0f, faceY = -40.0f;
    w.animations.push_back({MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(1)})});
    w.animations.push_back({MakePictureFrame({MakeLayer(2, standX, standY)}), MakePictureFrame({MakeLayer(2, standX, standY)}),
                            MakePictureFrame({MakeLayer(3, standX, standY)}), MakeCommandFrame(12)});
    w.animations.push_back({MakePictureFrame({MakeLayer(5, faceX, faceY)}), MakePictureFrame({MakeLayer(6, faceX, faceY)})});
    w.animations.push_back({MakePictureFrame({MakeLayer(5, faceX, faceY)}), MakePictureFrame({MakeLayer(7, faceX, faceY)})});
    w.animations.push_back({MakePictureFrame({MakeLayer(5, faceX, faceY)}), MakePictureFrame({MakeLayer(4, faceX, faceY)})});

    for (const EventLines& l : kEventLines) {
        VoiceLineRecord& r = w.voices[l.event];
        SetText(r.lines[0].text, 512, Sjis(WithEnding(l.always, c.ending)));
        r.lines[0].mode = 3;
        r.animation[0] = l.animation;
        if (l.sometimes[0] != '\0') {
            SetText(r.lines[2].text, 512, Sjis(WithEnding(l.sometimes, c.ending)));
            r.lines[2].mode = 2;
            r.animation[2] = l.animation;
        }
        // The rare line: the character says it plays in earnest from now on; not once the match
        // is over (the final standings' closing lines, the showcase), where no hand follows.
        if (l.event == 8 || l.event == 9 || l.event == 28 || l.event == 29 || l.event == 36) continue;
        SetText(r.lines[3].text, 512, Sjis(std::string("ここからは本気") + c.ending));
        r.lines[3].mode = 1;
        r.animation[3] = 2;
    }
    return w;
}

Bytes BuildPicture(const CharacterSpec& c, int index, const PictureSpec& p) {
    Pg8Writer w;
    w.kind = p.kind;
    w.title = Sjis(p.title);
    w.caption = Sjis(p.caption);
    const std::string prefix = std::string(c.folder) + "_pic" + std::to_string(index) + "_";
    for (int s = 0; s < 3; ++s) w.resources.AddImage(prefix + std::to_string(s) + ".png", Scene(c.colour, s + index));
    // Picture, a message, the next picture, a pause, the last picture, then a caption over it for
    // 40 steps and a message at the top. A message clears the caption, so a pause holds it first.
    w.frames.push_back(MakePictureFrame({MakeLayer(0)}));
    w.frames.push_back(MakeCommandFrame(1, 0, 0, Sjis(p.caption)));
    w.frames.push_back(MakePictureFrame({MakeLayer(1)}));
    w.frames.push_back(MakeCommandFrame(10, 0, 30));
    w.frames.push_back(MakePictureFrame({MakeLayer(2)}));
    w.frames.push_back(MakeCommandFrame(2, 0, 40, Sjis(p.title)));
    w.frames.push_back(MakeCommandFrame(10, 0, 40));
    w.frames.push_back(MakeCommandFrame(1, 1, 0, Sjis("おしまい")));
    return w.Build();
}

}  // namespace

bool WriteCharacterFolders(const std::string& dir) {
    for (const CharacterSpec& c : kCharacters) {
        const std::string folder = platform::JoinPath(dir, c.folder);
        if (!platform::CreateDirectory(folder) ||
            !BuildCharacter(c).Write(platform::JoinPath(folder, std::string(c.folder) + ".ce8"))) {
            std::fprintf(stderr, "standin-assets: cannot write the character %s\n", c.folder);
            return false;
        }
        int index = 0;
        for (const PictureSpec& p : c.pictures) {
            char name[32];
            std::snprintf(name, sizeof(name), "pic%02d.pg8", index);
            if (!platform::WriteFileAtomic(platform::JoinPath(folder, name), BuildPicture(c, index, p))) {
                std::fprintf(stderr, "standin-assets: cannot write %s/%s\n", c.folder, name);
                return false;
            }
            ++index;
        }
    }
    return true;
}
