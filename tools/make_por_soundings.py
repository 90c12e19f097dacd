#!/usr/bin/env python3
"""Makes an IGRA2 period-of-record zip for the benchmarks: the soundings of one
month of a real "-data.txt" file (plain or gzip) re-dated onto every day of
the years asked, at the nominal hours that month has, in one deflated member
as IGRA2 publishes them (data-por/{ID}-data.txt.zip).

Day d of a year takes the month's sounding of the same nominal hour on day
(d mod the month's days) + 1; only the date in the header (columns 14-23)
changes, the release time and the levels are the month's own.

Usage: make_por_soundings.py DATA_FILE MONTH FIRST_YEAR LAST_YEAR OUT_ZIP
Deterministic: the same arguments always give the same bytes.
"""

import datetime
import gzip
import sys
import zipfile


def read_month(path, month):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        text = f.read()
    by_hour = {}  # nominal hour -> {day: (header, levels)}
    station = None
    for block in text.split(b"\n#"):
        if not block.startswith(b"#"):
            block = b"#" + block
        header, _, rest = block.partition(b"\n")
        if not rest.endswith(b"\n"):
            rest += b"\n"
        if int(header[18:20]) != month:
            continue
        station = header[1:12].decode()
        day = int(header[21:23])
        hour = int(header[24:26])
        by_hour.setdefault(hour, {})[day] = (header, rest)
    return station, by_hour


def main():
    data_file, month, first, last, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    station, by_hour = read_month(data_file, month)
    hours = sorted(by_hour)
    info = zipfile.ZipInfo(station + "-data.txt", date_time=(2025, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(out, "w") as archive, archive.open(info, "w", force_zip64=True) as member:
        date = datetime.date(first, 1, 1)
        index = 0
        while date.year <= last:
            for hour in hours:
                days = sorted(by_hour[hour])
                header, levels = by_hour[hour][days[index % len(days)]]
                stamp = b"%04d %02d %02d" % (date.year, date.month, date.day)
                member.write(header[:13] + stamp + header[23:] + b"\n" + levels)
            date += datetime.timedelta(days=1)
            index += 1


if __name__ == "__main__":
    main()
