// Cross-checks of the computer seats' arithmetic against plain models written step by step:
// the completion estimator against one built on standard containers (std::multiset for H,
// `reserved` and the visible tiles, std::multimap for every "best entry" search), which must
// give the same odds bit for bit and leave H and `reserved` in the same state; and every
// discard chooser against a model of its weight passes, which must give the same weights and
// the same choice. Both run on many generated tables and hands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ai/completion_estimator.h"
#include "ai/discard_selector.h"
#include "ai/draw_probability_table.h"
#include "rules/tile_code.h"

namespace {

using MS = std::multiset<int>;

// Arguments, as the model uses them: n unseen tiles, d copies of the wanted tile among them, b
// draws. The model takes these values as given and checks what is built from them.
double DP(int n, int d, int b) { return DrawProbability(n, d, b); }
// The low byte is the tile's number counted from 0, so 0x1008 is the ninth tile of its suit.
int Num(int t) { return t & 0xFF; }

// The model. Every operation follows the written steps literally.
struct Model {
    // The model holds plain counts and takes the hand (h) and the reserved tiles (r) as arguments.
    // Tiles move from h to r as blocks are completed, and every later probability is computed from
    // the r of that moment, so the order of calls affects the results.
    int wall = 0;
    int handCount = 0;
    MS visible;

    // 136 is 34 kinds times four. With 20 visible tiles, 13 in hand and 2 reserved, 101 are
    // unseen.
    int Unseen(const MS& r) const { return 136 - static_cast<int>(visible.size()) - handCount - static_cast<int>(r.size()); }
    // One seat gets a quarter of the wall, rounded down, less one draw per reserved tile: wall 43
    // and 2 reserved give 10 - 2 = 8. The value can go below zero (wall 8 with 5 reserved gives
    // -3) and is passed on as it is.
    int Own(const MS& r) const { return wall / 4 - static_cast<int>(r.size()); }
    int All(const MS& r) const { return wall - static_cast<int>(r.size()); }
    // Tiles in the hand are not subtracted here, unlike in OutsideHand. With one copy visible and
    // one reserved the answer is 2, however many are held.
    int Copies(int t, const MS& r) const {
        return 4 - static_cast<int>(visible.count(t)) - static_cast<int>(r.count(t));
    }
    // Erases through an iterator, because erase by value would drop all equal tiles. The functions
    // below use both forms on purpose: RemoveOne for one copy, h.erase(t) to clear the kind. A
    // tile that is not there is ignored.
    static void RemoveOne(MS& m, int t) {
        auto it = m.find(t);
        if (it != m.end()) m.erase(it);
    }
    static void Add(MS& m, int t, int k) {
        for (int i = 0; i < k; ++i) m.insert(t);
    }

    // Odds of completing a pair of t, moving its tiles from h to r. With none held it takes two
    // draws, and the second sees one tile, one copy and one draw fewer: n 101, d 3, own 8 gives
    // DP(101, 3, 8) * DP(100, 2, 7). A zero result leaves h and r untouched, and
    // RequiredBlocksOdds relies on that when it goes on to the next block.
    double ReservePair(MS& h, int t, MS& r) const {
        const int n = Unseen(r), d = Copies(t, r), own = Own(r), held = static_cast<int>(h.count(t));
        if (n < 1) return 0.0;
        if (held == 0) {
            if (d < 2) return 0.0;
            const double o = DP(n, d, own) * DP(n - 1, d - 1, own - 1);
            Add(r, t, 2);
            return o;
        }
        if (held == 1) {
            if (d < 1) return 0.0;
            const double o = DP(n, d, own);
            // One copy is held at this point, so erasing by value removes exactly that one. The
            // reserved set gets both tiles of the pair, the held one included.
            h.erase(t);
            Add(r, t, 2);
            return o;
        }
        // Two single removals, so a third copy stays in the hand for other blocks.
        RemoveOne(h, t);
        RemoveOne(h, t);
        Add(r, t, 2);
        return 1.0;
    }

    // Like ReservePair for three tiles. With pon, the last tile needed may come from any seat, so
    // its draw count is taken from the whole wall instead of a quarter: own 8 and all 38 with
    // nothing held make the third factor use 36 draws rather than 6. The tiles before it must
    // still be drawn by the seat itself.
    double Triplet(MS& h, int t, MS& r, bool pon) const {
        const int n = Unseen(r), d = Copies(t, r), own = Own(r), all = All(r), held = static_cast<int>(h.count(t));
        if (n < 1) return 0.0;
        double o;
        if (held == 0) {
            if (d < 3) return 0.0;
            o = DP(n, d, own) * DP(n - 1, d - 1, own - 1) * DP(n - 2, d - 2, (pon ? all : own) - 2);
        } else if (held == 1) {
            if (d < 2) return 0.0;
            o = DP(n, d, own) * DP(n - 1, d - 1, (pon ? all : own) - 1);
        } else if (held == 2) {
            if (d < 1) return 0.0;
            o = DP(n, d, pon ? all : own);
        } else {
            // A fourth copy stays in the hand; the erase further down is reached with at most two
            // copies held.
            for (int i = 0; i < 3; ++i) RemoveOne(h, t);
            Add(r, t, 3);
            return 1.0;
        }
        h.erase(t);
        Add(r, t, 3);
        return o;
    }

    // Rates a triplet without touching the hand. Reserved tiles play no part, and held copies are
    // subtracted from d here: one held and one visible leave d = 2, just enough for the two draws
    // needed. RequiredBlocksOdds sorts by this value and then computes the real one with Triplet.
    double TripletOdds(const MS& h, int t, bool pon) const {
        const int n = 136 - static_cast<int>(visible.size()) - handCount;
        if (n < 1) return 0.0;
        const int held = static_cast<int>(h.count(t));
        const int d = 4 - held - static_cast<int>(visible.count(t));
        const int b = wall / 4, w = wall;
        if (held == 0) return d > 2 ? DP(n, d, b) * DP(n - 1, d - 1, b - 1) * DP(n - 2, d - 2, (pon ? w : b) - 2) : 0.0;
        if (held == 1) return d > 1 ? DP(n, d, b) * DP(n - 1, d - 1, (pon ? w : b) - 1) : 0.0;
        if (held == 2) return d > 0 ? DP(n, d, pon ? w : b) : 0.0;
        return 1.0;
    }

    int OutsideHand(const MS& h, int t) const {
        return 4 - static_cast<int>(h.count(t)) - static_cast<int>(visible.count(t));
    }

