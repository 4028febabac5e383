#!/usr/bin/env python3
"""Writes the sample CSV files of examples/csv/ for the definitions in
examples/definitions/.

For every form there is a clean file, which converts, and a file with the
mistakes people make most often, one mistake per record (the tests in
tests/examples/ fix the error text each gives). Files are Shift_JIS (code
page 932) with CR LF after every record, as the component reads them.

    python3 examples/make-samples.py            # writes examples/csv/
    python3 examples/make-samples.py OUTDIR     # writes elsewhere

kind005.csv is kept as written by hand and is not touched.
"""

import os
import sys


def corporate_number(body):
    """A 13-digit corporate number: its check digit in front of 12 digits."""
    assert len(body) == 12 and body.isdigit()
    total = sum(int(d) * (2 if i % 2 == 0 else 1) for i, d in enumerate(body))
    return str(9 - total % 9) + body


def record(columns, cells):
    """cells: {1-based column: value}; the other columns stay empty."""
    row = [""] * columns
    for column, value in cells.items():
        row[column - 1] = value
    return row


def write(folder, name, rows):
    text = "".join(",".join(quote(v) for v in row) + "\r\n" for row in rows)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(text.encode("cp932"))


def quote(value):
    if any(c in value for c in ',"\r\n'):
        return '"' + value.replace('"', '""') + '"'
    return value


# --- kind 001 (TEG800, life-insurance premium), 65 columns -----------------

INSURER_NO = corporate_number("011001000001")


def life(policy, contractor, group="", more=None):
    cells = {
        1: "001", 2: group, 3: INSURER_NO, 4: policy, 5: "あおば生命保険株式会社",
        6: "終身保険", 7: contractor, 8: "東京都千代田区丸の内１－１－１",
        9: contractor, 10: "", 11: "1", 12: "1",
        13: "4", 14: "25", 15: "4", 16: "1", 17: "",
        22: "5", 23: "6", 24: "120000", 25: "", 26: "120000", 30: "1",
        49: "あおば生命保険株式会社", 50: "東京都千代田区丸の内１－１－１",
        51: "03-1234-5678", 63: "2024", 64: "10", 65: "15",
    }
    cells.update(more or {})
    return record(65, cells)


def pension(policy, contractor, group="", more=None):
    # An individual pension contract: its pension start date is required.
    cells = {6: "個人年金保険", 10: contractor, 11: "3", 12: "1", 17: "20",
             18: "5", 19: "21", 20: "4", 21: "1", 24: "96000", 26: "96000"}
    cells.update(more or {})
    return life(policy, contractor, group, cells)


def prepaid(policy, contractor, group="", more=None):
    # Premiums paid in advance, declared for this year and the next two.
    cells = {6: "養老保険", 24: "360000", 26: "120000", 30: "4",
             31: "5", 32: "6", 33: "120000", 35: "120000", 36: "120000",
             37: "5", 38: "7", 40: "120000", 41: "120000", 42: "120000",
             43: "5", 44: "8", 46: "120000", 47: "120000", 48: "120000"}
    cells.update(more or {})
    return life(policy, contractor, group, cells)


def kind001():
    clean = [
        life("L0001001", "山田　太郎", "K0001"),
        pension("P0001002", "山田　太郎", "K0001"),
        prepaid("L0001003", "山田　太郎", "K0001"),
        life("L0002001", "佐藤　花子", "K0002", more={9: "佐藤　一郎", 10: "佐藤　花子"}),
        life("M0002002", "佐藤　花子", "K0002",
             {6: "医療保険", 11: "2", 24: "48000", 26: "48000", 27: "12000", 28: "10", 29: "12"}),
        life("L0003001", "鈴木　次郎", more={12: "2", 13: "3", 14: "60", 15: "7", 16: "20"}),
    ]
    mistakes = [
        life("", "田中　一郎"),                                  # policy number missing
        life("L0009002", "田中　二郎", more={22: "3"}),             # Showa for this year
        life("L0009003", "田中　三郎", more={24: "１２００００"}),   # full-width digits
        life("L0009004", "田中　四郎", more={13: "4", 14: "31", 15: "2", 16: "29"}),  # no 29 Feb 2019
        life("L0009005", "田中" + "五" * 29, more={9: "田中　五郎"}),  # 31 characters
        prepaid("L0009006", "田中　六郎", more={37: "5", 38: "6"}),  # next year = this year
        life("L0009007", "田中　七郎", "K0009"),
        life("L0009008", "田中　七郎", "K0009", more={50: "大阪府大阪市北区梅田２－２－２"}),
        life("L0009009", "田中　九郎", more={9: "ﾀﾅｶ ｸﾛｳ"}),        # half-width katakana
        pension("P0009010", "田中　十郎", more={18: "", 19: "", 20: "", 21: ""}),  # no start date
    ]
    return clean, mistakes


