# Reads the csv of a met file with pandas, no options, and prints what a
# modeller would check first: rows, columns and their kinds.
import sys

import pandas

table = pandas.read_csv(sys.argv[1])
print("rows", len(table))
print("columns", ",".join(table.columns))
for column in table.columns:
    print("dtype", column, table[column].dtype)
dates = pandas.to_datetime(table["date"], format="%Y-%m-%d")
print("first", dates.iloc[0].date(), "last", dates.iloc[-1].date())
print("skipped", int(table["stability"].isna().sum()))
print("speed_sum %.6f" % table["speed_m_s"].sum())