    // A held tile contributes 1.0 and the others one draw each. The arguments drop by the tile's
    // place in the run, not by the number of draws so far: with t1 held the product is 1.0 * DP(n
    // - 1, c2 - 1, b - 1) * DP(n - 2, c3 - 2, b - 2).
    double SequenceOdds(const MS& h, int t1, int t2, int t3) const {
        const int n = 136 - static_cast<int>(visible.size()) - handCount;
        if (n < 1) return 0.0;
        const int b = wall / 4;
        const int ts[3] = {t1, t2, t3};
        double f[3];
        for (int j = 0; j < 3; ++j) {
            const int c = OutsideHand(h, ts[j]);
            if (c < 1) return 0.0;
            f[j] = h.count(ts[j]) ? 1.0 : DP(n - j, c - j, b - j);
        }
        return f[0] * f[1] * f[2];
    }

    double SequenceOddsWithChi(const MS& h, int t1, int t2, int t3) const {
        const int n = 136 - static_cast<int>(visible.size()) - handCount;
        if (n < 1) return 0.0;
        // A chi can be called on one neighbour's discards, so the last tile needed gets half as
        // many draws again: own 10 gives chi 15. Integer division makes own 5 give 7.
        const int own = wall / 4, chi = own + own / 2;
        const int c1 = OutsideHand(h, t1);
        if (c1 < 1) return 0.0;
        const int c2 = OutsideHand(h, t2);
        if (c2 < 1) return 0.0;
        const int c3 = OutsideHand(h, t3);
        if (c3 < 1) return 0.0;
        // Bit 0 stands for t1, bit 1 for t2 and bit 2 for t3 being held. Mask 5 means t1 and t3
        // are there, so t2 is the last tile needed and gets the chi count at once; with mask 0 the
        // first two draws use own and the third chi.
        const int mask = (h.count(t1) ? 1 : 0) | (h.count(t2) ? 2 : 0) | (h.count(t3) ? 4 : 0);
        switch (mask) {
            case 0: return DP(n, c1, own) * DP(n - 1, c2 - 1, own - 1) * DP(n - 2, c3 - 2, chi - 2);
            case 1: return DP(n, c2, own) * DP(n - 1, c3 - 1, chi - 1);
            case 2: return DP(n, c1, own) * DP(n - 1, c3 - 1, chi - 1);
            case 3: return DP(n, c3, chi);
            case 4: return DP(n, c1, own) * DP(n - 1, c2 - 1, chi - 1);
            case 5: return DP(n, c2, chi);
            case 6: return DP(n, c1, chi);
            default: return 1.0;
        }
    }

    // Moves a held tile from h to r, so that the same copy cannot serve a second block. The
    // changed r also lowers the unseen tiles and the draws for whatever is computed next.
    double SingleTileOdds(MS& h, int t, MS& r) const {
        const int n = Unseen(r), d = Copies(t, r), own = Own(r);
        if (n < 1 || d < 1) return 0.0;
        if (h.count(t)) {
            RemoveOne(h, t);
            Add(r, t, 1);
            return 1.0;
        }
        const double o = DP(n, d, own);
        Add(r, t, 2);
        return o;
    }

    // The list order matters, because each tile changes r for the next. It stops at the first
    // zero, leaving the remaining tiles unmoved; h and r at that point are part of what the tests
    // compare. An empty list gives 1.0.
    double ProductOfOdds(MS& h, const std::vector<int>& tiles, MS& r) const {
        double p = 1.0;
        for (int t : tiles) {
            p *= SingleTileOdds(h, t, r);
            if (p <= 0.0) return p;
        }
        return p;
    }

    // Unlike ProductOfOdds, this goes on after a zero, so later tiles are still moved or reserved.
    // Code 0 marks an unused place in the block and is skipped.
    double NeededTilesOdds(MS& h, const RequiredBlock& b, MS& r) const {
        double p = 1.0;
        for (int t : {b.t1, b.t2, b.t3}) {
            if (t == 0) continue;
            if (h.count(t)) {
                RemoveOne(h, t);
                Add(r, t, 1);
            } else {
                p *= SingleTileOdds(h, t, r);
            }
        }
        return p;
    }

    // Turns a block from Decompose into the tiles that complete it. Type 1 is a finished run, 2
    // two neighbours open on both sides, 3 an edge pair, 4 a pair with a gap, 6 a single tile.
    double BlockOdds(MS& h, const HandBlock& b, MS& r) const {
        // Either end completes this block, so the two odds are added instead of multiplied: 0x1003
        // and 0x1004 wait for 0x1002 or 0x1005. The second call already sees what the first one
        // reserved.
        if (b.type == 2) {
            RemoveOne(h, b.t1);
            RemoveOne(h, b.t2);
            const double lo = SingleTileOdds(h, b.t1 - 1, r);
            const double hi = SingleTileOdds(h, b.t2 + 1, r);
            return lo + hi;
        }
        std::vector<int> list;
        if (b.type == 3) {
            // An edge pair has one completing tile: 0x1007 and 0x1008 need 0x1006, while 0x1000
            // and 0x1001 need 0x1002.
            list = Num(b.t1) != 0 ? std::vector<int>{b.t1 - 1, b.t1, b.t2} : std::vector<int>{b.t1, b.t2, b.t2 + 1};
        } else if (b.type == 4) {
            list = {b.t1, b.t1 + 1, b.t2};
        } else if (b.type == 6) {
            // A single tile is completed by its two neighbours, and at the ends of a suit by the
            // two tiles inwards: 8 gives 6, 7, 8 and 0 gives 0, 1, 2.
            if (Num(b.t1) == 8) list = {b.t1 - 2, b.t1 - 1, b.t1};
            else if (Num(b.t1) == 0) list = {b.t1, b.t1 + 1, b.t1 + 2};
            else list = {b.t1 - 1, b.t1, b.t1 + 1};
        } else {
            list = {b.t1, b.t2, b.t3};
        }
        return ProductOfOdds(h, list, r);
    }

    // Takes the kind most likely to become a pair. A multimap keeps equal keys in insertion order
    // and the last entry is taken, so walking the hand from the highest tile down makes ties go to
    // the lowest tile. Reversing the walk would change the choice whenever two pairs are held.
    double BestPairOdds(MS& h, MS& r) const {
        const int n = Unseen(r);
        if (n < 1) return 0.0;
        const int own = Own(r);
        std::multimap<double, std::pair<int, int>> entries;  // odds -> (tile, held)
        for (auto it = h.rbegin(); it != h.rend(); ++it) {
            const int t = *it, held = static_cast<int>(h.count(t)), c = Copies(t, r);
            if (held >= 2) entries.emplace(1.0, std::make_pair(t, held));
            else if (c >= 1) entries.emplace(DP(n, c, own), std::make_pair(t, held));
        }
        if (entries.empty()) return 0.0;
        const auto best = std::prev(entries.end());
        // Every copy of the chosen kind leaves the hand, a third one included. Just a tile still
        // to be drawn is reserved, not the held ones.
        h.erase(best->second.first);
        if (best->second.second == 1) Add(r, best->second.first, 1);
        return best->first;
    }

