#!/usr/bin/env python3
# Prints the lowercase runs of platform/src/CaseMapping.cpp from the Unicode
# Character Database (Debian's unicode-data package). A letter maps only when
# its simple lowercase and that letter's simple uppercase lead back to it, so
# the two directions are each other's inverse: MICRO SIGN, LONG S, KELVIN SIGN,
# the titlecase digraphs and the like keep their case, as Windows does.
import sys

path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/UnicodeData.txt"
lower = list(range(0x10000))
upper = list(range(0x10000))
for line in open(path, encoding="ascii"):
    f = line.split(";")
    cp = int(f[0], 16)
    if cp > 0xFFFF:
        continue
    if f[12] and int(f[12], 16) <= 0xFFFF:
        upper[cp] = int(f[12], 16)
    if f[13] and int(f[13], 16) <= 0xFFFF:
        lower[cp] = int(f[13], 16)
pairs = [(c, lower[c] - c) for c in range(0x10000) if lower[c] != c and upper[lower[c]] == c]

runs = []
i = 0
while i < len(pairs):
    first, delta = pairs[i]
    best_last, best_end, best_step = first, i, 1
    for step in (1, 2):
        k, last = i, first
        while k + 1 < len(pairs) and pairs[k + 1] == (last + step, delta):
            k, last = k + 1, last + step
        if last > best_last:
            best_last, best_end, best_step = last, k, step
    runs.append((first, best_last, delta, best_step))
    i = best_end + 1

for first, last, delta, step in runs:
    print("    {0x%04X, 0x%04X, %d, %d}," % (first, last, delta, step))
