#pragma once
// The records screen: the logged-in user's statistics on two pages over the dimmed title. Every
// number is laid out once, on entering, as a text piece on the records canvas; drawing copies
// each piece to its place on the page.

#include <cstdint>
#include <deque>
#include <string>

struct UserRecord;

// v >= 0 with n decimals, truncated: 12.345 gives "12.34", 0.5 gives "  0.50", 100 "100.00".
std::string FormatFixedDecimal(double v, int n);
// The share of part in total as the records show it: "(--.--)" for a total of 0, "(00.00)" below
// 0.01 %, else "(" + the percentage with two decimals + ")". The percentage is the whole number
// of hundredths floor(part x 10000 / total), so 29 of 100 shows 29.00.
std::string FormatShare(int64_t total, int64_t part);

class RecordsScreen {
public:
    struct PieceRect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Place {
        int32_t x = 0, y = 0;  // right edge and top on screen
    };

    void Enter(const UserRecord* record);
    // 1 in the step in which the screen has faded out.
    int Update();
    // A whole frame: device check, scene, present.
    void Draw();

    void AddNumber(int64_t value);
    void AddCountAndRatio(int64_t total, int64_t part);
    void AddDash();
    // The text of every piece in layout order (tests and diagnostics).
    const std::deque<std::string>& PieceTexts() const { return texts_; }

    int state = 0;  // 0 fade in, 1 showing, 2 fade out
    int page = 0;
    float pageAlpha[2] = {};
    std::deque<PieceRect> pieces;
    std::deque<Place> places[2];
    int closeHovered = 0;

private:
    void AddPiece(const std::string& text);
    void LayOut(const UserRecord& r);
    void AdvanceTitle();

    std::deque<std::string> texts_;
    uint32_t builtAtReset_ = 0;
    const UserRecord* record_ = nullptr;
};
