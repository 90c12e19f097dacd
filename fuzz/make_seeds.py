#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target to fuzz/corpus/<target>/.

Each seed is a short input on an edge of what the readers take: a valid card
image, a blank line, CR-only line ends, no final line end, NUL bytes, a met
file of a header and one day, the same file cut short, and so on. Inputs that
once showed a defect are kept beside them under names starting "regress-" and
are never overwritten or removed by this script.

Usage: python3 fuzz/make_seeds.py
Deterministic: running it again writes the same bytes.
"""

import struct
from pathlib import Path

CORPUS = Path(__file__).resolve().parent / "corpus"


def card(station=14735, year=89, month=1, day=1, hour=0, ceiling="050", direction=27, speed=10,
         temperature=55, cover="5"):
    """One 79-column card image of the surface observation file."""
    line = f"{station:05d}{year:02d}{month:02d}{day:02d}{hour:02d}{ceiling:<3.3}{'':22}"
    line += f"{direction:02d}{speed:02d}{'':4}{temperature:3d}{'':29}{cover}"
    assert len(line) == 79
    return line


def surface_days(days, year=89):
    """Hours 00 to 23 of the first `days` days of January, and the hour 00 after."""
    cards = []
    for day in range(1, days + 1):
        for hour in range(24):
            cards.append(card(year=year, day=day, hour=hour, ceiling="---" if hour % 7 == 0 else "080",
                              direction=0 if hour % 5 == 0 else 1 + (hour * 3 + day) % 36,
                              speed=(hour * 7 + day) % 15, temperature=20 + hour,
                              cover="0123456789-"[(hour + day) % 11]))
    cards.append(card(year=year, day=days + 1, hour=0))
    return cards


def mixing_heights(days, year=89):
    """Header, the day before, `days` days and the day after."""
    lines = [f"{11111:05d}{year:02d} {'400':>10}{'750':>10}{' 5':>2}"]
    for k in range(1, days + 3):
        station, record_year = (22222, 88) if k == 2 else (11111, 77)
        lines.append(f"{station:05d}{record_year:02d}{'':5}{300 + k:5d}{'':13}{1500 + 2 * k:5d}")
    return lines


def text(lines, end="\r\n", final=True):
    body = end.join(lines)
    return (body + end if final and lines else body).encode("latin-1")


def segmented(records):
    """A segmented record file: lead byte, records, end mark."""
    out = bytearray([0x4B])
    for record in records:
        data = bytes(record)
        while len(data) > 128:
            out += bytes([0x81]) + data[:128] + bytes([0x81])
            data = data[128:]
        out += bytes([len(data)]) + data + bytes([len(data)])
    out.append(0x82)
    return bytes(out)


def met_header(station=14735, year=89, mixing_station=22222, mixing_year=88):
    return struct.pack("<4i", station, year, mixing_station, mixing_year)


def met_day(day=1):
    values = struct.pack("<iif", 89, 1, float(day))
    values += struct.pack("<24i", *[(h % 7) + 1 for h in range(24)])
    values += struct.pack("<24f", *[h * 0.5 for h in range(24)])        # speed, .5 below 1 m/s
    values += struct.pack("<24f", *[270.0 + h for h in range(24)])      # temperature
    values += struct.pack("<24f", *[float(h * 15) for h in range(24)])  # flow vector
    values += struct.pack("<24f", *[float(h * 15 + 3) for h in range(24)])
    values += struct.pack("<48f", *[1000000.0 if i == 0 else 300.0 + i for i in range(48)])
    assert len(values) == 684
    return values


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def field_seeds():
    integers = [" 1 2 ", "   -7", "12.0", "     ", "+", "-", "2147483647", "-2147483648", "2147483648",
                "99999999999", "1,2", "\t5\t", "--1", "1-", "0000000000012"]
    for i, field in enumerate(integers):
        write("field_conversion", f"integer-input-{i:02d}", b"\x00" + field.encode())
    reals = [("  12.", 0), ("   12", 0), ("   12", 1), ("12345", 1), ("12.5", 3), ("1E5", 0), ("1.5D-3", 0),
             ("1+5", 0), ("3.5E38", 0), ("-0", 0), (".", 0), ("1e", 0), ("9E99999999999", 0), ("1.2.3", 0),
             ("407", 1), ("40.7", 1), ("0" * 300 + "1", 9)]
    for i, (field, decimals) in enumerate(reals):
        write("field_conversion", f"real-input-{i:02d}", bytes([1 | decimals << 2]) + field.encode())
    # Real output: mode 2, width 1 + p % 24, decimals (p // 24) * 4 + low bits of the fifth byte.
    outputs = [(99999.5, 5, 0), (-0.3, 5, 0), (2.5, 5, 0), (0.5, 5, 1), (0.0, 5, 1), (0.4, 5, 0),
               (1000000.0, 6, 0), (float("inf"), 6, 0), (float("nan"), 5, 1), (1e-45, 8, 3),
               (3.4e38, 20, 2), (123456.789, 12, 9)]
    for i, (value, width, decimals) in enumerate(outputs):
        parameter = (width - 1) + 24 * (decimals // 4)
        write("field_conversion", f"real-output-{i:02d}",
              bytes([2 | parameter << 2]) + struct.pack("<f", value) + bytes([decimals % 4]))
    for i, (value, width, digits) in enumerate([(0, 1, 1), (0, 3, 0), (-1, 2, 1), (-2147483648, 11, 1),
                                                (723, 5, 5), (123456, 5, 1)]):
        parameter = (width - 1) + 16 * (digits // 8)
        write("field_conversion", f"integer-output-{i:02d}",
              bytes([3 | parameter << 2]) + struct.pack("<i", value) + bytes([digits % 8]))


def layout_seeds():
    valid = card(hour=1)
    seeds = {
        "card-valid": (0, text([valid])),
        "card-blank-line": (0, b"\r\n"),
        "card-cr-only": (0, text([valid, card(hour=2)], end="\r")),
        "card-no-line-end": (0, text([valid], final=False)),
        "card-short": (0, b"14735890101"),
        "card-nul": (0, valid[:3].encode() + b"\x00" + valid[4:].encode() + b"\r\n"),
        "card-comma": (0, b"1,2,3,4,5" + b" " * 70 + b"\r\n"),
        "card-tabs": (0, b"\t14735\t890101" + b"\t" * 70 + b"\n"),
        "mixing-header": (1, text(mixing_heights(1)[:1], end="\n")),
        "mixing-header-points": (1, b"1111189      40.7      75.0 5\n"),
        "mixing-day-station": (2, text(mixing_heights(1)[2:3], end="\n")),
        "mixing-day": (3, text(mixing_heights(1)[1:2], end="\n")),
        "groups": (4, b"  7 12.34ab cd ef\n  1.5 gh ij kl\n  2.5 mn op qr\n 0099\n"),
        "groups-short": (4, b"  7\n"),
        "twelve-per-line": (5, b"      " + b"  1.0" * 12 + b"\n      " + b"    2" * 12 + b"\n"),
        "characters": (6, b"abcdefghijklmnop  1234,1.5,xyz\n"),
    }
    for name, (choice, data) in seeds.items():
        write("layout_records", name, bytes([choice]) + data)


def segmented_files():
    header = bytes(range(16))
    day = bytes(i % 251 for i in range(684))
    worked = segmented([header, day])
    return {
        "worked-example": worked,
        "header-only": segmented([header]),
        "empty": b"",
        "lead-only": b"\x4B",
        "no-end-mark": worked[:-1],
        "cut-in-header": worked[:10],
        "cut-after-segment": worked[:149],
        "cut-before-trailer": worked[:714],
        "bad-lead": b"\x4C" + worked[1:],
        "bad-trailer": worked[:18] + b"\x11" + worked[19:],
        "empty-record": b"\x4B\x00\x00\x82",
        "long-length-byte": b"\x4B\xF0" + bytes(240) + b"\xF0\x82",
        "end-mark-inside": b"\x4B\x81" + bytes(128) + b"\x81\x82",
        "exactly-128": segmented([bytes(128)]),
        "exactly-129": segmented([bytes(129)]),
    }


def segmented_seeds():
    for i, (name, data) in enumerate(segmented_files().items()):
        # Read mode with value sizes by the file, and the block copy on and off.
        write("segmented_source", f"read-{name}", bytes([(i % 10) << 2 | (i & 1)]) + data)
        write("segmented_file", f"read-{name}", bytes([(i % 9) << 1]) + data)
    lengths = [0, 1, 127, 128, 129, 256, 684, 1024, 1499]
    round_trip = b"".join(struct.pack(">H", n) + bytes((n * 3 + k) % 256 for k in range(min(n, 40))) for n in lengths)
    write("segmented_source", "round-trip", b"\x02" + round_trip)
    write("segmented_source", "round-trip-next-only", b"\x03" + round_trip[:200])
    write("segmented_file", "write-records", b"\x01" + round_trip)
    write("segmented_file", "write-daily-records", b"\x01" + (struct.pack(">H", 16) + bytes(16)) +
          (struct.pack(">H", 684) + bytes(684)) * 3)


def hourprep_record_seeds():
    cards = surface_days(1)
    mixing = mixing_heights(2)
    seeds = {
        "surface-day": (0, text(cards)),
        "surface-blank-line": (0, text(cards[:3] + [""] + cards[3:6])),
        "surface-cr-only": (0, text(cards[:5], end="\r")),
        "surface-no-line-end": (0, text(cards[:5], final=False)),
        "surface-nul": (0, text(cards[:2]) + b"\x00" * 40 + b"\r\n" + text(cards[2:4])),
        "surface-bad-station": (0, text(cards[:2] + ["147x5" + cards[2][5:]])),
        "surface-long-line": (0, text([cards[0] + " " * 5000, cards[1]])),
        "surface-ceilings": (0, text([card(ceiling=c) for c in ["---", "050", " 50", "   ", "-99", "ABC"]])),
        "mixing-file": (1, text(mixing, end="\n")),
        "mixing-header-only": (1, text(mixing[:1], end="\n")),
        "mixing-cr-only": (1, text(mixing, end="\r")),
        "mixing-bad-real": (1, text(mixing[:2] + ["11111890000012.3.4" + " " * 20], end="\n")),
        "mixing-empty": (1, b""),
    }
    for i, (name, (mode, data)) in enumerate(seeds.items()):
        write("hourprep_records", name, bytes([mode]) + data)
        # Bit 2 puts the records across the end of the first read of the file.
        write("hourprep_records", name + "-split", bytes([mode | 2 | (i * 5 % 64) << 2]) + data)


def hourprep_run_seeds():
    sep = b"##MH##\n"
    days = surface_days(2)
    mixing = text(mixing_heights(2), end="\n")
    missing_hour = days[:6] + days[7:]
    other_station = days[:30] + [card(station=99999, day=2, hour=6)] + days[31:]
    seeds = {
        "two-days": text(days) + sep + mixing,
        "two-days-fixed-mixing": text(days),
        "no-final-line-end": text(days, final=False) + sep + mixing,
        "lf-only": text(days, end="\n") + sep + mixing,
        "cr-only": text(days, end="\r") + sep + mixing,
        "blank-line": text(days[:30] + [""] + days[30:]) + sep + mixing,
        "missing-hour": text(missing_hour) + sep + mixing,
        "other-station": text(other_station) + sep + mixing,
        "ends-mid-day": text(days[:14]) + sep + mixing,
        "nul-in-cover": text(days[:3]) + days[3][:78].encode() + b"\x00\r\n" + text(days[4:]) + sep + mixing,
        "mixing-two-daily-records": text(days) + sep + text(mixing_heights(2)[:3], end="\n"),
        "mixing-three-daily-records": text(days) + sep + text(mixing_heights(2)[:4], end="\n"),
        "mixing-leap-year": text(days) + sep + text(mixing_heights(2, year=88), end="\n"),
        "polar-night": text(days) + sep + b"1111189       800       750 5\n" + text(mixing_heights(2)[1:], end="\n"),
        "empty-surface": sep + mixing,
        "surface-only-opening": text(days[:1]) + sep + mixing,
    }
    for name, data in seeds.items():
        write("hourprep_run", name, data)


def daylist_seeds():
    header, day1, day2 = met_header(), met_day(1), met_day(2)
    one_day = segmented([header, day1])
    seeds = {
        "header-and-one-day": one_day,
        "header-and-two-days": segmented([header, day1, day2]),
        "header-only": segmented([header]),
        "cut-in-day": one_day[:400],
        "cut-before-end-mark": one_day[:-1],
        "empty": b"",
        "bad-lead": b"\x00" + one_day[1:],
        "short-day": segmented([header, day1[:600]]),
        "long-day": segmented([header, day1 + bytes(100)]),
        "short-header": segmented([header[:8]]),
    }
    for name, data in seeds.items():
        write("daylist_run", name, data)


def compressed(station=14735, year=89, month=1, day=1, hour=0, ceiling="050", direction="27", speed="010",
               temperature=" 55", total="10", opaque=" 5"):
    """One line of the compressed surface file, columns 1 to 28."""
    return f"{station:05d}{year:02d}{month:02d}{day:02d}{hour:02d}{ceiling:3}{direction:2}{speed:3}{temperature:3}{total:2}{opaque:2}"


def unpakr_seeds():
    lines = [compressed(hour=h) for h in range(4)]
    odd = [
        compressed(ceiling="   ", direction="  ", speed="   ", temperature="   ", total="  ", opaque="  "),
        compressed(ceiling="---", total="  ", opaque="  "),
        compressed(ceiling="069", total="  ", opaque="  "),
        compressed(ceiling=" 50", speed="105", temperature="-05", total="  ", opaque="  "),
        compressed(speed="250", temperature=" -8", opaque="10"),
        "14735890101",
        compressed() + " text after column 28",
    ]
    files = {
        "day": text(lines),
        "edge-fields": text(odd),
        "empty": b"",
        "blank-line": text(lines[:1] + [""] + lines[1:]),
        "cr-only": text(lines, end="\r"),
        "lf-only": text(lines, end="\n"),
        "no-final-line-end": text(lines, final=False),
        "nul": lines[0][:3].encode() + b"\x00" + lines[0][4:].encode() + b"\r\n",
        "bad-station": text(["1x735" + lines[0][5:]]),
        "bad-speed": text([compressed(speed="1.5")]),
        "comma": text([compressed(direction=",5", speed="1,2")]),
        "long-line": text([lines[0] + " " * 3000, lines[1]]),
    }
    for i, (name, data) in enumerate(files.items()):
        # Odd first bytes put the lines across the end of the first read.
        write("unpakr_records", name, bytes([0]) + data)
        write("unpakr_records", name + "-split", bytes([1 | (i * 9 % 128) << 1]) + data)
        write("unpakr_run", "expand-" + name, b"1\n" + data)
    for name in ("day", "edge-fields", "empty"):
        write("unpakr_run", "edit-" + name, b"0\n" + files[name])
    write("unpakr_run", "answer-blank", b" \n" + files["day"])
    write("unpakr_run", "answer-long", b"1" * 140 + b"\n" + files["day"])
    write("unpakr_run", "answer-not-a-number", b"x\n" + files["day"])
    write("unpakr_run", "answer-ctrl-z", b"\x1a\n" + files["day"])


def main():
    field_seeds()
    layout_seeds()
    segmented_seeds()
    hourprep_record_seeds()
    hourprep_run_seeds()
    daylist_seeds()
    unpakr_seeds()


if __name__ == "__main__":
    main()
