#!/usr/bin/env python3
"""Generates the benchmark inputs: definitions of a real form's size and
variety of checks, and the largest CSV files the limits allow.

    generate-inputs.py OUTDIR

OUTDIR/defs/    TEG840_1.0, TEG830_1.0 and TEG800_1.1 definition pairs
OUTDIR/*.csv    the scenario files (Shift_JIS, CR LF), kind005-one.csv a single record
"""
import os
import random
import sys

MAX_FILE = 19922944
RECORDS = 10000

random.seed(20261218)


def corporate_number(body12):
    total = sum(int(c) * (2 if (i + 1) % 2 == 1 else 1) for i, c in enumerate(body12))
    return str(9 - total % 9) + body12


class Definition:
    """Writes one validation and one template definition file."""

    def __init__(self, form, version, columns):
        self.form, self.version, self.columns = form, version, columns
        self.vld_items = []
        self.tpl_items = []

    def check(self, column, *valids):
        body = "".join(f"\n      {v}" for v in valids)
        end = "\n    </item>" if valids else ""
        close = ">" if valids else "/>"
        self.vld_items.append(
            f'    <item type="Normal" id="c{column}" parent="{self.form}" column="{column}"{close}'
            f"{body}{end}")

    def element(self, ident, parent, **attrs):
        text = "".join(f' {k}="{v}"' for k, v in attrs.items())
        self.tpl_items.append(f'    <item type="Normal" id="{ident}" parent="{parent}"{text}/>')

    def write(self, folder):
        os.makedirs(folder, exist_ok=True)
        base = os.path.join(folder, f"{self.form}_{self.version}")
        head = '<?xml version="1.0" encoding="UTF-8"?>\n<definition>\n'
        with open(base + "_vld.xml", "w", encoding="utf-8") as f:
            f.write(head + f'  <report reportId="{self.form}" reportVR="{self.version}" '
                    f'columnNum="{self.columns}">\n' + "\n".join(self.vld_items) +
                    "\n  </report>\n</definition>\n")
        with open(base + "_tpl.xml", "w", encoding="utf-8") as f:
            f.write(head + f'  <report reportId="{self.form}" reportVR="{self.version}">\n' +
                    "\n".join(self.tpl_items) + "\n  </report>\n</definition>\n")


REQ = '<valid id="exist" messageId="HCD6034E"/>'
NUM = '<valid id="charSet" value="numeral"/>'
KLV = '<valid id="klvString" messageId="HCD6023E"/>'
AMOUNT = '<valid id="range" min="0" max="999999999999999" messageId="HCD6046E"/>'


def maxlen(n, code):
    return f'<valid id="length" max="{n}" messageId="{code}"/>'


def exact(n, code):
    return f'<valid id="length" value="{n}" messageId="{code}"/>'


def kind_checks(d, kind):
    d.check(1, REQ, f'<valid id="contain" value="{kind}" messageId="HCD6025E"/>')


def era_date_checks(d, first):
    """Era code, year, month and day in four columns from `first`."""
    d.check(first, REQ, '<valid id="contain" value="4 5" messageId="HCD6143E"/>',
            f'<valid id="existDate2" value="GYYMMDD" checkColumns="{first} {first + 1} '
            f'{first + 2} {first + 3}" messageId="HCD6051E"/>')
    d.check(first + 1, REQ, NUM, maxlen(2, "HCD6042E"))
    d.check(first + 2, REQ, NUM, '<valid id="range" min="1" max="12" messageId="HCD6043E"/>')
    d.check(first + 3, REQ, NUM, '<valid id="range" min="1" max="31" messageId="HCD6044E"/>')