    // As in BestPairOdds the last of equal entries wins, but here that means the candidate listed
    // last. A kind with no copy in hand can be chosen too, at the price of two draws. Nothing is
    // moved until the loop has rated all candidates.
    double PickBestCandidate(MS& h, const std::vector<RequiredBlock>& cands, MS& r) const {
        std::multimap<double, std::pair<int, int>> entries;
        for (const RequiredBlock& b : cands) {
            const int t = b.t1, n = Unseen(r), own = Own(r), c = Copies(t, r), held = static_cast<int>(h.count(t));
            double o;
            if (held == 0) o = c >= 2 ? DP(n, c, own) * DP(n - 1, c - 1, own - 1) : 0.0;
            else if (held == 1) o = c >= 1 ? DP(n, c, own) : 0.0;
            else o = 1.0;
            entries.emplace(o, std::make_pair(t, held));
        }
        if (entries.empty()) return 0.0;
        const auto best = std::prev(entries.end());
        const int t = best->second.first, held = best->second.second;
        if (held == 0) Add(r, t, 2);
        else if (held == 1) { h.erase(t); Add(r, t, 1); }
        else h.erase(t);
        return best->first;
    }

    // Finds the one extra tile that pairs with a listed kind; the test calls it after
    // ProductOfOdds has taken one of each. A kind with no copy left makes the result zero at once.
    // The list must not be empty, because the last entry is read without a check.
    double KokushiOdds(MS& h, const std::vector<int>& tiles, MS& r) const {
        const int n = Unseen(r);
        if (n < 1) return 0.0;
        const int own = Own(r);
        std::multimap<double, std::pair<int, bool>> entries;
        for (int t : tiles) {
            const int c = Copies(t, r);
            if (c < 1) return 0.0;
            const bool held = h.count(t) > 0;
            entries.emplace(held ? 1.0 : DP(n, c, own), std::make_pair(t, held));
        }
        const auto best = std::prev(entries.end());
        if (best->second.second) h.erase(best->second.first);
        else Add(r, best->second.first, 1);
        return best->first;
    }

    // --- decomposition ---
    static bool Take(MS& m, std::vector<HandBlock>& l, int kind) {
        // Scans from the lowest tile and takes the first match of the wanted kind. Returning right
        // after the removal is necessary: the loop may stand on a tile that has just been erased.
        for (int t : m) {
            const int x = Num(t);
            bool ok = false;
            HandBlock b{};
            if (kind == 1 && m.count(t + 1) && m.count(t + 2)) ok = true, b = {1, t, t + 1, t + 2};
            // Numbers 0 and 7 are left to kind 3, since a pair starting there (0 and 1, or 7 and
            // 8) can be completed on one side alone.
            if (kind == 2 && x >= 1 && x <= 6 && m.count(t + 1)) ok = true, b = {2, t, t + 1, 0};
            if (kind == 4 && x >= 1 && x <= 6 && m.count(t + 2)) ok = true, b = {4, t, t + 2, 0};
            if (kind == 3 && (x == 0 || x == 7) && m.count(t + 1)) ok = true, b = {3, t, t + 1, 0};
            if (ok) {
                for (int u : {b.t1, b.t2, b.t3}) {
                    if (u != 0) RemoveOne(m, u);
                }
                l.push_back(b);
                return true;
            }
        }
        return false;
    }
    // Splits w completely, best shapes first: runs, two-sided pairs, gaps, edges. score counts the
    // four in that order; the leftover single tiles join the list but are not scored.
    static void Greedy(MS& w, std::vector<HandBlock>& l, int score[4]) {
        while (Take(w, l, 1)) ++score[0];
        while (Take(w, l, 2)) ++score[1];
        while (Take(w, l, 4)) ++score[2];
        while (Take(w, l, 3)) ++score[3];
        for (int t : w) l.push_back({6, t, 0, 0});
        w.clear();
    }
    // Splits once greedily, then once more for each possible run taken first, and keeps the best
    // score. For the numbers 1, 2, 2, 3, 4 the plain pass takes 1-2-3 and leaves the gap 2-4,
    // score {1, 0, 1, 0}; starting with 2-3-4 leaves 1-2, score {1, 1, 0, 0}, which wins.
    static std::vector<HandBlock> Decompose(const MS& m) {
        std::set<int> distinct(m.begin(), m.end());
        std::vector<HandBlock> cands;
        for (int t : distinct) {
            if (distinct.count(t + 1) && distinct.count(t + 2)) cands.push_back({1, t, t + 1, t + 2});
        }
        MS w = m;
        int best[4] = {0, 0, 0, 0};
        std::vector<HandBlock> l;
        Greedy(w, l, best);
        for (const HandBlock& rr : cands) {
            w = m;
            RemoveOne(w, rr.t1);
            RemoveOne(w, rr.t2);
            RemoveOne(w, rr.t3);
            std::vector<HandBlock> list{rr};
            // The forced run is already in the list, so the run count starts at 1.
            int s[4] = {1, 0, 0, 0};
            Greedy(w, list, s);
            bool wins = true;
            for (int i = 0; i < 4; ++i) {
                // The first differing count decides, so one more run outweighs any number of
                // partial shapes. A full tie keeps the earlier split, which the list comparison in
                // the test depends on.
                if (s[i] != best[i]) {
                    wins = s[i] > best[i];
                    break;
                }
            }
            if (wins) {
                std::copy(s, s + 4, best);
                l = list;
            }
        }
        return l;
    }
    static int TakeTriplets(MS& m) {
        // Works on a copy of the kinds, because the hand is changed inside the loop.
        std::set<int> distinct(m.begin(), m.end());
        int c = 0;
        for (int t : distinct) {
            if (m.count(t) >= 3) {
                for (int i = 0; i < 3; ++i) RemoveOne(m, t);
                ++c;
            }
        }
        return c;
    }

    // The order is fixed: triplets leave first, then the best pairs, and what remains is split
    // into blocks. Each step sees a smaller hand, so swapping them gives other odds.
    double StandardHandOdds(MS& h, MS& r, int blocks, int pairs, bool triplets) const {
        const int c = triplets ? TakeTriplets(h) : 0;
        double o = 1.0;
        for (int i = 0; i < pairs; ++i) o *= BestPairOdds(h, r);
        const std::vector<HandBlock> l = Decompose(h);
        // This can be zero or negative when the hand holds more triplets than blocks are asked
        // for; then no block is rated and the pair odds are the result.
        const int need = blocks - c;
        if (static_cast<int>(l.size()) < need) return 0.0;
        // The blocks are taken in list order, which puts finished runs and two-sided pairs ahead
        // of weaker shapes.
        for (int i = 0; i < need; ++i) o *= BlockOdds(h, l[i], r);
        return o;
    }

