#!/usr/bin/env python3
"""Writes data/archive/pub/data/igra/data/data-por/USM00072532-data.txt.zip:
soundings constructed for the tests (not observations) in IGRA2's layout for
Peoria (USM00072532), one at 12 UTC each day from 31 December 1982 to
1 January 1984, the year of the O'Hare ISD fixture beside it. Each is a
surface level at 206 m and three above it, potential temperature rising
through 250, 280, 300 and 320 K, so that every day's morning and afternoon
mixing heights cross below 5,000 m.

  python3 tests/fetch/make_soundings.py
"""
import datetime
import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data/archive/pub/data/igra/data/data-por/USM00072532-data.txt.zip")
LEVELS = [("21", 990.0, 206, 250.0), ("10", 880.0, 1206, 280.0), ("10", 780.0, 2206, 300.0),
          ("10", 600.0, 4206, 320.0)]


def level(kind, pressure, height, theta):
    celsius = theta * (pressure / 1000.0) ** 0.286 - 273.15
    return "%s -9999 %6dB%5dB%5dB-9999    22   300    50\n" % (kind, round(pressure * 100), height,
                                                             round(celsius * 10))


def main():
    text = io.StringIO()
    day = datetime.date(1982, 12, 31)
    while day <= datetime.date(1984, 1, 1):
        text.write("#USM00072532 %04d %02d %02d 12 1115    4 ncdc-gts           406667  -896833\n" %
                   (day.year, day.month, day.day))
        for row in LEVELS:
            text.write(level(*row))
        day += datetime.timedelta(days=1)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    member = zipfile.ZipInfo("USM00072532-data.txt", date_time=(2024, 1, 1, 0, 0, 0))
    member.compress_type = zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(OUT, "w") as archive:
        archive.writestr(member, text.getvalue())


if __name__ == "__main__":
    main()
