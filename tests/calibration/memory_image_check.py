#!/usr/bin/python3
"""An independent reading of the program's memory image and power stream.

  memory_image_check.py <memory_image_tool>

The tool writes a power calibration file and the memory image it put into a
simulated instrument; this script reads both with struct and zlib only and
checks every length, address and CRC against the layout: the 53-byte
header, the factory calibration stream right after it, the power table
stream right after that, the CRC-32 of the whole image, and each stream's
own CRC-32.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

IMAGE_ADDRESS = 0x1000
HEADER = struct.Struct("<BIddddIIII")
POWER_HEADER = struct.Struct("<20sidi")
ROW = 364


def crc_ok(stream):
    return zlib.crc32(stream[:-4]) == struct.unpack_from("<I", stream, len(stream) - 4)[0]


def check_power(stream, rows):
    date, version, _temperature, n = POWER_HEADER.unpack_from(stream, 0)
    assert version == 1, version
    assert n == rows, (n, rows)
    assert len(stream) == 40 + ROW * n, len(stream)
    assert b"\0" in date and len(date.split(b"\0")[0]) <= 19, date
    assert crc_ok(stream), "power stream CRC"
    freqs = [struct.unpack_from("<f", stream, 36 + ROW * i)[0] for i in range(n)]
    assert freqs == sorted(freqs) and len(set(freqs)) == n, "row frequencies"


def check_image(memory, rows):
    assert HEADER.size == 53
    marker, serial, s1, s2, h1, h2, f_addr, f_len, p_addr, p_len = HEADER.unpack_from(memory, 0)
    assert marker == 0x55, marker
    assert serial == 12345678, serial
    assert (s1, s2, h1, h2) == (21.5, 19.25, 0.125, -0.5), (s1, s2, h1, h2)
    assert f_addr == IMAGE_ADDRESS + 53 == 0x1035, hex(f_addr)
    assert p_addr == f_addr + f_len, (hex(p_addr), f_len)
    end = p_addr + p_len
    assert end + 4 <= 0x40000, hex(end)
    length = end - IMAGE_ADDRESS
    image = memory[: length + 4]
    assert crc_ok(image), "image CRC"
    assert all(b == 0xFF for b in memory[length + 4 :]), "bytes after the image"

    factory = image[f_addr - IMAGE_ADDRESS : f_addr - IMAGE_ADDRESS + f_len]
    # A stream on the 432-point grid: 82-byte header, 136-byte items, CRC.
    assert f_len == 82 + 136 * 432 + 4, f_len
    assert crc_ok(factory), "factory stream CRC"
    power = image[p_addr - IMAGE_ADDRESS : end - IMAGE_ADDRESS]
    check_power(power, rows)
    return power


def main():
    tool = sys.argv[1]
    for rows in (0, 2, 432):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([tool, folder, str(rows)], check=True)
            with open(os.path.join(folder, "PCZL2650.dat"), "rb") as f:
                file_stream = f.read()
            with open(os.path.join(folder, "image.bin"), "rb") as f:
                memory = f.read()
            check_power(file_stream, rows)
            power = check_image(memory, rows)
            # The file and the image carry the same table (the date text aside).
            assert power[20:-4] == file_stream[20:-4], "power stream differs"
            print(f"{rows} rows: image of {len(power) + 53 + 82 + 136 * 432 + 4 + 4} bytes checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
