/*
 * Fills the odds table once and answers lookups from it; arguments outside the table give 0.0 and
 * never reach the unchecked Get.
 */
#include "ai/draw_probability_table.h"

#include <cmath>

using namespace draw_probability;

DrawProbabilityTable::DrawProbabilityTable() {
    // The nesting n, d, b must match the index formula in Get: entry (1, 2, 1) is value 70, right
    // after the 70 draws of (1, 1).
    double* out = entries_;
    for (int n = 1; n <= kMaxUnseen; ++n) {
        const double reciprocal = 1.0 / n;
        for (int d = 1; d <= kMaxCopies; ++d) {
            // Where n < d the base is negative; the integer power keeps its sign.
            const double base = (n - d) * reciprocal;
            for (int b = 1; b <= kMaxDraws; ++b) *out++ = 1.0 - std::pow(base, b);
        }
    }
}

const DrawProbabilityTable& DrawProbabilityTable::GetInstance() {
    static const DrawProbabilityTable table;
    return table;
}

double DrawProbability(int n, int d, int b) {
    if (n < 1 || d < 1 || b < 1) return 0.0;
    if (n > kMaxUnseen || d > kMaxCopies || b > kMaxDraws) return 0.0;
    return DrawProbabilityTable::GetInstance().Get(n, d, b);
}
