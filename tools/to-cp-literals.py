#!/usr/bin/env python3
r"""Rewrites string literals that spell Windows-1250 bytes with escapes ("Usu\xF1") as UTF-8
literals with the _cp suffix ("Usuń"_cp). Prints a listing; --write changes the files.
Literals whose bytes are not Polish text (signatures, font codes, bytes under test) are left
as they are, and so is every piece of a literal joined across lines with such bytes.
Usage (from the source root): tools/to-cp-literals.py [--write] [--skip FILE ...] FILES..."""
import re, sys

CP1250 = [bytes([b]).decode('cp1250', errors='replace') for b in range(256)]
SIMPLE = {'n': 10, 't': 9, 'r': 13, '\\': 92, '"': 34, "'": 39, '?': 63, 'a': 7, 'b': 8, 'f': 12, 'v': 11}
INVISIBLE = {0xA0: '\\u00A0', 0xAD: '\\u00AD'}


def parse_literal(src, i):
    """src[i] == '"'. Returns (end index after closing quote, pieces) where pieces are
    (byte value, original text) for each byte of the literal."""
    pieces = []
    j = i + 1
    while True:
        c = src[j]
        if c == '"':
            return j + 1, pieces
        if c == '\n':
            raise ValueError('newline in literal')
        if c == '\\':
            n = src[j + 1]
            if n == 'x':
                k = j + 2
                while k < len(src) and src[k] in '0123456789abcdefABCDEF':
                    k += 1
                pieces.append((int(src[j + 2:k], 16), src[j:k], True))
                j = k
            elif n in '01234567':
                k = j + 1
                while k < len(src) and k < j + 4 and src[k] in '01234567':
                    k += 1
                pieces.append((int(src[j + 1:k], 8), src[j:k], True))
                j = k
            elif n in SIMPLE:
                pieces.append((SIMPLE[n], src[j:j + 2], True))
                j += 2
            elif n in 'uU':
                return None  # already Unicode escapes: leave it
            else:
                raise ValueError('escape ' + n)
        else:
            b = c.encode('utf-8')
            if len(b) > 1:
                return None  # already holds UTF-8 text
            pieces.append((b[0], c, False))
            j += 1


def scan(src):
    """Yields (start, end, pieces) of plain string literals."""
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith('//', i):
            i = src.find('\n', i)
            if i < 0:
                return
            continue
        if src.startswith('/*', i):
            i = src.find('*/', i) + 2
            continue
        if c == "'":
            if i > 0 and (src[i - 1].isalnum()) and i + 1 < n and src[i + 1].isalnum() and not (src[i-1] in 'uUL8'):
                i += 1  # digit separator
                continue
            j = i + 1
            while src[j] != "'":
                j += 2 if src[j] == '\\' else 1
            i = j + 1
            continue
        if c == '"':
            prefix = re.search(r'([A-Za-z0-9_]*)$', src[max(0, i - 3):i]).group(1)
            if prefix.endswith('R'):
                m = re.match(r'"([^(]*)\(', src[i:])
                end = src.find(')' + m.group(1) + '"', i) + len(m.group(1)) + 2
                i = end
                continue
            res = parse_literal(src, i)
            if res is None:
                # skip to the end of the literal
                j = i + 1
                while src[j] != '"':
                    j += 2 if src[j] == '\\' else 1
                i = j + 1
                continue
            end, pieces = res
            suffix = re.match(r'[A-Za-z_][A-Za-z0-9_]*', src[end:])
            if not prefix and not suffix:
                yield i, end, pieces
            i = end
            continue
        i += 1


TEXT_CHARS = set('ąćęłńóśźżĄĆĘŁŃÓŚŹŻ–—„”“‘’…•±·°×²³§\u00a0')


def convert(pieces):
    """(inner text, has high bytes) or None when the literal's bytes are data."""
    out = []
    high = False
    for value, text, escaped in pieces:
        if value >= 0x80 and escaped:
            ch = CP1250[value]
            if ch not in TEXT_CHARS:
                return None  # not Polish text: bytes under test, signatures, font codes
            high = True
            out.append(INVISIBLE.get(value, ch))
        elif value == 0:
            return None
        else:
            out.append(text)
    return ''.join(out), high


def groups(src, literals):
    """Runs of literals on one line with only blanks between them."""
    run = []
    for lit in literals:
        if run and src[run[-1][1]:lit[0]].strip(' \t') == '':
            run.append(lit)
        else:
            if run:
                yield run
            run = [lit]
    if run:
        yield run


def join(parts):
    out = ''
    for p in parts:
        if out and re.search(r'\\(x[0-9a-fA-F]+|[0-7]{1,3})$', out) and p[:1] and p[0] in '0123456789abcdefABCDEF':
            return None
        out += p
    return out


def fixups(src):
    # A named array of a literal becomes a reference to the converted array.
    src = re.sub(r'(static )?const char (\w+)\[\] = ("[^\n]*"_cp);', r'\1constexpr auto& \2 = \3;', src)
    return src


def main(argv):
    write = '--write' in argv
    skip = set()
    files = []
    it = iter(a for a in argv if a != '--write')
    for a in it:
        if a == '--skip':
            skip.add(next(it))
        else:
            files.append(a)
    total = 0
    for path in files:
        if path in skip:
            continue
        src = open(path, encoding='utf-8').read()
        edits = []
        literals = list(scan(src))
        # Literals joined across lines are one literal: a suffix on one piece converts them
        # all, so a span holding bytes that must stay as they are is left whole.
        spans, span = [], []
        for lit in literals:
            if span and src[span[-1][1]:lit[0]].strip() == '':
                span.append(lit)
            else:
                if span:
                    spans.append(span)
                span = [lit]
        if span:
            spans.append(span)
        data_starts = set()
        for sp in spans:
            if any(convert(p) is None and any(v >= 0x80 for v, _, esc in p if esc) for _, _, p in sp):
                data_starts.update(l[0] for l in sp)
        literals = [l for l in literals if l[0] not in data_starts]
        for run in groups(src, literals):
            converted = [convert(pieces) for _, _, pieces in run]
            if any(c is None for c in converted) or not any(c[1] for c in converted):
                continue
            inner = join([c[0] for c in converted])
            if inner is None:
                continue
            edits.append((run[0][0], run[-1][1], '"' + inner + '"_cp'))
        if not edits:
            continue
        total += len(edits)
        for start, end, new in edits:
            line = src.count('\n', 0, start) + 1
            print('%s:%d: %s -> %s' % (path, line, src[start:end], new))
        if write:
            for start, end, new in reversed(edits):
                src = src[:start] + new + src[end:]
            if '#include "platform/win/codepage.h"' not in src:
                lines = src.split('\n')
                last = max(k for k, l in enumerate(lines[:80]) if l.startswith('#include'))
                quoted = [k for k, l in enumerate(lines[:80]) if l.startswith('#include "')]
                first = min(k for k, l in enumerate(lines[:80]) if l.startswith('#include'))
                at = quoted[-1] if quoted else last
                if at == first and last > first:
                    at = last  # only the file's own header is quoted: after the system headers
                if at == first:
                    lines.insert(at + 1, '')
                    lines.insert(at + 2, '#include "platform/win/codepage.h"')
                else:
                    lines.insert(at + 1, '#include "platform/win/codepage.h"')
                src = '\n'.join(lines)
            src = fixups(src)
            open(path, 'w', encoding='utf-8').write(src)
    print('literals:', total, file=sys.stderr)


main(sys.argv[1:])