def teg840():
    """Kind 005: 224 columns, every column checked."""
    d = Definition("TEG840", "1.0", 224)
    kind_checks(d, "005")
    d.check(2)
    d.check(3, REQ, '<valid id="contain" value="4 5" messageId="HCD6143E"/>')
    d.check(4, REQ, NUM, maxlen(2, "HCD6042E"),
            '<valid id="existDate2" value="GYY" checkColumns="3 4" messageId="HCD6163E"/>')
    d.check(5, REQ, NUM, exact(10, "HCD6040E"))
    d.check(6, REQ, KLV, maxlen(30, "HCD6036E"))
    d.check(7, KLV, maxlen(100, "HCD6039E"))
    for c in range(8, 20):
        d.check(c, NUM, maxlen(15, "HCD6045E"), AMOUNT)
    d.check(20, REQ, NUM, maxlen(15, "HCD6045E"), AMOUNT)
    era_date_checks(d, 21)
    d.check(25, REQ, NUM, exact(13, "HCD6048E"), '<valid id="format" value="checkDigits"/>')
    d.check(26, REQ, KLV, maxlen(100, "HCD6039E"))
    # Columns 27 to 223: eleven blocks of a text, an amount with a condition,
    # a year-of-era pair and a from/to month pair.
    for c in range(27, 224):
        r = (c - 27) % 6
        if r == 0:
            d.check(c, KLV, maxlen(50, "HCD6059E"))
        elif r == 1:
            d.check(c, NUM, maxlen(15, "HCD6045E"), AMOUNT,
                    f'<valid id="exist" messageId="HCD6034E"><outer column="{c - 1}" '
                    f'id="exist" messageId="HCD6034E"/></valid>')
        elif r == 2:
            d.check(c, '<valid id="contain" value="1 2 3" messageId="HCD6049E"/>')
        elif r == 3:
            d.check(c, NUM, '<valid id="range" min="1" max="12" messageId="HCD6043E"/>')
        elif r == 4:
            d.check(c, NUM, '<valid id="range" min="1" max="12" messageId="HCD6043E"/>',
                    f'<valid id="dateRange" value="MM" checkColumns="{c - 1}" '
                    f'checkColumns2="{c}" messageId="HCD6171E"/>')
        else:
            d.check(c, '<valid id="charSet" value="alphaNumeric"/>', maxlen(20, "HCD6050E"))
    d.check(224, KLV, maxlen(100, "HCD6066E"))

    d.element("KNA00000", "TEG840")
    d.element("KNA00010", "KNA00000", column=3)
    d.element("KNA00020", "KNA00000", column=4, zeroSuppress=1)
    d.element("KNB00000", "TEG840")
    for i, c in enumerate(range(5, 8)):
        d.element(f"KNB000{i + 1}0", "KNB00000", column=c, rejectEmpty=1)
    d.element("KNC00000", "TEG840")
    for c in range(8, 21):
        d.element(f"KNC{c * 10:05d}", "KNC00000", column=c, zeroSuppress=1, rejectEmpty=1)
    d.element("KND00000", "TEG840")
    for i, c in enumerate(range(21, 27)):
        d.element(f"KND000{i + 1}0", "KND00000", column=c)
    d.element("KNF00000", "TEG840")
    for c in range(27, 224):
        d.element(f"KNF{c:05d}", "KNF00000", column=c, rejectEmpty=1)
    return d


def teg830():
    """Kind 004: donors grouped in column 2; a donor's records merge into two pages."""
    d = Definition("TEG830", "1.0", 40)
    kind_checks(d, "004")
    d.check(2, KLV, maxlen(20, "HCD6050E"))
    for c in range(3, 8):
        d.check(c, REQ, KLV, maxlen(100, "HCD6039E"))
    era_date_checks(d, 8)
    for c in range(12, 17):
        d.check(c, KLV, maxlen(50, "HCD6059E"))
    for c in range(17, 21):
        d.check(c, NUM, maxlen(15, "HCD6045E"), AMOUNT)
    d.check(21, REQ, KLV, maxlen(100, "HCD6039E"))
    for c in range(22, 41):
        d.check(c, KLV, maxlen(50, "HCD6059E"))

    d.element("TEG830-1", "TEG830", page=1)
    d.element("WMA00000", "TEG830-1")
    for c in range(3, 17):
        d.element(f"WMA{c * 10:05d}", "WMA00000", column=c)
    d.element("WML00000", "TEG830-1")
    d.element("WML00010", "WML00000")
    for c in range(17, 22):
        d.element(f"WML{c * 10:05d}", "WML00010", column=c, zeroSuppress=1)
    d.element("TEG830-2", "TEG830", page=2)
    d.element("WMN00000", "TEG830-2")
    d.element("WMN00010", "WMN00000")
    for c in range(17, 22):
        d.element(f"WMN{c * 10:05d}", "WMN00010", column=c, zeroSuppress=1)
    return d


