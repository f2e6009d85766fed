#pragma once
// The shared table of "at least one wanted tile in b draws" odds that every completion
// estimate is built from.

namespace draw_probability {

constexpr int kMaxUnseen = 136;  // n: tiles not yet accounted for
constexpr int kMaxCopies = 4;    // d: copies of the wanted tile among them
constexpr int kMaxDraws = 70;    // b: number of draws
constexpr int kEntryCount = kMaxUnseen * kMaxCopies * kMaxDraws;

}  // namespace draw_probability

// 1 - ((n - d) / n)^b for n 1..136, d 1..4, b 1..70 (b varies fastest, then d, then n).
// The values are the same for every seat, so the table is built once for the process, on
// first use; it never changes afterwards.
class DrawProbabilityTable {
public:
    static const DrawProbabilityTable& GetInstance();

    double Get(int n, int d, int b) const {
        return entries_[((n - 1) * draw_probability::kMaxCopies + (d - 1)) * draw_probability::kMaxDraws +
                        (b - 1)];
    }

private:
    DrawProbabilityTable();
    double entries_[draw_probability::kEntryCount];
};

// Entry (n, d, b); any argument below 1, or above the table's range, gives 0.0.
double DrawProbability(int n, int d, int b);