    double TripletHandOdds(MS& h, MS& r, int triplets, int pairs, bool pon) const {
        std::set<std::pair<int, int>> entries;
        // Sorted by copies held, then by tile, and read from the back: kinds with most copies come
        // first and ties go to the highest tile. It is filled before any tile moves, so later
        // removals do not change the order.
        for (int t : std::set<int>(h.begin(), h.end())) entries.emplace(static_cast<int>(h.count(t)), t);
        // Also keeps the iterator below from running past the last entry.
        if (static_cast<int>(entries.size()) < triplets + pairs) return 0.0;
        double o = 1.0;
        auto it = entries.rbegin();
        for (int i = 0; i < triplets; ++i, ++it) o *= Triplet(h, it->second, r, pon);
        for (int i = 0; i < pairs; ++i, ++it) o *= ReservePair(h, it->second, r);
        return o;
    }

    // The same choice among named kinds. A listed kind that is not held still gets an entry with
    // count 0, whereas TripletHandOdds considers held kinds alone. The last tile of a triplet may
    // always be claimed here.
    double FixedTripletsOdds(MS& h, const std::vector<int>& tiles, MS& r, int triplets, int pairs) const {
        std::set<std::pair<int, int>> entries;
        for (int t : tiles) entries.emplace(static_cast<int>(h.count(t)), t);
        if (static_cast<int>(entries.size()) < triplets + pairs) return 0.0;
        double o = 1.0;
        auto it = entries.rbegin();
        for (int i = 0; i < triplets; ++i, ++it) o *= Triplet(h, it->second, r, true);
        for (int i = 0; i < pairs; ++i, ++it) o *= ReservePair(h, it->second, r);
        return o;
    }

    double RequiredBlocksOdds(MS& h, const std::vector<RequiredBlock>& req, const std::vector<RequiredBlock>& cands,
                              MS& r, int blocks, int pairs) const {
        // Reserved tiles passed in are dropped. The test hands over a filled r, so a lost clear
        // shows up as a difference.
        r.clear();
        // Blocks are rated once against the untouched hand and then tried from the best rating
        // down; equal ratings are tried last listed first.
        std::multimap<double, RequiredBlock> rated;
        for (const RequiredBlock& b : req) {
            double v = 0.0;
            if (b.kind == 0) v = TripletOdds(h, b.t1, false);
            if (b.kind == 1) v = TripletOdds(h, b.t1, true);
            if (b.kind == 2) v = SequenceOdds(h, b.t1, b.t2, b.t3);
            if (b.kind == 3) v = SequenceOddsWithChi(h, b.t1, b.t2, b.t3);
            rated.emplace(v, b);
        }
        double o = 1.0;
        auto it = rated.rbegin();
        int made = 0;
        // A block that yields zero once earlier blocks have used up tiles is skipped and the next
        // one tried. If the list ends before enough blocks are made, the result is zero.
        while (made < blocks) {
            if (it == rated.rend()) return 0.0;
            const RequiredBlock& b = (it++)->second;
            double v = 0.0;
            if (b.kind == 0) v = Triplet(h, b.t1, r, false);
            else if (b.kind == 1) v = Triplet(h, b.t1, r, true);
            else v = NeededTilesOdds(h, b, r);
            if (v > 0.0) {
                o *= v;
                ++made;
            }
        }
        // With candidates given, one pair is chosen among them and the pairs argument is not read.
        if (!cands.empty()) return o * PickBestCandidate(h, cands, r);
        // Without candidates, the pairs come from the blocks not yet tried, by their first tile,
        // continuing with the same iterator so that no block is used twice.
        for (int i = 0; i < pairs; ++i) {
            for (;;) {
                if (it == rated.rend()) return 0.0;
                const double v = ReservePair(h, (it++)->second.t1, r);
                if (v > 0.0) {
                    o *= v;
                    break;
                }
            }
        }
        return o;
    }
};

// A small deterministic generator: the checks must be the same on every run.
struct Lcg {
    uint32_t s;
    uint32_t Next() {
        // Unsigned overflow wraps by definition, so the sequence is the same on each platform.
        s = s * 1103515245u + 12345u;
        // Drops the low eight bits, which repeat after short periods in a generator of this kind.
        return (s >> 8) & 0xFFFFFF;
    }
    // Gives 0..n - 1; n must be positive. One call more or less anywhere in a test shifts all
    // later situations of that test.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// The order is relied on by index: three suits at 0, 9 and 18, the four 0x200 kinds at 27..30 and
// the three 0x100 kinds at 31..33, 34 in all.
const std::vector<int>& AllKinds() {
    static const std::vector<int> kinds = [] {
        std::vector<int> k;
        for (int base : {0x1000, 0x0800, 0x0400}) {
            for (int i = 0; i < 9; ++i) k.push_back(base + i);
        }
        for (int i = 0; i < 4; ++i) k.push_back(0x200 + i);
        for (int i = 0; i < 3; ++i) k.push_back(0x100 + i);
        return k;
    }();
    return kinds;
}

// One generated situation: a table, a hand and some reserved tiles, with every tile at most
// four times overall. Hands lean towards one suit and repeated kinds so that pairs, triplets,
// runs and partials all occur.
struct Situation {
    Model model;
    CompletionEstimator est;
    std::vector<int> hand;
    std::vector<int> reserved;

