// Payments after a hand, the dealer rotation and the end of the match.

#include <algorithm>
#include <cstdlib>

#include "options/config.h"
#include "rules/payments.h"
#include "rules/player.h"
#include "rules/table_state.h"

namespace {

// Turns the result of a hand into point changes for the four seats, moves the deal on and ends the
// match. The settlements work out an amount per seat and book it: Book leaves it for the score
// count, while BookAtOnce changes points directly. CheckMatchEnd comes after a hand's settlement,
// because AdvanceDealer decides from lastChange and tenpaiAtDraw whether the dealer stays. When
// the match is over, RankFinalStandings applies the last settlement, the placings and the bonus.
// Nearly all the table-wide steps do nothing unless all four seats are linked.
constexpr int kSeats = 4;
constexpr int kRiichiStick = 1000;
constexpr int kTargetPoints = 30000;

// Self-drawn win shares: the win's points and what one payer gives.
struct Share {
    int points;
    int pays;
};

// Shares are rounded for each payer, so three of them can add up to more than the points: 2000
// takes 700 from each, 2100 in all. SettleWin therefore credits the sum of the shares and not the
// points.
constexpr Share kDealerWinShares[] = {
    {1500, 500},    {2000, 700},    {2400, 800},    {2900, 1000},   {3400, 1200},  {3900, 1300},
    {4400, 1500},   {4800, 1600},   {5300, 1800},   {5800, 2000},   {6800, 2300},  {7700, 2600},
    {8700, 2900},   {9600, 3200},   {10600, 3600},  {11600, 3900},  {12000, 4000}, {18000, 6000},
    {24000, 8000},  {36000, 12000}, {48000, 16000},
};
constexpr Share kNonDealerWinShares[] = {
    {1000, 300},   {1300, 400},   {1600, 400},   {2000, 500},    {2300, 600},   {2600, 700},
    {2900, 800},   {3200, 800},   {3600, 900},   {3900, 1000},   {4500, 1200},  {5200, 1300},
    {5800, 1500},  {6400, 1600},  {7100, 1800},  {7700, 2000},   {8000, 2000},  {12000, 3000},
    {16000, 4000}, {24000, 6000}, {32000, 8000},
};
// What the dealer gives when another seat wins. With 1000 points the dealer pays 500 and the other
// two 300 each, 1100 together.
constexpr Share kNonDealerWinDealerShares[] = {
    {1000, 500},    {1300, 700},    {1600, 800},    {2000, 1000},   {2300, 1200},  {2600, 1300},
    {2900, 1500},   {3200, 1600},   {3600, 1800},   {3900, 2000},   {4500, 2300},  {5200, 2600},
    {5800, 2900},   {6400, 3200},   {7100, 3600},   {7700, 3900},   {8000, 4000},  {12000, 6000},
    {16000, 8000},  {24000, 12000}, {32000, 16000},
};

template <size_t N>
int LookUpShare(const Share (&table)[N], int p) {
    for (const Share& s : table) {
        // Only exact points match. The -1 lets the caller go on to the multiple yakuman rule,
        // which takes over above the last row.
        if (s.points == p) return s.pays;
    }
    return -1;
}

// Multiple yakuman: p = unit x m for m = 2..10 pays p / divisor.
int MultipleYakumanShare(int p, int unit, int divisor) {
    // For a dealer win of 96000 with unit 48000 and divisor 3, each payer gives 32000. Points that
    // are not a whole multiple from 2 to 10 give -1.
    if (p < 2 * unit || p > 10 * unit || p % unit != 0) return -1;
    return p / divisor;
}

TableState* Table() { return TableState::GetInstance(); }
uint32_t Option(OptionId id) { return Config::GetInstance()->GetOption(id); }

// Books a settlement amount for the score count.
void Book(Player& p, int amount) {
    // pendingChange adds up over several bookings, while lastChange keeps only the latest one,
    // which AdvanceDealer reads.
    p.pendingChange += amount;
    p.lastChange = amount;
}

// Books an amount that changes the points at once.
void BookAtOnce(Player& p, int amount) {
    p.lastChange = amount;
    // Needed where points are read right afterwards, as in the final ranking, with no score count
    // in between.
    p.points += amount;
}

bool AllSeatsLinked() {
    for (Player* p : Table()->Seats) {
        if (!p) return false;
    }
    return true;
}

// The shared rule of the settlements of hands won: one, two or three seats with a non-zero
// counter are paid by the others; none or all four, nothing. Amounts per seat in object order.
void HandsWonAmounts(const int counters[kSeats], int amounts[kSeats]) {
    int n = 0;
    for (int i = 0; i < kSeats; ++i) n += counters[i] != 0 ? 1 : 0;
    int gain = 0, loss = 0;
    // Every case sums to zero over the four seats, for example 3000 against three times 1000.
    switch (n) {
        case 1: gain = 3000; loss = -1000; break;
        case 2: gain = 1500; loss = -1500; break;
        case 3: gain = 1000; loss = -3000; break;
        default: break;
    }
    for (int i = 0; i < kSeats; ++i) amounts[i] = counters[i] != 0 ? gain : loss;
}

// Wind rounds the match may last, counted on WindRoundCounter.
int WindRoundLimit() {
    // Extension rounds while nobody has 30000; "unlimited" counts as 10000 rounds.
    int extension = 1;
    switch (Option(kOptionExtension)) {
        case 0x000000: extension = 10000; break;
        case 0x100000: extension = 4; break;
        case 0x200000: extension = 3; break;
        case 0x400000: extension = 2; break;
        case 0x800000: extension = 0; break;
        default: extension = 1; break;
    }
    int limit = 0;
    switch (Option(kOptionMatchLength)) {
        case 1: limit = 1; break;
        case 2:
        case 4: limit = 2; break;
        case 8: limit = 4; break;
        // With a match length not listed above, the extension value alone is the limit and points
        // are not looked at.
        default: return extension;
    }
    bool nobodyAtTarget = true;
    for (Player* p : Table()->Seats) {
        if (p && p->points >= kTargetPoints) nobodyAtTarget = false;
    }
    // The extension counts only while nobody has reached 30000: a limit of 2 with an extension of
    // 1 allows 3 wind rounds, but falls back to 2 once a seat has 30000.
    return nobodyAtTarget ? limit + extension : limit;
}

}  // namespace

