#!/usr/bin/env python3
"""Writes DSPFirmwareZL2650.txt, the STAND-IN for the instrument's DSP boot image.

We do not have the instrument's DSP program. This file only has its format
(6144 lines, one byte a line as "0x" and two hexadecimal digits, CR LF) so
that the demo mode and the tests can run the loader-stage upload. It begins
with the bytes of "ZL2650-PLACEHOLDER-BOOT-IMAGE"; the program recognises
them and never sends this image to a real instrument. A real image goes
beside the executable as "blackfin.ldr".

Standard library only:  python3 make_placeholder.py [output]
"""

import os
import sys

LINES = 6144
MAGIC = b"ZL2650-PLACEHOLDER-BOOT-IMAGE"
NOTE = "  placeholder, not the instrument's DSP program; supply blackfin.ldr"


def image():
    data = bytearray(MAGIC)
    while len(data) < LINES:
        data.append(len(data) & 0xFF)  # a counting pattern makes chunk offsets visible
    return data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "DSPFirmwareZL2650.txt")
    with open(out, "w", newline="") as f:
        for i, b in enumerate(image()):
            f.write("0x%02X%s\r\n" % (b, NOTE if i < len(MAGIC) else ""))


if __name__ == "__main__":
    main()