def teg800():
    """Kind 001: contracts grouped in column 2; column 49.. hold the producer."""
    d = Definition("TEG800", "1.1", 80)
    kind_checks(d, "001")
    d.check(2, KLV, maxlen(20, "HCD6050E"))
    for c in range(3, 8):
        d.check(c, REQ, KLV, maxlen(100, "HCD6039E"))
    era_date_checks(d, 8)
    for c in range(12, 49):
        d.check(c, NUM, maxlen(15, "HCD6045E"), AMOUNT)
    for c in range(49, 63):
        d.check(c, KLV, maxlen(100, "HCD6039E"))
    era_date_checks(d, 63)  # 63, 64, 65 must agree within a group; 66 the day
    for c in range(67, 81):
        d.check(c, KLV, maxlen(50, "HCD6059E"))

    d.element("WCA00000", "TEG800")
    for c in range(3, 8):
        d.element(f"WCA{c * 10:05d}", "WCA00000", column=c)
    d.element("WCE00000", "TEG800")
    for c in range(8, 49):
        d.element(f"WCE{c * 10:05d}", "WCE00000", column=c, zeroSuppress=1, rejectEmpty=1)
    d.element("WCF00000", "TEG800")
    for c in range(49, 81):
        d.element(f"WCF{c * 10:05d}", "WCF00000", column=c, rejectEmpty=1)
    return d


NAMES = ["山田　太郎", "佐藤　花子", "鈴木　次郎", "高橋　三郎", "田中　桜子", "伊藤　健一"]
TOWNS = ["東京都千代田区", "大阪府大阪市北区", "北海道札幌市中央区", "福岡県福岡市博多区"]


PER_RECORD = (MAX_FILE - 4096) // RECORDS - 2  # bytes of a record without its line end


def pad_to(cols, width):
    """Fills the free text columns so that a record is `width` bytes long."""
    line = ",".join(cols)
    missing = width - len(line.encode("cp932"))
    return line, missing