// Called on the paying seat and returns its change, so a normal share is negative. For 8000 won by
// a non-dealer the dealer gets -4000 and the others -2000. The negative p values are penalties,
// where this seat receives points instead. Points that match no rule give 0.
int Player::GetTsumoPayment(int winnerWind, int p) const {
    if (winnerWind == 1) {
        if (p == -12000) return 4000;
        int share = LookUpShare(kDealerWinShares, p);
        if (share < 0) share = MultipleYakumanShare(p, 48000, 3);
        return share < 0 ? 0 : -share;
    }
    if (seatWind == 1) {
        if (p == -8000) return 4000;
        int share = LookUpShare(kNonDealerWinDealerShares, p);
        if (share < 0) share = MultipleYakumanShare(p, 32000, 2);
        return share < 0 ? 0 : -share;
    }
    if (p == -8000) return 2000;
    int share = LookUpShare(kNonDealerWinShares, p);
    if (share < 0) share = MultipleYakumanShare(p, 32000, 4);
    return share < 0 ? 0 : -share;
}

void Player::SettleWin() {
    TableState* table = Table();
    if (!AllSeatsLinked()) return;
    const int repeats = table->DealerRepeats;
    const int sticks = table->RiichiSticks;
    const int p = bestResult[kWordPoints];
    // A ron while furiten is a penalty whatever its points (it may be worth 0 by option).
    const bool penalty = p < 0 || bestResult[kWordHan] == -1 || bestResult[kWordFuritenMark] != 0;
    const bool diceRule = Option(kOptionDiceSeatDouble) != 0;

    // Amounts are collected first and booked only at the end, so an early return leaves every seat
    // unchanged.
    int amounts[kSeats] = {};
    int self = -1;
    for (int i = 0; i < kSeats; ++i) {
        if (table->Seats[i] == this) self = i;
    }
    if (self < 0) return;

    if (ronFlag && !penalty && p > 0) {
        Player* discarder = table->LastDiscarder;
        int d = -1;
        for (int i = 0; i < kSeats; ++i) {
            if (table->Seats[i] == discarder && discarder != this) d = i;
        }
        // A ron needs a discarder who sits at the table and is not the winner; otherwise nothing
        // is booked.
        if (d < 0) return;
        if (diceRule && (diceSeat || discarder->diceSeat)) {
            // The halved 500 and 150 cancel the doubling, so only the hand's points are doubled.
            // With 3900 points, one stick and one repeat the winner gets 2 * 4550 = 9100, which is
            // 7800 + 1000 + 300.
            amounts[self] = 2 * (p + 500 * sticks + 150 * repeats);
            amounts[d] = -2 * (p + 150 * repeats);
        } else {
            amounts[self] = p + kRiichiStick * sticks + 300 * repeats;
            amounts[d] = -(p + 300 * repeats);
        }
        table->RiichiSticks = 0;
    } else {
        int sum = 0;
        for (int i = 0; i < kSeats; ++i) {
            if (i == self) continue;
            Player* x = table->Seats[i];
            const bool doubled = diceRule && (diceSeat || x->diceSeat);
            int amount;
            if (!penalty) {
                const int share = x->GetTsumoPayment(seatWind, p);
                // The share is already negative, so each repeat takes another 100 from the payer.
                // The repeats stay outside the doubling.
                amount = (doubled ? 2 * share : share) - 100 * repeats;
            } else {
                const int share =
                    Option(kOptionFuritenRonPenalty) == 0x2000000 ? 4000 : x->GetTsumoPayment(seatWind, p);
                amount = doubled ? 2 * share : share;
            }
            amounts[i] = amount;
            sum += amount;
        }
        // A penalty goes the other way: the other seats gain and this seat pays the sum. Returning
        // here keeps the riichi sticks on the table and counts no win.
        if (penalty) {
            amounts[self] = -sum;
            for (int i = 0; i < kSeats; ++i) Book(*table->Seats[i], amounts[i]);
            return;
        }
        // The sum is negative, hence the absolute value. A dealer win of 2000 with one repeat and
        // one stick takes 800 from each seat and gives 2400 + 1000 = 3400.
        amounts[self] = std::abs(sum) + kRiichiStick * sticks;
        table->RiichiSticks = 0;
    }
    for (int i = 0; i < kSeats; ++i) Book(*table->Seats[i], amounts[i]);
    ++wins;
    if (table->RoundWind == 1) ++eastRoundWins;
}

