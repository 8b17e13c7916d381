"""Scrambling of the FTP password in the account reply (GetServerInfo.asp).

A password of 20 or more characters travels scrambled; shorter ones go as they are. Only the
first 20 characters are touched; the rest passes unchanged.

Scramble (server side), for i in 0..19:
    out[i] = shift(pw[ORDER[i]])
where shift moves a digit up by 3 (mod 10), a lower-case letter up by 5 (mod 26) and an upper-case
letter up by 5 (mod 26); every other character stays. Unscramble (client side) is the inverse:
    pw[ORDER[i]] = unshift(in[i])
"""

SCRAMBLE_LENGTH = 20
ORDER = (7, 2, 15, 0, 19, 11, 4, 13, 9, 17, 1, 6, 18, 3, 14, 8, 12, 5, 16, 10)
DIGIT_SHIFT = 3
LETTER_SHIFT = 5

assert sorted(ORDER) == list(range(SCRAMBLE_LENGTH))


def _shift(c, sign):
    if '0' <= c <= '9':
        return chr((ord(c) - 48 + sign * DIGIT_SHIFT) % 10 + 48)
    if 'a' <= c <= 'z':
        return chr((ord(c) - 97 + sign * LETTER_SHIFT) % 26 + 97)
    if 'A' <= c <= 'Z':
        return chr((ord(c) - 65 + sign * LETTER_SHIFT) % 26 + 65)
    return c


def scramble(password):
    if len(password) < SCRAMBLE_LENGTH:
        return password
    head = [_shift(password[ORDER[i]], +1) for i in range(SCRAMBLE_LENGTH)]
    return ''.join(head) + password[SCRAMBLE_LENGTH:]


def unscramble(text):
    if len(text) < SCRAMBLE_LENGTH:
        return text
    head = [''] * SCRAMBLE_LENGTH
    for i in range(SCRAMBLE_LENGTH):
        head[ORDER[i]] = _shift(text[i], -1)
    return ''.join(head) + text[SCRAMBLE_LENGTH:]