def widen(cols, free_columns, most_chars, width=PER_RECORD):
    """Appends double-byte text to the free columns (each at most
    `most_chars` characters) until the record is close to `width` bytes."""
    missing = width - len(",".join(cols).encode("cp932"))
    for c in free_columns:
        if missing < 2:
            break
        room = most_chars - len(cols[c])
        add = max(0, min(room, missing // 2))
        cols[c] += "あ" * add
        missing -= 2 * add
    return ",".join(cols)


def write_csv(path, records):
    with open(path, "wb") as f:
        for r in records:
            f.write(r.encode("cp932") + b"\r\n")
    return os.path.getsize(path)


def kind005_records(errors):
    per_record = PER_RECORD
    out = []
    for i in range(RECORDS):
        cols = [""] * 224
        cols[0] = "005"
        cols[2], cols[3] = "5", "6"
        cols[4] = f"{1000000000 + i}"
        cols[5] = NAMES[i % len(NAMES)]
        cols[6] = TOWNS[i % len(TOWNS)] + f"{i % 9 + 1}－{i % 7 + 1}"
        for c in range(7, 19):
            cols[c] = str(16000 + i % 1000)
        cols[19] = str(12 * (16000 + i % 1000))
        cols[20:24] = ["5", "7", "1", "15"]
        cols[24] = corporate_number(f"{700012050000 + i % 100:012d}")
        cols[25] = "日本年金協会"
        cols[223] = "作成担当"
        for c in range(26, 223):
            r = (c - 26) % 6
            cols[c] = ["支払明細", "12000", "2", "4", "9", "AB12"][r]
        if errors:
            # Every record breaks about a dozen single-column checks.
            for c in (3, 4, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24):
                cols[c] = "x"
        line, missing = pad_to(cols, per_record)
        if missing > 0 and not errors:
            # Widen the free text columns (klvString, at most 50 characters).
            for c in range(26, 223, 6):
                if missing <= 0:
                    break
                add = min(missing // 2, 40)
                cols[c] += "あ" * add
                missing -= 2 * add
            line = ",".join(cols)
        out.append(line)
    return out


def kind005_few_errors(clean):
    """The clean records with three typical mistakes: a blank name, a pension
    number that is too short, an era code that does not exist."""
    out = list(clean)
    for index, column, value in ((119, 5, ""), (4000, 4, "12345"), (9998, 2, "7")):
        cols = out[index].split(",")
        cols[column] = value
        out[index] = ",".join(cols)
    return out


def kind004_records():
    out = []
    for i in range(RECORDS):
        donor = i // 1000
        cols = [""] * 40
        cols[0] = "004"
        cols[1] = f"D{donor:04d}"
        cols[2] = NAMES[donor % len(NAMES)]
        cols[3] = TOWNS[donor % len(TOWNS)]
        cols[4] = f"寄附者{donor}"
        cols[5] = "受領団体"
        cols[6] = "所在地"
        cols[7:11] = ["5", "6", "3", "31"]
        for c in range(11, 16):
            cols[c] = f"備考{donor}"
        for c in range(16, 20):
            cols[c] = str(10000 + i)
        cols[20] = f"寄附{i:05d}"
        for c in range(21, 40):
            cols[c] = "明細"
        out.append(widen(cols, range(21, 40), 50))
    return out


def kind001_records():
    out = []
    for i in range(RECORDS):
        group = i // 100
        cols = [""] * 80
        cols[0] = "001"
        cols[1] = f"G{group:05d}"
        for c in range(2, 7):
            cols[c] = f"契約者{group}"
        cols[7:11] = ["5", "6", "4", "1"]
        for c in range(11, 48):
            cols[c] = str(1000 + i % 500)
        for c in range(48, 62):
            cols[c] = f"保険会社{group % 3}"
        cols[62:66] = ["5", "6", "12", "31"]
        for c in range(66, 80):
            cols[c] = "備考"
        out.append(widen(cols, list(range(66, 80)) + list(range(2, 6)), 50))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    outdir = sys.argv[1]
    defs = os.path.join(outdir, "defs")
    for d in (teg840(), teg830(), teg800()):
        d.write(defs)
    clean005 = kind005_records(False)
    sizes = {
        "kind005-clean.csv": write_csv(os.path.join(outdir, "kind005-clean.csv"), clean005),
        "kind005-few-errors.csv": write_csv(os.path.join(outdir, "kind005-few-errors.csv"),
                                            kind005_few_errors(clean005)),
        # The fixed cost of a run: one record.
        "kind005-one.csv": write_csv(os.path.join(outdir, "kind005-one.csv"), clean005[:1]),
        "kind004-donors.csv": write_csv(os.path.join(outdir, "kind004-donors.csv"),
                                        kind004_records()),
        "kind001-groups.csv": write_csv(os.path.join(outdir, "kind001-groups.csv"),
                                        kind001_records()),
        "kind005-errors.csv": write_csv(os.path.join(outdir, "kind005-errors.csv"),
                                        kind005_records(True)),
    }
    for name, size in sizes.items():
        print(f"{name}: {size} bytes")
        if size > MAX_FILE:
            sys.exit(f"{name} is larger than {MAX_FILE} bytes")


if __name__ == "__main__":
    main()