    explicit Situation(Lcg& g) {
        std::map<int, int> used;
        // Retries until it hits a kind with a copy left. That always ends: at most 14 + 24 + 5 =
        // 43 of 136 tiles are used, and a hand of 14 cannot exhaust even the seven honours with
        // their 28 tiles.
        auto draw = [&](int kindsFrom, int kindsCount) {
            for (;;) {
                const int t = AllKinds()[kindsFrom + g.Below(kindsCount)];
                if (used[t] < 4) {
                    ++used[t];
                    return t;
                }
            }
        };
        const int favourite = g.Below(4) * 9;  // a suit, or the honours at 27
        const int handSize = 13 + g.Below(2);
        while (static_cast<int>(hand.size()) < handSize) {
            // Three rolls in ten repeat a held kind, four take the favourite group, three take any
            // kind. While the hand is still empty, the first three fall through to the favourite
            // group.
            const int roll = g.Below(10);
            int t;
            if (roll < 3 && !hand.empty()) {
                t = hand[g.Below(static_cast<int>(hand.size()))];  // repeat a kind
                if (used[t] >= 4) continue;
                ++used[t];
            } else if (roll < 7) {
                t = draw(favourite, favourite == 27 ? 7 : 9);
            } else {
                t = draw(0, 34);
            }
            hand.push_back(t);
        }
        const int visibleCount = g.Below(25);
        MS visible;
        for (int i = 0; i < visibleCount; ++i) visible.insert(draw(0, 34));
        const int reservedCount = g.Below(6);
        for (int i = 0; i < reservedCount; ++i) reserved.push_back(draw(0, 34));
        // 8 to 70 tiles, so a seat's quarter ranges from 2 to 17 draws.
        const int wall = 8 + g.Below(63);
        model.wall = wall;
        model.handCount = handSize;
        model.visible = visible;
        est.Setup(wall, handSize, TileMultiset(visible.begin(), visible.end()));
    }
    // These four build fresh sets for each call, so an operation can change its hand and reserved
    // tiles without affecting the next one.
    TileMultiset H() const { return TileMultiset(hand.begin(), hand.end()); }
    TileMultiset R() const { return TileMultiset(reserved.begin(), reserved.end()); }
    MS MH() const { return MS(hand.begin(), hand.end()); }
    MS MR() const { return MS(reserved.begin(), reserved.end()); }
    // One time in three any kind at all, so tiles not held are tested too; otherwise a tile of the
    // hand, where kinds held several times come up more often.
    int SomeTile(Lcg& g) const {
        return g.Below(3) == 0 ? AllKinds()[g.Below(34)] : hand[g.Below(static_cast<int>(hand.size()))];
    }
};

bool Same(const TileMultiset& a, const MS& b) { return a == TileMultiset(b.begin(), b.end()); }

std::vector<HandBlock> Blocks(const HandBlockList& l) { return std::vector<HandBlock>(l.begin(), l.end()); }

constexpr int kRounds = 1000;

// Runs nine operations on the same tile of each situation. The rating functions take part in the
// state check as well: for them it shows that hand and reserved tiles were left alone.
TEST(EstimatorCrossCheckTest, BlockOperationsMatchTheModel) {
    Lcg g{12345};
    for (int round = 0; round < kRounds; ++round) {
        Situation s(g);
        const int t = s.SomeTile(g);
        SCOPED_TRACE(testing::Message() << "round " << round << " tile 0x" << std::hex << t);
        for (int op = 0; op < 9; ++op) {
            TileMultiset h = s.H(), r = s.R();
            MS mh = s.MH(), mr = s.MR();
            double got = 0, want = 0;
            switch (op) {
                case 0: got = s.est.ReservePair(h, t, r), want = s.model.ReservePair(mh, t, mr); break;
                case 1: got = s.est.ReserveTriplet(h, t, r), want = s.model.Triplet(mh, t, mr, false); break;
                case 2: got = s.est.ReserveTripletWithPon(h, t, r), want = s.model.Triplet(mh, t, mr, true); break;
                case 3: got = s.est.TripletOddsClosed(h, t), want = s.model.TripletOdds(mh, t, false); break;
                case 4: got = s.est.TripletOddsWithPon(h, t), want = s.model.TripletOdds(mh, t, true); break;
                case 5: got = s.est.SingleTileOdds(h, t, r), want = s.model.SingleTileOdds(mh, t, mr); break;
                case 6: got = s.est.BestPairOdds(h, r), want = s.model.BestPairOdds(mh, mr); break;
                case 7: {
                    // The start is capped at 6 so that a run ends at 8 at most: 0x1008 becomes
                    // 0x1006, 0x1007, 0x1008.
                    const int base = t & 0xFF00, x = std::min(Num(t), 6);
                    got = s.est.SequenceOdds(h, base + x, base + x + 1, base + x + 2);
                    want = s.model.SequenceOdds(mh, base + x, base + x + 1, base + x + 2);
                    break;
                }
                default: {
                    const int base = t & 0xFF00, x = std::min(Num(t), 6);
                    got = s.est.SequenceOddsWithChi(h, base + x, base + x + 1, base + x + 2);
                    want = s.model.SequenceOddsWithChi(mh, base + x, base + x + 1, base + x + 2);
                    break;
                }
            }
            // Compares the doubles exactly. Rounding depends on the order of multiplication, so a
            // change that merely regroups factors on one side can fail here.
            EXPECT_EQ(got, want) << "op " << op;
            EXPECT_TRUE(Same(h, mh)) << "op " << op;
            EXPECT_TRUE(Same(r, mr)) << "op " << op;
        }
    }
}

TEST(EstimatorCrossCheckTest, ListsAndBlocksMatchTheModel) {
    Lcg g{777};
    const std::vector<int> orphans = {0x1000, 0x1008, 0x0800, 0x0808, 0x0400, 0x0408, 0x0200,
                                      0x0201, 0x0202, 0x0203, 0x0100, 0x0101, 0x0102};
    for (int round = 0; round < kRounds; ++round) {
        Situation s(g);
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Decomposition of the whole hand, then the odds of each of its blocks in turn.
        const TileMultiset h0 = s.H();
        DecompositionScore score;
        HandBlockList l;
        CompletionEstimator::Decompose(score, h0, l);
        const std::vector<HandBlock> want = Model::Decompose(s.MH());
        // Stops the test on a difference, because the block checks below feed this one list to
        // both sides.
        ASSERT_EQ(Blocks(l), want);
        {
            TileMultiset h = s.H(), r = s.R();
            MS mh = s.MH(), mr = s.MR();
            // Hand and reserved tiles carry over from block to block, so later blocks are rated in
            // a partly used state, and a wrong move early on shows up again in the following ones.
            for (const HandBlock& b : want) {
                EXPECT_EQ(s.est.BlockOdds(h, b, r), s.model.BlockOdds(mh, b, mr));
                EXPECT_TRUE(Same(h, mh));
                EXPECT_TRUE(Same(r, mr));
            }
        }
        // Tile lists: a random run-like list, the orphans for thirteen orphans.
        {
            TileMultiset h = s.H(), r = s.R();
            MS mh = s.MH(), mr = s.MR();
            std::vector<int> list;
            // Zero to three tiles, so the empty list with its product of 1.0 is covered.
            for (int i = 0, k = g.Below(4); i < k; ++i) list.push_back(s.SomeTile(g));
            EXPECT_EQ(s.est.ProductOfOdds(h, list, r), s.model.ProductOfOdds(mh, list, mr));
            EXPECT_TRUE(Same(h, mh) && Same(r, mr));
            // A braced list evaluates its elements left to right, so the generator is read in a
            // fixed order. As plain function arguments the order would be up to the compiler. The
            // middle tile is 0 half the time to cover an unused place.
            const RequiredBlock b{2, s.SomeTile(g), g.Below(2) ? s.SomeTile(g) : 0, s.SomeTile(g)};
            EXPECT_EQ(s.est.NeededTilesOdds(h, b, r), s.model.NeededTilesOdds(mh, b, mr));
            EXPECT_TRUE(Same(h, mh) && Same(r, mr));
            // One of each orphan, then the extra tile for the pair, on the same sets and in this
            // order, as the complete hand needs.
            EXPECT_EQ(s.est.ProductOfOdds(h, orphans, r), s.model.ProductOfOdds(mh, orphans, mr));
            EXPECT_EQ(s.est.KokushiOdds(h, orphans, r), s.model.KokushiOdds(mh, orphans, mr));
            EXPECT_TRUE(Same(h, mh) && Same(r, mr));
            std::vector<RequiredBlock> cands;
            // Kinds may repeat among the candidates, which produces equal odds and so exercises
            // the tie rule.
            for (int i = 0, k = 1 + g.Below(5); i < k; ++i) cands.push_back({1, s.SomeTile(g), 0, 0});
            EXPECT_EQ(s.est.PickBestCandidate(h, cands, r), s.model.PickBestCandidate(mh, cands, mr));
            EXPECT_TRUE(Same(h, mh) && Same(r, mr));
        }
    }
}

TEST(EstimatorCrossCheckTest, HandOddsMatchTheModel) {
    Lcg g{4242};
    const std::vector<int> dragons = {0x100, 0x101, 0x102};
    for (int round = 0; round < kRounds; ++round) {
        Situation s(g);
        SCOPED_TRACE(testing::Message() << "round " << round);
        // One to four blocks, no pair or one, and zero to four triplets. The six operations of a
        // round share these numbers but start from fresh sets.
        const int blocks = 1 + g.Below(4), pairs = g.Below(2), triplets = g.Below(5);
        for (int op = 0; op < 6; ++op) {
            TileMultiset h = s.H(), r = s.R();
            MS mh = s.MH(), mr = s.MR();
            double got = 0, want = 0;
            switch (op) {
                case 0:
                    got = s.est.StandardHandOdds(h, r, blocks, pairs);
                    want = s.model.StandardHandOdds(mh, mr, blocks, pairs, false);
                    break;
                case 1:
                    got = s.est.HandOddsAfterTriplets(h, r, blocks, pairs);
                    want = s.model.StandardHandOdds(mh, mr, blocks, pairs, true);
                    break;
                case 2:
                    got = s.est.TripletHandOddsClosed(h, r, triplets, pairs);
                    want = s.model.TripletHandOdds(mh, mr, triplets, pairs, false);
                    break;
                case 3:
                    // Asks for one pair or for seven, which with zero triplets is the seven pairs
                    // hand.
                    got = s.est.TripletHandOdds(h, r, triplets, 1 + pairs * 6);
                    want = s.model.TripletHandOdds(mh, mr, triplets, 1 + pairs * 6, true);
                    break;
                case 4:
                    // Three triplets, or two and a pair: in both cases all three listed kinds are
                    // needed.
                    got = s.est.FixedTripletsOdds(h, dragons, r, 3 - pairs, pairs);
                    want = s.model.FixedTripletsOdds(mh, dragons, mr, 3 - pairs, pairs);
                    break;
                default: {
                    // Required blocks: triplets of some tiles, runs of the others, in a shuffled mix.
                    std::vector<RequiredBlock> req;
                    // Two to thirteen blocks. Short lists can run out before the blocks and pairs
                    // asked for are made, which covers the zero results.
                    for (int i = 0, k = 2 + g.Below(12); i < k; ++i) {
                        const int t = s.SomeTile(g), kind = g.Below(4);
                        const int base = t & 0xFF00, x = std::min(Num(t), 6);
                        if (kind < 2) req.push_back({kind, t, 0, 0});
                        else req.push_back({kind, base + x, base + x + 1, base + x + 2});
                    }
                    std::vector<RequiredBlock> cands;
                    // Half the rounds offer the triplet tiles as pair candidates. If the mix has
                    // no triplet, the list stays empty and the pairs come from the remaining
                    // blocks.
                    if (g.Below(2)) {
                        for (const RequiredBlock& b : req) {
                            if (b.kind < 2) cands.push_back(b);
                        }
                    }
                    got = s.est.RequiredBlocksOdds(h, req, cands, r, blocks, pairs);
                    want = s.model.RequiredBlocksOdds(mh, req, cands, mr, blocks, pairs);
                    break;
                }
            }
            EXPECT_EQ(got, want) << "op " << op;
            EXPECT_TRUE(Same(h, mh)) << "op " << op;
            EXPECT_TRUE(Same(r, mr)) << "op " << op;
        }
    }
}

}  // namespace

// --- discard selection ---

namespace {

// The discard model: weights over a working array, each pass as its table line reads.
struct DiscardModel {
    // w is the working copy in which used slots become 0, while tiles keeps the original hand for
    // the safe-tile pass and the final answer. wt holds one weight per slot; the higher it is, the
    // longer the tile is kept.
    int n = 0;
    uint16_t w[14] = {};
    uint16_t tiles[14] = {};
    int wt[14] = {};
    std::set<uint16_t> safe;
    int grade = 0;

