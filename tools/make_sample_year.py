#!/usr/bin/env python3
"""Makes a bundled sample station-year: a compressed surface file (one line per
hour, hours 00 to 23 of every day) and its mixing-height file (header, the day
before, every day, the day after).

The weather is synthetic but behaves like a mid-latitude inland station:
a seasonal and diurnal temperature cycle with day-to-day weather noise, winds
that persist from hour to hour with calm spells (mostly at night), cloud cover
that drifts slowly with a ceiling that comes with a broken or overcast sky,
and now and then a missing value, as real distributions have them.

Usage: make_sample_year.py YEAR OUT_COMPRESSED OUT_MIXING_HEIGHTS
Deterministic: the same YEAR always gives the same bytes.
"""

import math
import random
import sys

STATION = 14735
LATITUDE = 42.7    # degrees north
LONGITUDE = 73.8   # degrees west
ZONE = 5           # hours behind universal time (the 75 degrees west meridian)


def days_in_month(year, month):
    if month == 2:
        return 29 if year % 4 == 0 else 28
    return [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]


def dates(year):
    for month in range(1, 13):
        for day in range(1, days_in_month(year, month) + 1):
            yield month, day


def clamp(value, low, high):
    return max(low, min(high, value))


def make(year, compressed_path, mixing_path):
    rng = random.Random(19890000 + year)
    yy = year % 100
    lines = []
    mixing = []

    temperature_noise = 0.0
    speed = 8.0
    direction = 27.0
    cover = 5.0
    day_of_year = 0
    for month, day in dates(year):
        day_of_year += 1
        season = -math.cos(2 * math.pi * (day_of_year - 20) / 365.0)  # -1 in January, +1 in July
        daily_mean = 47.0 + 25.0 * season
        daily_range = 16.0 + 6.0 * season
        mixing.append((month, day, season))
        for hour in range(24):
            temperature_noise = 0.97 * temperature_noise + rng.gauss(0.0, 1.0)
            diurnal = -math.cos(2 * math.pi * (hour - 3) / 24.0)  # coolest near 03, warmest near 15
            temperature = round(daily_mean + 0.5 * daily_range * diurnal + temperature_noise)

            daytime = 7 <= hour <= 19
            target_speed = 9.0 if daytime else 5.0
            speed = clamp(0.85 * speed + 0.15 * target_speed + rng.gauss(0.0, 1.6), 0.0, 30.0)
            direction += rng.gauss(0.0, 1.5)
            if rng.random() < 0.02:
                direction += rng.choice([-9, 9, 18])
            direction = (direction - 1) % 36 + 1
            calm = speed < (2.5 if daytime else 3.5)
            knots = 0 if calm else int(round(speed))
            tens = 0 if calm else int(round(direction)) % 36 or 36

            cover = clamp(0.93 * cover + 0.07 * (5.0 - 1.5 * season) + rng.gauss(0.0, 0.9), 0.0, 10.0)
            total = int(round(cover))
            opaque = max(0, total - rng.choice([0, 0, 1, 2]))
            if total >= 6:
                # Lower cloud bases under thicker cover, in hundreds of feet.
                ceiling = "%03d" % clamp(int(10 + (10 - total) * 30 + rng.gauss(0, 15)), 3, 250)
            else:
                ceiling = "---"

            wind_direction = "%02d" % tens
            wind_speed = "%03d" % knots
            temp_text = ("-%02d" % -temperature) if temperature < 0 else "%3d" % temperature
            total_text = "%2d" % total
            opaque_text = "%2d" % opaque

            # Now and then a value is missing, as in real files.
            roll = rng.random()
            if roll < 0.004:
                ceiling = "   "
            elif roll < 0.008:
                wind_direction, wind_speed = "  ", "   "
            elif roll < 0.011:
                temp_text = "   "
            elif roll < 0.025:
                opaque_text = "  "  # filled from the total cover by the expansion
            elif roll < 0.030:
                opaque_text, total_text = "  ", "  "  # filled from the ceiling

            lines.append("%05d%02d%02d%02d%02d%s%s%s%s%s%s" % (
                STATION, yy, month, day, hour, ceiling, wind_direction, wind_speed,
                temp_text, total_text, opaque_text))

    with open(compressed_path, "w", newline="") as out:
        for line in lines:
            out.write(line + "\r\n")

    # Morning and afternoon mixing heights in metres: shallow winter
    # afternoons, deep summer ones, and day-to-day changes with the weather.
    def heights(season):
        morning = clamp(int(round(400 + 100 * season + rng.gauss(0, 120))), 50, 1500)
        afternoon = clamp(int(round(1300 + 600 * season + rng.gauss(0, 300))), morning + 100, 3500)
        return morning, afternoon

    with open(mixing_path, "w", newline="") as out:
        out.write("%05d%02d %10.1f%10.1f%2d\r\n" % (STATION, yy, LATITUDE, LONGITUDE, ZONE))
        days = [(12, 31, (year - 1) % 100, -1.0)]
        days += [(month, day, yy, season) for month, day, season in mixing]
        days += [(1, 1, (year + 1) % 100, -1.0)]
        for month, day, record_year, season in days:
            morning, afternoon = heights(season)
            out.write("%05d%02d%02d%02d %5d%13s%5d\r\n" % (
                STATION, record_year, month, day, morning, "", afternoon))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    make(int(sys.argv[1]), sys.argv[2], sys.argv[3])
