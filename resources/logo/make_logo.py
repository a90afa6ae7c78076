#!/usr/bin/env python3
"""Writes TsrLogo.gif, the program's own splash logo: a swept response
curve drawn across a grid, animated as a sweep running left to right.
Standard library only. Run from this folder: python3 make_logo.py"""
import math
import struct

WIDTH, HEIGHT = 320, 120
FRAMES = 16
DELAY_CS = 8  # hundredths of a second per frame
# 0 ground, 1 grid, 2 trace, 3 sweep cursor, 4 frame
PALETTE = [(16, 16, 16), (70, 70, 70), (120, 230, 120), (230, 230, 120), (216, 212, 200),
           (0, 0, 0), (0, 0, 0), (0, 0, 0)]
COMMENT = b"ZL2650 splash logo, made by resources/logo/make_logo.py"


def curve(x):
    """A band-pass response in pixels: its y for column x."""
    f = (x - WIDTH / 2) / (WIDTH / 6)
    db = -40 * math.log10(1 + f ** 4)
    return int(round(20 - db * (HEIGHT - 40) / 60))


def frame(index):
    pixels = bytearray(WIDTH * HEIGHT)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            edge = x in (0, WIDTH - 1) or y in (0, HEIGHT - 1)
            grid = x % 32 == 0 or y % 20 == 0
            pixels[y * WIDTH + x] = 4 if edge else 1 if grid else 0
    reach = (index + 1) * (WIDTH - 2) // FRAMES
    for x in range(1, reach):
        y0, y1 = sorted((curve(x - 1), curve(x)))
        for y in range(max(1, y0), min(HEIGHT - 1, y1 + 1)):
            pixels[y * WIDTH + x] = 2
    for y in range(1, HEIGHT - 1):
        pixels[y * WIDTH + min(reach, WIDTH - 2)] = 3
    return bytes(pixels)


def lzw(data, min_size):
    """GIF's variable-width LZW, codes packed least significant bit first."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    size, next_code = min_size + 1, end + 1
    out, acc, bits = bytearray(), 0, 0

    def put(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    put(clear)
    word = b""
    for value in data:
        candidate = word + bytes([value])
        if candidate in table:
            word = candidate
            continue
        put(table[word])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            put(clear)
            table = {bytes([i]): i for i in range(clear)}
            size, next_code = min_size + 1, end + 1
        word = bytes([value])
    if word:
        put(table[word])
    put(end)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def blocks(data):
    return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"


def main():
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", WIDTH, HEIGHT, 0xF2, 0, 0)  # global table of 8 colours
    for r, g, b in PALETTE:
        gif += bytes((r, g, b))
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    gif += b"\x21\xFE" + blocks(COMMENT)
    for i in range(FRAMES):
        delay = DELAY_CS * (6 if i == FRAMES - 1 else 1)
        gif += b"\x21\xF9\x04\x04" + struct.pack("<H", delay) + b"\x00\x00"
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
        gif += bytes([3]) + blocks(lzw(frame(i), 3))
    gif += b"\x3B"
    with open("TsrLogo.gif", "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main()