    static bool Tile(int t) { return t >= 0x100; }
    // The mask 0x1C00 joins the three suit bits 0x1000, 0x0800 and 0x0400. A cleared slot is 0 and
    // counts as neither numbered nor honour.
    static bool Numbered(int t) { return Tile(t) && (t & 0x1C00) != 0; }
    static bool Honour(int t) { return Tile(t) && !Numbered(t); }
    static int Suit(int t) { return t & 0xFF00; }

    void Start(const uint16_t* work, int count) {
        n = count;
        std::copy(work, work + 14, w);
        std::copy(work, work + 14, tiles);
        std::fill(wt, wt + 14, 0);
    }
    // Runs whose first number lies in [lo, hi].
    void Runs(int a, int lo = 0, int hi = 8) {
        // Looks at each ordered triple of slots, so a doubled tile counts again: numbers 3, 4, 4,
        // 5 with a = 75 give 150, 75, 75, 150. It needs the hand sorted upwards and clears
        // nothing.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                for (int k = j + 1; k < n; ++k) {
                    if (!Numbered(w[i]) || Suit(w[i]) != Suit(w[j]) || Suit(w[j]) != Suit(w[k])) continue;
                    const int x = Num(w[i]);
                    if (x < lo || x > hi) continue;
                    if (Num(w[j]) == x + 1 && Num(w[k]) == x + 2) wt[i] += a, wt[j] += a, wt[k] += a;
                }
    }
    void Triplets(int a) {
        // Needs equal tiles side by side. The three slots are cleared so that later passes skip
        // them; a fourth copy stays and is weighed on its own.
        for (int k = 2; k < n; ++k)
            if (Tile(w[k]) && w[k - 2] == w[k] && w[k - 1] == w[k]) {
                for (int s = k - 2; s <= k; ++s) wt[s] += a, w[s] = 0;
            }
    }
    void Pairs(int a, bool remove) {
        // Without removal, three equal tiles in a row would give the middle one the weight twice.
        // With removal the first two are taken and a third is left over.
        for (int k = 1; k < n; ++k)
            if (Tile(w[k]) && w[k] == w[k - 1]) {
                wt[k] += a, wt[k - 1] += a;
                if (remove) w[k] = w[k - 1] = 0;
            }
    }
    // Later slots of one suit whose number is `gap` higher, the first number in [lo, hi].
    void Later(int a, int gap, int lo = 0, int hi = 8) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (Numbered(w[i]) && Numbered(w[j]) && Suit(w[i]) == Suit(w[j]) && Num(w[j]) == Num(w[i]) + gap &&
                    Num(w[i]) >= lo && Num(w[i]) <= hi)
                    wt[i] += a, wt[j] += a;
    }
    void Edges(int a) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (Numbered(w[i]) && Numbered(w[j]) && Suit(w[i]) == Suit(w[j]) &&
                    ((Num(w[i]) == 0 && Num(w[j]) == 1) || (Num(w[i]) == 7 && Num(w[j]) == 8)))
                    wt[i] += a, wt[j] += a;
    }
    void Standard() {
        // Runs must come before Triplets, which clears slots. Numbers 3, 4, 5, 5, 5 get 225, 225
        // and 75 for each 5 from the runs, then 100 more per 5; the neighbours 3 and 4 add 5 each,
        // for a total of 230, 230, 175, 175, 175.
        Runs(75), Triplets(100), Pairs(8, false), Later(5, 1), Later(4, 2), Edges(4);
    }
    void Wanted(const std::vector<int>& list, int a) {
        // Each list entry rewards the first matching slot alone, so a second copy gains nothing.
        for (int t : list)
            for (int s = 0; s < n; ++s)
                if (w[s] == t) {
                    wt[s] += a;
                    break;
                }
    }
    void WantedSets(const std::vector<int>& list, int a) {
        for (int t : list) {
            for (int k = 0; k + 2 < n; ++k)
                if (w[k] == t && w[k + 1] == t && w[k + 2] == t)
                    for (int s = k; s <= k + 2; ++s) wt[s] += a, w[s] = 0;
            // Runs after the full sets are cleared. Two copies at slots 1 and 2 with a = 200 end
            // with 105 and 100: the first gets 5 as a single, then both get 100 as a pair.
            for (int k = 1; k < n; ++k) {
                if (w[k] != t) continue;
                if (w[k - 1] == t) wt[k] += a / 2, wt[k - 1] += a / 2;
                else wt[k] += 5;
            }
        }
    }
    void Safe() {
        // Grades 0 and 1 ignore the safe tiles.
        if (grade < 2 || safe.empty()) return;
        // Reads tiles and not w, so slots cleared by earlier passes lose their 50 too. The lower
        // weight makes a safe tile more likely to be discarded.
        for (int s = 0; s < n; ++s)
            if (safe.count(tiles[s])) wt[s] -= 50;
    }
    unsigned Choose() const {
        // The lowest weight wins, and the strict comparison from the right end gives ties to the
        // highest slot. The result packs the slot above the tile: tile 0x1005 in slot 3 gives
        // 0x31005. At least one tile is required.
        int slot = n - 1;
        for (int s = n - 1; s >= 0; --s)
            if (wt[s] < wt[slot]) slot = s;
        return tiles[slot] | static_cast<unsigned>(slot) << 16;
    }
    // Per-tile weight by class: honour, terminal (1 or 9), or the number byte otherwise.
    template <class F>
    void EachTile(F&& f) {
        // Cleared slots are skipped, so a call made after a removing pass reaches the remaining
        // tiles alone.
        for (int s = 0; s < n; ++s)
            if (Tile(w[s])) wt[s] += f(static_cast<int>(w[s]));
    }

    // Runs the passes of one target in order and returns the choice. The target numbers match
    // RunSelector; param is a suit base or the first tile of a run, depending on the target.
    unsigned Run(int target, const uint16_t* work, int count, int tendency, int param) {
        Start(work, count);
        const std::vector<int> orphans = {0x1000, 0x1008, 0x0800, 0x0808, 0x0400, 0x0408, 0x0200,
                                          0x0201, 0x0202, 0x0203, 0x0100, 0x0101, 0x0102};
        auto terminal = [](int t) { return Num(t) == 0 || Num(t) == 8; };
        switch (target) {
            case 0: {
                // Tendency 0 favours the numbers 3 to 5 by 10 and lowers the rest by 10; 4 does
                // the opposite; 2 and 5 leave the weights level.
                const int m = tendency == 0 ? 10 : tendency == 1 ? 5 : tendency == 3 ? -5 : tendency == 4 ? -10 : 0;
                EachTile([&](int t) { return Numbered(t) && Num(t) >= 3 && Num(t) <= 5 ? m : -m; });
                Standard(), Safe();
                break;
            }
            case 1:
                EachTile([&](int t) { return Honour(t) || terminal(t) ? -100 : 1; });
                Later(5, 1, 1, 6), Runs(75, 1, 6);
                for (int k = 0; k + 1 < n; ++k)
                    if (w[k] == w[k + 1]) wt[k] += 5, wt[k + 1] += 5;
                Safe();
                break;
            case 2:
                EachTile([&](int t) { return Honour(t) ? -200 : terminal(t) ? -100 : 1; });
                // The run limit 5 keeps 5, 6, 7 as the highest rewarded run, since 6, 7, 8
                // contains a terminal.
                Later(5, 1, 1, 6), Later(4, 2, 1, 6), Runs(75, 1, 5);
                // The windows overlap, so a pair is usually seen twice: at slots 4 and 5 it gains
                // 8 from window 3 and 8 from window 4 if the tile in slot 6 is numbered. At the
                // very end of the hand it is seen once.
                for (int k = 0; k + 2 < n; ++k) {
                    if (!Numbered(w[k + 2])) continue;
                    if (w[k] == w[k + 1] && w[k + 1] == w[k + 2]) {
                        for (int s = k; s <= k + 2; ++s) wt[s] += 100, w[s] = 0;
                        continue;
                    }
                    if (Tile(w[k + 1]) && w[k + 1] == w[k + 2]) wt[k + 1] += 8, wt[k + 2] += 8;
                    if (Tile(w[k]) && w[k] == w[k + 1]) wt[k] += 8, wt[k + 1] += 8;
                }
                Safe();
                break;
            case 3: {
                // Two copies of each tile of the run. A match is struck off the list, so a third
                // copy finds nothing and goes through the standard passes; matched slots are
                // cleared and keep their 256.
                std::vector<int> want = {param, param, param + 1, param + 1, param + 2, param + 2};
                for (int s = 0; s < n; ++s) {
                    auto it = std::find(want.begin(), want.end(), static_cast<int>(w[s]));
                    if (Tile(w[s]) && it != want.end()) want.erase(it), wt[s] += 256, w[s] = 0;
                }
                Standard(), Safe();
                break;
            }
            case 5: Triplets(100), Pairs(8, false), Safe(); break;
            case 6:
                EachTile([&](int t) { return Numbered(t) && Num(t) >= 3 && Num(t) <= 5 ? -50 : 1; });
                Runs(75), Triplets(100), Pairs(8, false), Edges(4), Safe();
                break;
            case 7: {
                std::vector<int> want;
                // The same three numbers in each suit. One slot per tile is rewarded, nine at
                // most.
                for (int suit : {0x1000, 0x0800, 0x0400})
                    for (int i = 0; i < 3; ++i) want.push_back(suit + Num(param) + i);
                Wanted(want, 50), Standard(), Safe();
                break;
            }
            case 8: {
                std::vector<int> want;
                for (int i = 0; i < 9; ++i) want.push_back(param + i);
                Wanted(want, 50), Standard(), Safe();
                break;
            }
            case 14:
                // Pairs go first and are cleared, so the flat 25 reaches unpaired tiles alone:
                // pairs stand at 300, singles at 25 and safe singles at -25. Among equal singles
                // the highest slot is discarded.
                Pairs(300, true);
                EachTile([](int) { return 25; });
                Safe();
                break;
            case 18:
                EachTile([&](int t) { return Honour(t) || Suit(t) == param ? 15 : -25; });
                Standard(), Safe();
                break;
            case 20:
                EachTile([&](int t) { return Numbered(t) && Suit(t) == param ? 15 : -25; });
                Standard(), Safe();
                break;
            case 21:
                // The first copy of an orphan reaches 100 with the Wanted pass, further copies
                // stay at 50 and other tiles at -50, so those go first.
                EachTile([&](int t) { return std::count(orphans.begin(), orphans.end(), t) ? 50 : -50; });
                Wanted(orphans, 50);
                break;
            case 22: Triplets(100), Pairs(8, false); break;
            // Full sets are cleared before the standard passes, which would otherwise add their
            // own triplet weight.
            default: WantedSets({0x100, 0x101, 0x102}, 200), Standard(); break;
        }
        return Choose();
    }
};

