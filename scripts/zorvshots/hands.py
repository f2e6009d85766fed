"""How many tiles a hand is from ready, the draws that bring it nearer, its waits, and the tile
to give away, in play or while folding."""


def shanten(counts):
    """How many tiles from ready the hand is (-1 complete): four sets and a pair, or seven pairs."""
    c = list(counts)
    best = 8

    def rec(i, sets, parts, pair):
        nonlocal best
        while i < 34 and c[i] == 0:
            i += 1
        if i >= 34:
            best = min(best, 8 - 2 * sets - min(parts, 4 - sets) - pair)
            return
        if c[i] >= 3:
            c[i] -= 3
            rec(i, sets + 1, parts, pair)
            c[i] += 3
        run = i < 27 and i % 9 <= 6
        if run and c[i + 1] and c[i + 2]:
            c[i] -= 1; c[i + 1] -= 1; c[i + 2] -= 1
            rec(i, sets + 1, parts, pair)
            c[i] += 1; c[i + 1] += 1; c[i + 2] += 1
        if c[i] >= 2:
            c[i] -= 2
            if not pair:
                rec(i, sets, parts, 1)
            if sets + parts < 4:
                rec(i, sets, parts + 1, pair)
            c[i] += 2
        if sets + parts < 4 and i < 27:
            for gap in (1, 2):
                if i % 9 + gap <= 8 and c[i + gap]:
                    c[i] -= 1; c[i + gap] -= 1
                    rec(i, sets, parts + 1, pair)
                    c[i] += 1; c[i + gap] += 1
        c[i] -= 1
        rec(i + 1, sets, parts, pair)
        c[i] += 1

    rec(0, 0, 0, 0)
    pairs = sum(1 for n in counts if n >= 2)
    kinds = sum(1 for n in counts if n)
    return min(best, 6 - pairs + max(0, 7 - kinds))


def counts_of(kinds):
    counts = [0] * 34
    for k in kinds:
        counts[k] += 1
    return counts


def without(kinds, i):
    """The hand left once its tile at index i is given away."""
    return kinds[:i] + kinds[i + 1:]


def draws_below(counts, below):
    """The kinds whose draw takes the hand of these counts below that many tiles from ready."""
    out = []
    for d in range(34):
        if counts[d] < 4:
            counts[d] += 1
            if shanten(counts) < below:
                out.append(d)
            counts[d] -= 1
    return out


def waits(kinds):
    """The kinds that complete a hand of 13."""
    return draws_below(counts_of(kinds), 0)


def discard_choice(kinds):
    """The index in kinds (a hand of 14) of the tile to give away: the one whose loss leaves the
    hand nearest ready, then with the most draws that bring it nearer, honours and ends first."""
    counts = counts_of(kinds)
    best, pick = None, len(kinds) - 1
    for i, k in enumerate(kinds):
        if i and kinds.index(k) != i:
            continue
        counts[k] -= 1
        left = shanten(counts)
        wider = sum(4 - counts[d] for d in draws_below(counts, left))
        counts[k] += 1
        edge = k >= 27 or k % 9 in (0, 8)
        key = (left, -wider, not edge)
        if best is None or key < best:
            best, pick = key, i
    return pick


def fold_choice(kinds, safe):
    """The index in kinds (a hand of 14) of the tile to give away while folding: a safe kind first,
    then an honour, an end, a 2 or 8, the middle last; among equals the one whose loss keeps the
    hand nearest ready."""
    counts = counts_of(kinds)

    def danger(k):
        if k in safe:
            return 0
        if k >= 27:
            return 1
        return {0: 2, 8: 2, 1: 3, 7: 3}.get(k % 9, 4)

    best, pick = None, len(kinds) - 1
    for i, k in enumerate(kinds):
        counts[k] -= 1
        key = (danger(k), shanten(counts))
        counts[k] += 1
        if best is None or key < best:
            best, pick = key, i
    return pick