// Acts only on the seat with wind 1 and returns 1 when the deal passes. A dealer who was tenpai at
// the draw or gained points stays and adds a repeat.
int Player::AdvanceDealer() {
    if (seatWind != 1) return 0;
    TableState* table = Table();
    if (tenpaiAtDraw || lastChange > 0) {
        ++table->DealerRepeats;
        return 0;
    }
    if (table->RoundWind == 1) {
        table->DealerRepeats = 0;
        if (++table->HandNumber > 3) {
            table->HandNumber = 0;
            table->RoundWind = 2;
            ++table->WindRoundCounter;
            // The East round ends after its fourth hand, so its settlement is made here, before
            // the match limit is checked against points.
            SettleFlaggedSeats();
        }
        return 1;
    }
    // After the East round a hand that changed nobody's points is also repeated; in the East round
    // the deal would pass.
    bool anyChange = false;
    for (Player* p : table->Seats) {
        if (p && p->lastChange != 0) anyChange = true;
    }
    if (!anyChange) {
        ++table->DealerRepeats;
        return 0;
    }
    table->DealerRepeats = 0;
    if (++table->HandNumber > 3) {
        table->HandNumber = 0;
        ++table->RoundWind;
        ++table->WindRoundCounter;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Table-wide settlements

int SettleNagashiMangan() {
    TableState* table = Table();
    if (!AllSeatsLinked()) return 0;
    Player* paid = nullptr;
    // This option bit switches the rule off. Seats are tried in wind order from East, and only the
    // first one that qualifies is paid.
    if ((Option(kOptionNagashiMangan) & 0x40000) == 0) {
        for (int wind = 1; wind <= kSeats && !paid; ++wind) {
            for (Player* p : table->Seats) {
                if (p->seatWind == wind && p->CheckNagashiDiscards()) {
                    paid = p;
                    break;
                }
            }
        }
    }
    if (paid) {
        const bool dealer = paid->seatWind == 1;
        for (Player* p : table->Seats) {
            int amount;
            // The amounts balance: a dealer gets 3 * 4000 = 12000, another seat 4000 from the
            // dealer and 2000 from each of the other two.
            if (p == paid) amount = dealer ? 12000 : 8000;
            else if (dealer || p->seatWind == 1) amount = -4000;
            else amount = -2000;
            Book(*p, amount);
        }
        paid->Say(kSpeechNagashi);
    }
    // Runs for every seat whether or not someone was paid, since AdvanceDealer looks at the
    // dealer's tenpaiAtDraw.
    for (Player* p : table->Seats) p->CheckTenpaiAtDraw();
    return paid ? 1 : 0;
}

void SettleTenpaiPayments() {
    TableState* table = Table();
    if (!AllSeatsLinked()) return;
    int tenpai = 0;
    for (Player* p : table->Seats) {
        const int t = p->CheckTenpaiAtDraw();
        tenpai += t;
        p->Say(t ? kSpeechTenpai : kSpeechNoten);
    }
    // Tested only after the loop, so the seats are checked and speak even when no payment is made.
    if (Option(kOptionNotenPenalty) == 0) return;
    int gain = 0, loss = 0;
    switch (tenpai) {
        case 1: gain = 3000; loss = -1000; break;
        case 2: gain = 1500; loss = -1500; break;
        case 3: gain = 1000; loss = -3000; break;
        default: return;
    }
    for (Player* p : table->Seats) Book(*p, p->tenpaiAtDraw ? gain : loss);
}

// Reads points for the match limit and for bust, so the score count of the last hand has to be
// finished first. Returns 1 once the match is over and ranked.
int CheckMatchEnd() {
    TableState* table = Table();
    if (!AllSeatsLinked()) return 0;
    bool passed = false;
    for (Player* p : table->Seats) {
        if (p->AdvanceDealer()) {
            passed = true;
            // One seat can pass the deal per hand. The winds rotate only after this loop, so no
            // seat becomes dealer while it runs.
            break;
        }
    }
    bool over = false;
    if (passed) {
        // The round wind wraps from 5 back to 1, while WindRoundCounter goes on counting and so
        // still measures the match length.
        if (table->RoundWind > 4) table->RoundWind -= 4;
        for (Player* p : table->Seats) p->RotateSeatBack();
        if (table->WindRoundCounter > WindRoundLimit()) over = true;
    }
    if (!over && Option(kOptionBust) != 0) {
        for (Player* p : table->Seats) {
            if (p->points < 0) over = true;
        }
    }
    if (!over) return 0;
    RankFinalStandings();
    return 1;
}

void RankFinalStandings() {
    TableState* table = Table();
    if (!AllSeatsLinked()) return;
    // Comes first because it changes the points that are ranked below.
    SettleRoundOption();

    int sorted[kSeats];
    for (int i = 0; i < kSeats; ++i) sorted[i] = table->Seats[i]->points;
    std::sort(sorted, sorted + kSeats, [](int a, int b) { return a > b; });
    // Each place is given out once, so equal points are split by seat order: with two seats at
    // 30000, the earlier one in Seats is first and the other second.
    bool taken[kSeats] = {};
    for (Player* p : table->Seats) {
        for (int place = 0; place < kSeats; ++place) {
            if (!taken[place] && sorted[place] == p->points) {
                taken[place] = true;
                p->placing = place + 1;
                break;
            }
        }
    }

    int bonus[kSeats + 1] = {};  // by placing 1-4
    switch (Option(kOptionPlacementBonus)) {
        case 0x10:
            bonus[1] = 30000;
            bonus[2] = bonus[3] = bonus[4] = -10000;
            break;
        case 0x20: {
            int below = 0;
            // The bonus depends on how many seats ended below 30000. With none or all four below,
            // nobody gets one.
            for (Player* p : table->Seats) below += p->points < kTargetPoints ? 1 : 0;
            if (below == 1) {
                bonus[1] = 10000;
                bonus[4] = -10000;
            } else if (below == 2) {
                bonus[1] = 20000;
                bonus[3] = bonus[4] = -10000;
            } else if (below == 3) {
                bonus[1] = 30000;
                bonus[2] = bonus[3] = bonus[4] = -10000;
            }
            break;
        }
        default: break;
    }
    // Applied after the placings are fixed, so the bonus cannot change the ranking.
    for (Player* p : table->Seats) {
        if (p->placing >= 1 && p->placing <= kSeats) p->points += bonus[p->placing];
    }

    for (Player* p : table->Seats) {
        if (p->placing == 1) p->Say(kSpeechMatchFirst);
    }
    for (Player* p : table->Seats) {
        if (p->placing == 4) p->Say(kSpeechMatchFourth);
    }
    if (Player::Hooks().recordMatchEnd) {
        for (Player* p : table->Seats) {
            if (!p->isCpu) {
                Player::Hooks().recordMatchEnd(*p);
                break;
            }
        }
    }
}

void SettleFlaggedSeats() {
    TableState* table = Table();
    if (!AllSeatsLinked()) return;
    if (Option(kOptionEastRoundNoWinPayment) == 0) {
        // Without the option nothing is paid, but the counters still start again from 0.
        for (Player* p : table->Seats) p->eastRoundWins = 0;
        return;
    }
    int counters[kSeats], amounts[kSeats];
    for (int i = 0; i < kSeats; ++i) counters[i] = table->Seats[i]->eastRoundWins;
    HandsWonAmounts(counters, amounts);
    for (int i = 0; i < kSeats; ++i) {
        BookAtOnce(*table->Seats[i], amounts[i]);
        table->Seats[i]->eastRoundWins = amounts[i];
    }
}

void SettleRoundOption() {
    TableState* table = Table();
    if (!AllSeatsLinked()) return;
    if (Option(kOptionNoWinSettlement) == 0x4000000) return;
    int counters[kSeats], amounts[kSeats];
    // Uses the wins of the whole match, unlike SettleFlaggedSeats, which looks at eastRoundWins.
    for (int i = 0; i < kSeats; ++i) counters[i] = table->Seats[i]->wins;
    HandsWonAmounts(counters, amounts);
    for (int i = 0; i < kSeats; ++i) BookAtOnce(*table->Seats[i], amounts[i]);
}