unsigned RunSelector(DiscardSelector& d, int target, uint16_t* work, int count, const CharacterParams& p, int param) {
    switch (target) {
        case 0: return d.ChooseDefault(work, count, p);
        case 1: return d.ChooseForPinfu(work, count);
        case 2: return d.ChooseForTanyao(work, count);
        case 3: return d.PickForIipeikou(work, count, param);
        case 5: return d.ChooseForToitoi(work, count);
        case 6: return d.ChooseForChanta(work, count);
        // This chooser is given the bare number, while the model takes the number out of param
        // itself.
        case 7: return d.PickForSanshokuDoujun(work, count, Num(param));
        case 8: return d.PickForIttsu(work, count, param);
        case 14: return d.ChooseForChiitoitsu(work, count);
        case 18: return d.ChooseForHonitsu(work, count, param);
        case 20: return d.ChooseForChinitsu(work, count, param);
        case 21: return d.PickForKokushi(work, count);
        case 22: return d.ChooseForSuuankou(work, count);
        default: return d.PickForDaisangen(work, count);
    }
}

TEST(DiscardCrossCheckTest, EveryChooserMatchesTheModel) {
    Lcg g{99};
    const int targets[] = {0, 1, 2, 3, 5, 6, 7, 8, 14, 18, 20, 21, 22, 23};
    const int suits[] = {0x1000, 0x0800, 0x0400};
    for (int round = 0; round < 1500; ++round) {
        Situation s(g);
        // Zero-filled, because the model copies all 14 slots and the last comparison reads them
        // all, also beyond a short hand.
        uint16_t work[14] = {};
        // 11 to 14 tiles.
        const int count = static_cast<int>(s.hand.size()) - g.Below(3);  // also short hands
        for (int i = 0; i < count; ++i) work[i] = static_cast<uint16_t>(s.hand[i]);
        // The passes compare neighbouring slots and look for higher numbers to the right, so they
        // need sorted input.
        SortTiles(work, count);
        CharacterParams p;
        p[CharacterParams::kGrade] = g.Below(5);
        p[CharacterParams::kTanyaoChanta] = g.Below(6);
        std::set<uint16_t> safe;
        // One round in three has no safe tiles; the others draw up to seven, and repeats merge in
        // the set.
        for (int i = 0, k = g.Below(3) ? g.Below(8) : 0; i < k; ++i) safe.insert(static_cast<uint16_t>(s.SomeTile(g)));
        for (int target : targets) {
            const int suit = suits[g.Below(3)];
            int param = suit;
            // Starts at 0 to 6, so that the run of three stays within the suit.
            if (target == 3) param = suit + g.Below(7);
            if (target == 7) param = 0x1000 + g.Below(7);
            SCOPED_TRACE(testing::Message() << "round " << round << " target " << target);
            // A new selector for each target, so no weights or tiles carry over from the one
            // before.
            DiscardSelector d;
            d.SetSettings(p);
            d.SetSafeTiles(safe);
            // The selector gets an array of its own, so work stays as it was for the remaining
            // targets and for the last check.
            uint16_t a[14], b[14];
            std::copy(work, work + 14, a);
            std::copy(work, work + 14, b);
            DiscardModel m;
            m.safe = safe;
            m.grade = p[CharacterParams::kGrade];
            const unsigned want = m.Run(target, b, count, p[CharacterParams::kTanyaoChanta], param);
            const unsigned got = RunSelector(d, target, a, count, p, param);
            ASSERT_EQ(got, want);
            // Compares the weight of each slot as well, so a wrong pass is caught even when the
            // chosen tile happens to be the same.
            ASSERT_EQ(std::vector<int>(d.weights, d.weights + count), std::vector<int>(m.wt, m.wt + count));
            ASSERT_TRUE(std::equal(d.tiles, d.tiles + 14, work));
        }
    }
}

}  // namespace
