#!/usr/bin/env python3
"""Word list for measuring the morphology before the dictionary set is wired
to it: EDICT entries (EUC-JP) as "head<TAB>class<TAB>InfType" lines in
Shift-JIS. Verbs and adjectives are keyed by their stems, as the lattice
inflects them. Usage: morph_lexicon.py [EDICT] > words.txt"""
import re
import sys

# EDICT tag -> (lattice class, InfType, characters cut from the dictionary form)
VERBS = {
    'v1': (33, 1, 1), 'v1-s': (33, 1, 1), 'v5k': (33, 2, 1), 'v5g': (33, 3, 1), 'v5s': (33, 4, 1),
    'v5t': (33, 5, 1), 'v5n': (33, 6, 1), 'v5b': (33, 7, 1), 'v5m': (33, 8, 1), 'v5r': (33, 9, 1),
    'v5u': (33, 10, 1), 'v5k-s': (33, 11, 1), 'v5r-i': (33, 21, 1), 'v5aru': (33, 29, 1),
    'adj-i': (34, 18, 1), 'adj-ix': (34, 18, 1),
}
PLAIN = {'n': (16, 0), 'n-adv': (16, 0), 'n-t': (16, 0), 'n-pr': (16, 0), 'pn': (16, 0), 'num': (16, 0),
         'adv': (48, 0), 'adv-to': (48, 0), 'conj': (48, 0), 'int': (48, 0), 'adj-pn': (34, 0),
         'adj-no': (16, 0), 'adj-f': (16, 0), 'ctr': (16, 0)}

def sjis(s):
    try:
        return s.encode('cp932')
    except UnicodeEncodeError:
        return None

def main():
    path = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/edict/edict'
    out = sys.stdout.buffer
    seen = set()
    def emit(head, cls, inf):
        b = sjis(head)
        if not b or (head, cls, inf) in seen:
            return
        seen.add((head, cls, inf))
        out.write(b + b'\t' + str(cls).encode() + b'\t' + str(inf).encode() + b'\n')
    # する and 来る in all their one-character stems.
    for k in 'さしすせ':
        emit(k, 33, 16)
    emit('来', 33, 1)
    for k, t in (('き', 12), ('く', 12), ('こ', 12)):
        emit(k, 33, t)
    with open(path, encoding='euc-jp', errors='replace') as f:
        for line in f:
            m = re.match(r'^(\S+)(?: \[(\S+)\])? /(.*)/\s*$', line)
            if not m:
                continue
            heads = m.group(1).split(';')
            readings = (m.group(2) or '').split(';') if m.group(2) else []
            tags = set()
            for t in re.findall(r'\(([^)]*)\)', m.group(3)):
                tags.update(x.strip() for x in t.split(','))
            if 'exp' in tags:
                continue  # multi-word expressions: the lattice builds them from their words
            keys = [re.sub(r'\(.*?\)', '', h) for h in heads]
            if 'uk' in tags or not readings:
                keys += [re.sub(r'\(.*?\)', '', r) for r in readings]
            keys = [k for k in keys if k and not k.startswith('\u3000')]
            for tag in tags:
                if tag in VERBS:
                    cls, inf, cut = VERBS[tag]
                    for k in keys:
                        if len(k) > cut:
                            emit(k[:-cut], cls, inf)
                elif tag in ('vs', 'vs-s'):
                    for k in keys:
                        emit(k, 33, 14)
                elif tag == 'adj-na':
                    for k in keys:
                        emit(k, 35, 19)
                elif tag in PLAIN:
                    cls, inf = PLAIN[tag]
                    for k in keys:
                        if len(k) > 1 or cls != 16 or 'uk' not in tags:
                            emit(k, cls, inf)

main()
