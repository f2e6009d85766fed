// The system menu's pages as tables: rows of buttons and the value marks drawn over them.

#include "screens/system_menu.h"

namespace {

// Right minus left equals sourceRight in each constant below (384 - 192 = 192, 744 - 528 = 216),
// so a mark is copied at its own width. Change the three together when a column moves.
struct MarkColumn {
    int left, right, sourceRight;
};

constexpr MarkColumn kPage1Marks{192, 384, 192};
// For the row at y 408, whose OFF button runs to 432, past the 384 where kPage1Marks stops.
constexpr MarkColumn kPage1WideMarks{192, 432, 240};
constexpr MarkColumn kPage2Marks{192, 672, 480};
constexpr MarkColumn kPage3Marks{168, 552, 384};
constexpr MarkColumn kPage4LeftMarks{192, 288, 96};
constexpr MarkColumn kPage4RightMarks{264, 360, 96};
constexpr MarkColumn kPage5LeftMarks{168, 384, 216};
constexpr MarkColumn kPage5RightMarks{528, 744, 216};

// A toggle: ON writes the bits, OFF clears them; the mark shows ON for all bits set, else OFF.
constexpr SystemMenuRow Toggle(int y, uint32_t bits, int onLeft, int onRight, int offLeft, int offRight,
                               MarkColumn mark, int firstCell) {
    // Value initialisation leaves the unused button slots zero and titleOnly false, so a row stays
    // clickable in the in-game page unless TitleOnly wraps it.
    SystemMenuRow r{};
    // Both buttons work on this whole mask. With 0xF00 on page 3, ON sets four bits at once and
    // OFF clears the same four.
    r.field = bits;
    r.buttonCount = 2;
    r.buttons[0] = {{onLeft, y, onRight, y + 24}, bits};
    r.buttons[1] = {{offLeft, y, offRight, y + 24}, 0};
    r.y = y;
    r.markLeft = mark.left, r.markRight = mark.right, r.markSourceRight = mark.sourceRight;
    // ON takes the cell at firstCell and OFF the one 24 below it: 120 gives source y 120 for ON
    // and 144 for OFF. The order of markValues must therefore match the picture.
    r.firstCell = firstCell;
    r.markValueCount = 2;
    r.markValues[0] = bits;
    r.markValues[1] = 0;
    // A partly set mask equals neither value: 0x100 within the field 0xF00 shows cell 1, OFF.
    r.otherIndex = 1;
    return r;
}

// A toggle with buttons 40 wide at x and x + 56.
constexpr SystemMenuRow Toggle(int y, uint32_t bits, int x, MarkColumn mark, int firstCell) {
    // With x 192, ON spans 192..232 and OFF 248..288.
    return Toggle(y, bits, x, x + 40, x + 56, x + 96, mark, firstCell);
}

struct ChoiceButton {
    int left, right;
    uint32_t value;
};

// A choice row: each button writes its value into the field. The mark's cells follow the
// buttons' order unless other values are given.
template <int N>
constexpr SystemMenuRow Choice(int y, uint32_t field, const ChoiceButton (&buttons)[N], MarkColumn mark,
                               int firstCell, int otherIndex = N - 1) {
    // N comes from the button list. A row holds at most five buttons, and a sixth would write past
    // the array, which the constexpr tables turn into a compile error.
    SystemMenuRow r{};
    r.field = field;
    r.buttonCount = N;
    for (int i = 0; i < N; ++i) {
        r.buttons[i] = {{buttons[i].left, y, buttons[i].right, y + 24}, buttons[i].value};
        r.markValues[i] = buttons[i].value;
    }
    r.y = y;
    r.markLeft = mark.left, r.markRight = mark.right, r.markSourceRight = mark.sourceRight;
    r.firstCell = firstCell;
    r.markValueCount = N;
    // By default an unlisted value shows the last cell: kLength with no bit set gives index 3,
    // source y 0 + 24 * 3 = 72.
    r.otherIndex = otherIndex;
    return r;
}

constexpr SystemMenuRow TitleOnly(SystemMenuRow r) {
    r.titleOnly = true;
    return r;
}

// Page 1, word 0: display, sound and play settings.
constexpr ChoiceButton kTitleChoice[] = {{192, 248, 0x1}, {264, 320, 0x2}, {320, 376, 0x4}};
// No button writes 0x8000, yet the row's field is 0xF000, so a click clears that bit as well.
constexpr ChoiceButton kLighting[] = {{192, 232, 0x1000}, {248, 288, 0x2000}, {304, 344, 0x4000}};
// The first cells are packed by cell count: three title cells fill 0..71, so the next strip starts
// at 72, and its two cells push the next to 120. Toggles with the same pictures share one strip.
// The fields of the rows must not overlap, or a click on one row would alter another.
constexpr SystemMenuRow kPage1[] = {
    TitleOnly(Choice(72, 0xF, kTitleChoice, kPage1Marks, 0)),
    Toggle(120, 0x10, 192, kPage1Marks, 72),
    Toggle(144, 0x20, 192, kPage1Marks, 120),
    Toggle(168, 0x40, 192, kPage1Marks, 120),
    Toggle(192, 0x80, 192, kPage1Marks, 120),
    Toggle(240, 0x100, 192, kPage1Marks, 120),
    Choice(264, 0xF000, kLighting, kPage1Marks, 168),
    Toggle(312, 0x10000, 192, kPage1Marks, 120),
    Toggle(336, 0x20000, 192, kPage1Marks, 120),
    Toggle(384, 0x40000, 192, 272, 280, 360, kPage1Marks, 240),
    Toggle(408, 0x80000, 192, 288, 304, 432, kPage1WideMarks, 288),
};

// Page 2, word 1: match rules.
constexpr ChoiceButton kLength[] = {{192, 248, 1}, {264, 376, 2}, {392, 506, 4}, {520, 576, 8}};
// The value 0 is a choice of its own here: its button just clears the field, and as the first mark
// value it shows the first cell instead of the fallback.
constexpr ChoiceButton kPoints[] = {{192, 248, 0}, {264, 320, 0x10}, {336, 392, 0x20}, {408, 464, 0x40}, {480, 536, 0x80}};
// The row's field is 0x7000 and not 0xF000, because 0x8000 belongs to the toggle at y 336.
constexpr ChoiceButton kNineTerminals[] = {{192, 248, 0x1000}, {248, 304, 0x2000}, {304, 360, 0x4000}};
constexpr ChoiceButton kNagashi[] = {{192, 304, 0x10000}, {320, 432, 0x20000}, {448, 560, 0x40000}};
// The field stops at 0x7000000 for the same reason: 0x8000000 is the toggle at y 312.
constexpr ChoiceButton kPenalty[] = {{192, 336, 0x1000000}, {352, 584, 0x2000000}, {600, 640, 0x4000000}};
constexpr ChoiceButton kExtension[] = {
    {192, 248, 0}, {264, 360, 0x100000}, {376, 464, 0x200000}, {480, 576, 0x400000}, {592, 648, 0x800000}};
constexpr SystemMenuRow kPage2[] = {
    Choice(72, 0xF, kLength, kPage2Marks, 0),
    Choice(96, 0xF0, kPoints, kPage2Marks, 96),
    Toggle(120, 0x100, 192, kPage2Marks, 216),
    Toggle(144, 0x200, 192, kPage2Marks, 216),
    Toggle(168, 0x400, 192, kPage2Marks, 216),
    Toggle(192, 0x800, 192, kPage2Marks, 216),
    Choice(216, 0x7000, kNineTerminals, kPage2Marks, 264),
    Choice(240, 0xF0000, kNagashi, kPage2Marks, 336),
    Choice(264, 0x7000000, kPenalty, kPage2Marks, 408),
    Choice(288, 0xF00000, kExtension, kPage2Marks, 480),
    Toggle(312, 0x8000000, 192, kPage2Marks, 216),
    Toggle(336, 0x8000, 192, kPage2Marks, 216),
};

// Page 3, word 2: dora and local table rules.
constexpr ChoiceButton kPlacement[] = {{168, 282, 0x10}, {328, 480, 0x20}, {496, 552, 0x40}};
constexpr ChoiceButton kNoWin[] = {{168, 352, 0x1000000}, {368, 408, 0x2000000}, {424, 464, 0x4000000}};
// Marks are matched on the whole field, not bit by bit: 0x300000 has two bits set and is a choice
// distinct from 0x200000. The field must be cleared before a write, or going from 0x200000 to
// 0x400000 would leave 0x600000, which no button stands for.
constexpr ChoiceButton kJokers[] = {
    {168, 192, 0}, {208, 232, 0x200000}, {240, 264, 0x300000}, {276, 300, 0x400000}, {312, 336, 0x800000}};
constexpr SystemMenuRow kPage3[] = {
    Toggle(72, 0x1, 168, kPage3Marks, 0),
    Toggle(96, 0x2, 168, kPage3Marks, 0),
    Toggle(120, 0x4, 168, kPage3Marks, 0),
    Choice(144, 0xF0, kPlacement, kPage3Marks, 48),
    Toggle(168, 0xF00, 168, kPage3Marks, 0),
    Choice(192, 0xF000000, kNoWin, kPage3Marks, 120),
    Toggle(216, 0x2000, 168, kPage3Marks, 0),
    Toggle(240, 0x4000, 168, kPage3Marks, 0),
    Toggle(264, 0x8000, 168, kPage3Marks, 0),
    Toggle(288, 0x10000, 168, kPage3Marks, 0),
    // Any value not among the buttons shows the first cell.
    Choice(312, 0xF00000, kJokers, kPage3Marks, 192, 0),
    Toggle(336, 0x20000, 168, kPage3Marks, 0),
    Toggle(360, 0x40000, 168, kPage3Marks, 0),
};

// Page 4, word 3: scoring variants.
constexpr SystemMenuRow kPage4[] = {
    Toggle(72, 0x1, 192, kPage4LeftMarks, 0),    Toggle(96, 0x2, 192, kPage4LeftMarks, 0),
    Toggle(120, 0x4, 192, kPage4LeftMarks, 0),   Toggle(144, 0x8, 192, kPage4LeftMarks, 0),
    Toggle(168, 0x10, 192, kPage4LeftMarks, 0),  Toggle(216, 0x20, 264, kPage4RightMarks, 0),
    Toggle(264, 0x40, 264, kPage4RightMarks, 0), Toggle(288, 0x80, 264, kPage4RightMarks, 0),
    Toggle(312, 0x100, 264, kPage4RightMarks, 0), Toggle(336, 0x200, 264, kPage4RightMarks, 0),
    Toggle(360, 0x400, 264, kPage4RightMarks, 0), Toggle(408, 0x800, 192, kPage4LeftMarks, 0),
};

// Page 5, word 4: yaku switches.
constexpr SystemMenuRow kPage5[] = {
    Toggle(72, 0x1, 168, kPage5LeftMarks, 0),      Toggle(96, 0x2, 168, kPage5LeftMarks, 0),
    Toggle(120, 0x4, 168, kPage5LeftMarks, 0),     Toggle(144, 0x8, 168, kPage5LeftMarks, 0),
    Toggle(168, 0x10, 168, kPage5LeftMarks, 0),    Toggle(192, 0x20, 168, kPage5LeftMarks, 0),
    Toggle(216, 0x40, 168, kPage5LeftMarks, 0),    Toggle(240, 0x80, 168, kPage5LeftMarks, 0),
    Toggle(264, 0x100, 168, kPage5LeftMarks, 0),   Toggle(288, 0x200, 168, kPage5LeftMarks, 0),
    Toggle(312, 0x400, 168, kPage5LeftMarks, 0),   Toggle(336, 0x800, 168, kPage5LeftMarks, 0),
    Toggle(72, 0x1000, 528, kPage5RightMarks, 0),  Toggle(96, 0x2000, 528, kPage5RightMarks, 0),
    Toggle(120, 0x4000, 528, kPage5RightMarks, 0), Toggle(144, 0x8000, 528, kPage5RightMarks, 0),
    Toggle(168, 0x10000, 528, kPage5RightMarks, 0), Toggle(192, 0x20000, 528, kPage5RightMarks, 0),
    Toggle(216, 0x40000, 528, kPage5RightMarks, 0),
    Toggle(240, 0x80000, 528, 632, 656, 760, kPage5RightMarks, 48),
    Toggle(264, 0x100000, 528, 632, 656, 760, kPage5RightMarks, 48),
    Toggle(288, 0x200000, 528, 632, 656, 760, kPage5RightMarks, 48),
    Toggle(312, 0x400000, 528, 632, 656, 760, kPage5RightMarks, 48),
    Toggle(360, 0x800000, 528, 632, 656, 760, kPage5RightMarks, 48),
    Toggle(384, 0x1000000, 528, 632, 656, 760, kPage5RightMarks, 48),
};

// Taking the array by reference lets the row count follow the table. The page keeps a pointer to
// the rows, so they need static storage, as the tables above have.
template <int N>
constexpr SystemMenuPage Page(int word, const char* background, const char* marks, const SystemMenuRow (&rows)[N]) {
    return SystemMenuPage{word, background, marks, rows, N};
}

// Entry 0 is the in-game page; it shares word 0, marks and rows with entry 1 and differs in the
// background alone. From entry 1 on, page p edits word p - 1.
const SystemMenuPage kPages[6] = {
    Page(0, "zrvres46.png", "zrvres39.png", kPage1), Page(0, "zrvres34.png", "zrvres39.png", kPage1),
    Page(1, "zrvres35.png", "zrvres40.png", kPage2), Page(2, "zrvres36.png", "zrvres41.png", kPage3),
    Page(3, "zrvres37.png", "zrvres42.png", kPage4), Page(4, "zrvres38.png", "zrvres43.png", kPage5),
};

}  // namespace

// The reference points into a constant table and stays valid for the whole run.
const SystemMenuPage& SystemMenuPageTable(int page) {
    // Index 0 is a real page, so -1 and 6 both go to page 1 instead of being clamped to the
    // nearest end.
    if (page < 0 || page > 5) page = 1;
    return kPages[page];
}