# --- kind 006 (TEG850, small-enterprise mutual aid), 53 columns ------------

INSTITUTION_NO = corporate_number("011005000006")


def mutual(member, name, more=None):
    cells = {1: "006", 3: "5", 4: "6", 5: member, 6: "1", 7: name,
             8: "神奈川県横浜市中区本町３－３－３"}
    for month in range(12):
        cells[9 + month] = "+30000" if month % 2 == 0 else "30000"
    cells.update({
        21: "360000", 25: "1", 26: "1", 27: "12", 28: "31",
        29: "2015", 30: "4", 31: "1", 32: INSTITUTION_NO,
        33: "共済事業団", 34: "東京都港区虎ノ門４－４－４",
        35: "5", 36: "6", 37: "10", 38: "20", 53: "共済事業団　証明書係"})
    cells.update(more or {})
    return record(53, cells)


def kind006():
    clean = [
        mutual("S00000001", "高橋　健一"),
        mutual("S00000002", "伊藤　美咲", more={6: "3", 29: "2022", 30: "10", 31: "1",
                                           **{9 + m: "" for m in range(9)},
                                           21: "60000", 22: "20000", 23: "12", 24: "12"}),
        mutual("S00000003", "渡辺　誠", more={8: "", 25: "1", 26: "1", 27: "6", 28: "30",
                                          21: "000360000", 53: ""}),
    ]
    mistakes = [
        mutual("S00000101", ""),                                   # name missing
        mutual("S00000102", "中村　一", more={3: "R"}),               # era written as a letter
        mutual("S00000103", "中村　二", more={12: "３００００"}),      # full-width digits
        mutual("S00000104", "中村　三", more={29: "2023", 30: "2", 31: "29"}),  # no 29 Feb 2023
        mutual("S00000105", "中村" + "四" * 29),                   # 31 characters
        mutual("S00000106", "中村　六", more={25: "12", 26: "1", 27: "1", 28: "31"}),  # period reversed
        mutual("S00000107", "中村　七", more={32: "1" + INSTITUTION_NO[1:]}),  # wrong check digit
    ]
    return clean, mistakes


# --- kind 005 (TEG840, national-pension premium), 224 columns -------------
# kind005.csv is written by hand; only its mistakes are made here.

def pension_premium(number, name, more=None):
    cells = {1: "005", 3: "5", 4: "6", 5: number, 6: name,
             7: "東京都千代田区霞が関１－１－１"}
    for month in range(12):
        cells[8 + month] = "16980"
    cells.update({20: "203760", 21: "5", 22: "7", 23: "1", 24: "15",
                  25: "2700012050002", 26: "日本年金協会"})
    cells.update(more or {})
    return record(224, cells)


def kind005():
    mistakes = [
        pension_premium("1000000001", ""),                             # name missing
        pension_premium("1000000002", "小林　二郎", more={3: "3"}),      # Showa for this year
        pension_premium("１０００００００３", "小林　三郎"),              # full-width digits
        pension_premium("1000000004", "小林　四郎", more={23: "2", 24: "30"}),  # 30 February
        pension_premium("1000000005", "小林" + "五" * 29),              # 31 characters
        pension_premium("1000000006", "小林　六郎", more={25: "2700012050003"}),  # check digit
        pension_premium("1000000007", "小林　七郎", more={7: "ﾄｳｷｮｳﾄ"}),   # half-width katakana
    ]
    return None, mistakes


FORMS = {"001": kind001, "005": kind005, "006": kind006}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "csv")
    os.makedirs(folder, exist_ok=True)
    for kind, build in FORMS.items():
        clean, mistakes = build()
        if clean is not None:
            write(folder, "kind%s.csv" % kind, clean)
        write(folder, "kind%s-mistakes.csv" % kind, mistakes)


if __name__ == "__main__":
    main()
