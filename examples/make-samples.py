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
        # A remark as spreadsheets write it: quoted, with a comma, quotes and markup.
        mutual("S00000001", "高橋　健一", more={39: 'ご本人分, "特別"掛金 & <前納>'}),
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


# --- kind 002 (TEG810, earthquake-insurance premium), 25 columns ----------

QUAKE_INSURER_NO = corporate_number("011002000002")


def quake(policy, contractor, group="", more=None):
    cells = {
        1: "002", 2: group, 3: policy, 4: "1", 5: contractor, 6: "1",
        7: QUAKE_INSURER_NO, 8: "ひかり損害保険株式会社", 9: "住宅（建物・家財）",
        10: "埼玉県さいたま市浦和区高砂５－５－５",
        11: "2024", 12: "4", 13: "2025", 14: "4", 15: "38500",
        17: "5", 18: "6", 19: "2024", 20: "10", 21: "20",
        22: "ひかり損害保険株式会社", 23: "東京都新宿区西新宿６－６－６", 24: "03-9876-5432",
    }
    cells.update(more or {})
    return record(25, cells)


def kind002():
    clean = [
        quake("E1000001", "木村　直樹", "C0001"),
        quake("E1000001", "木村　直樹", "C0001",
              more={4: "2", 6: "3", 9: "店舗併用住宅", 15: "12000", 16: "15000"}),
        quake("E1000002", "林　真理子", "C0002", more={6: "2", 15: "", 16: "9000",
                                                    11: "", 12: "", 13: "", 14: ""}),
        quake("E1000003", "林　真理子", "C0002", more={11: "2023", 12: "10", 13: "2028", 14: "10"}),
        quake("E1000004", "清水　健", more={25: "家財のみ"}),
    ]
    mistakes = [
        quake("E9000001", ""),                                      # contractor missing
        quake("E9000002", "山口　二郎", more={17: "4", 18: "37"}),   # Heisei 37 (it ended in 31)
        quake("E9000003", "山口　三郎", more={15: "３８５００"}),      # full-width digits
        quake("E9000004", "山口　四郎", more={19: "2024", 20: "9", 21: "31"}),  # 31 September
        quake("E9000005", "山口" + "五" * 29),                      # 31 characters
        quake("E9000006", "山口　六郎", more={6: "3", 16: ""}),      # long-term premium missing
        quake("E9000007", "山口　七郎", more={11: "2025", 13: "2024"}),  # period reversed
        quake("E9000008", "山口　八郎", "C0009"),
        quake("E9000009", "山口　八郎", "C0009", more={21: "21"}),   # another date of issue
    ]
    return clean, mistakes


# --- kind 003 (TEG822, donation receipt), 21 columns -----------------------

CITY_NO = corporate_number("000020000003")


def receipt(number, donor, group="", more=None):
    cells = {
        1: "003", 2: group, 3: number, 4: donor, 5: "2", 7: "千葉県千葉市中央区中央７－７－７",
        8: "みどり市", 9: CITY_NO, 10: "長野県みどり市本町１－１",
        11: "5", 12: "6", 13: "8", 14: "15", 15: "30000", 16: "ふるさと応援寄附金",
        18: "5", 19: "6", 20: "8", 21: "31",
    }
    cells.update(more or {})
    return record(21, cells)


def kind003():
    clean = [
        receipt("R240001", "井上　誠", "D0001"),
        receipt("R240002", "井上　誠", "D0001", more={13: "11", 14: "3", 15: "50000"}),
        receipt("R240003", "井上　誠", "D0001",
                more={5: "8", 6: "災害支援団体", 8: "あおい町災害支援会", 9: "",
                      10: "宮城県あおい町１－２", 15: "10000", 16: "災害支援"}),
        receipt("R240004", "松本　由美", "D0002", more={7: ""}),
        receipt("R240005", "松本　由美", "D0002", more={13: "12", 14: "28", 15: "100000"}),
        receipt("R240006", "森　大輔", more={5: "5", 8: "NPO法人こどもの森", 9: "",
                                          10: "福岡県福岡市博多区博多駅前２－２", 16: "",
                                          17: "認定第123号"}),
    ]
    mistakes = [
        receipt("R249001", ""),                                     # donor missing
        receipt("R249002", "石川　二郎", more={11: "6"}),            # era code 6
        receipt("R249003", "石川　三郎", more={15: "３００００"}),    # full-width digits
        receipt("R249004", "石川　四郎", more={13: "4", 14: "31"}),  # 31 April
        receipt("R249005", "石川" + "五" * 29),                     # 31 characters
        receipt("R249006", "石川　六郎", more={5: "8"}),             # type 8 without its text
        receipt("R249007", "石川　七郎", "D0009"),
        receipt("R249008", "石川　八郎", "D0009"),                   # two donors, one code
    ]
    return clean, mistakes


# --- kind 004 (TEG830, donation-deduction certificate), 23 columns ---------

CERTIFIER_NO = corporate_number("000020000004")


def donation(group, donor, number, more=None):
    cells = {
        1: "004", 2: group, 3: donor, 4: "北海道札幌市中央区北一条西８－８",
        5: CERTIFIER_NO, 6: "はるかぜ市", 7: "静岡県はるかぜ市役所通り１", 8: "6", 9: "1", 10: "1",
        11: "20", 12: "5", 13: "6", 14: "2", 16: "",
        17: "5", 18: "6", 19: str(1 + number % 12), 20: str(1 + number % 28),
        21: "H%07d" % number, 22: str(5000 + 1000 * (number % 7)), 23: "まちづくり",
    }
    cells.update(more or {})
    # The certificate date follows every donation (Reiwa 7, 20 January).
    cells[8], cells[9], cells[10], cells[11] = "5", "7", "1", "20"
    return record(23, cells)


def kind004():
    clean = ([donation("F0001", "岡田　恵", n) for n in range(1, 13)]
             + [donation("F0002", "藤田　学", 100 + n, more={4: "京都府京都市下京区四条９－９"})
                for n in range(1, 32)]
             + [donation("F0003", "後藤　彩", 200 + n, more={4: "広島県広島市中区大手町１－３",
                                                          14: "8", 15: "まちづくり基金"})
                for n in range(1, 3)]
             + [donation("", "長谷川　翔", 300, more={4: "沖縄県那覇市泉崎１－１"})])
    mistakes = [
        donation("F9001", "", 901),                                  # donor missing
        donation("F9002", "近藤　二郎", 902, more={12: "3"}),         # Showa for this year
        donation("F9003", "近藤　三郎", 903, more={22: "５０００"}),   # full-width digits
        donation("F9004", "近藤　四郎", 904, more={19: "2", 20: "30"}),  # 30 February
        donation("F9005", "近藤" + "五" * 29, 905),                  # 31 characters
        donation("F9006", "近藤　六郎", 906, more={14: "8"}),         # type 8 without its text
        donation("F9007", "近藤　七郎", 907),
        donation("F9007", "近藤　七郎", 908, more={4: "北海道札幌市北区北八条西２"}),  # other address
    ]
    return clean, mistakes


FORMS = {"001": kind001, "002": kind002, "003": kind003, "004": kind004,
         "005": kind005, "006": kind006}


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
