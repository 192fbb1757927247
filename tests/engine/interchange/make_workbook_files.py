#!/usr/bin/python3
"""Writes the workbooks of the loader's tests with xlwt, a writer that is not ours: the statement
of expenses, the statement of receipts, a sheet without the table's captions, damaged, encrypted and
garbage files and the appropriations workbooks of both layouts. Usage: make_workbook_files.py <folder> [--bench ROWS] (with --bench only a statement and an
appropriations workbook of ROWS data rows each, for the benchmarks)"""
import os
import struct
import sys

import xlwt

try:
    import xlrd
except ImportError:  # the self-check of the encrypted book needs it; the books do not
    xlrd = None

out = sys.argv[1]


def expenses(path):
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Справка")
    s.write_merge(0, 0, 0, 8, "Справка о состоянии лицевого счета получателя")
    s.write(2, 0, "Лицевой счет")
    s.write_merge(2, 2, 1, 2, "л/с 0312-45")
    # the captions; the target article spans two columns in every row
    for col, text in [(0, "ППП"), (1, "ФКР"), (4, "КВР"), (5, "ЭКР"), (6, "Утверждено"), (7, "Профинансировано"),
                      (8, "Прочее 1"), (9, "Прочее 2"), (10, "Прочее 3"), (11, "Кассовый расход"), (12, "Восстановлено")]:
        s.write(4, col, text)
    s.write_merge(4, 4, 2, 3, "КЦСР")
    s.write(5, 1, "всего")
    s.write(6, 0, "1")
    s.write(6, 1, "2")
    s.write_merge(6, 6, 2, 3, "3")
    for col in range(4, 13):
        s.write(6, col, str(col))

    def row(r, codes, amounts):
        for col, code in zip([0, 1, 2, 4, 5], codes):
            if code is not None:
                if col == 2:
                    s.write_merge(r, r, 2, 3, code)
                else:
                    s.write(r, col, code)
        if codes[2] is None:
            s.write_merge(r, r, 2, 3, "")
        for i, a in enumerate(amounts):
            if a is not None:
                s.write(r, 6 + i, a)

    row(7, ["975", "0709", "4529901", "011", "298"], [1000.5, 900, 0, 0, 0, 300.25, 50])
    row(8, ["975", "0709", "4529901", "011", "297"], ["1 234,56", "1234.5", None, None, None, "10,10", None])
    row(9, ["Итого", None, None, None, None], [2234.56, 2134.5, 0, 0, 0, 310.35, 50])
    row(10, ["975", "0709", "4529901", "011", "298"], ["12,5,0", 1, 0, 0, 0, 0, 0])
    row(11, ["975", "0709", None, None, "298"], [-7.25, 0, 0, 0, 0, 0, 0])
    # more than twenty rows without codes end the table: the row after them is not read
    row(33, ["975", "0709", "4529901", "011", "298"], [999, 999, 0, 0, 0, 999, 999])
    book.save(path)


def receipts(path):
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Поступления")
    s.write(1, 0, "Лицевой счет:")
    s.write(1, 1, "04123A56")
    s.write(3, 0, "Код классификации доходов")
    s.write(3, 1, "Поступления")
    s.write(3, 2, "ед. изм.")
    s.write(3, 3, "Возвраты")
    s.write(3, 4, "Зачеты")
    s.write(3, 5, "Уточнения")
    s.write(3, 6, "Остаток")
    # the column-number row: the unit column has no number and goes
    s.write(4, 0, "1")
    s.write(4, 1, "2")
    s.write(4, 2, "")
    s.write(4, 3, "3")
    s.write(4, 4, "4")
    s.write(4, 5, "5")
    s.write(4, 6, "6")
    s.write(5, 0, "18210102010011000110")
    s.write(6, 0, "18210102010011000 110")
    s.write(7, 0, "18210102010011000ABC")
    for r, amounts in [(5, [100, 20, 5, 1]), (6, ["1 000,00", "0,50", "", "2"]), (7, [1, 1, 1, 1])]:
        s.write(r, 1, amounts[0])
        s.write(r, 2, "руб.")
        for i, a in enumerate(amounts[1:]):
            s.write(r, 3 + i, a)
    book.save(path)


def no_table(path):
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Лист1")
    s.write(0, 0, "Лицевой счет")
    s.write(0, 1, "0312")
    s.write(2, 0, "Код")
    s.write(2, 1, "Сумма")
    book.save(path)


def appropriations_b(path):
    """The layout whose first cell is no account caption: data from row 6, the name in column 1,
    the account in column 2, the amount in column 11."""
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Ассигнования")
    s.write_merge(0, 0, 0, 10, "Ассигнования на коммунальные услуги")
    s.write(4, 0, "Учреждение")
    s.write(4, 1, "Счет")
    rows = [
        ("Школа № 5", "03245000012", "4529901", "001", "1 000,50"),
        ("Школа № 5", "03245000012", "4529901", "001", 250.25),      # summed with the row above
        ("Школа № 5", "03245000012", "4529901", "002", 40),
        ("МДОУ д/с 12", "03245000023", "4219900", "003", "300"),
        ("Гимназия  № 7", 3245000034, "4529901", "001", "70.5"),     # the account written as a number
        ("Лицей № 99", "03245000042", "4529901", "002", 99),
        ("Неизвестное учреждение", "03245000052", "4529901", "001", 5),
        ("Неизвестное учреждение", "03245000052", "4529901", "002", 6),
        ("Школа № 5", "03245000015", "4529901", "001", 1),           # an account ending with 5
        ("Школа № 5", "03245000012", "4529901", "001", "12,5,0"),    # a bad amount
        ("Школа № 5", "03245000012", "4529901", "004", 1),           # no such utility
        ("Школа № 5", "03245000012", "ст.4529901", "001", 1),        # an article that is no number
        ("Школа № 5", "", "4529901", "001", 1),                      # no account
    ]
    for i, (name, account, article, kind, amount) in enumerate(rows):
        r = 5 + i
        s.write(r, 0, name)
        s.write(r, 1, account)
        s.write(r, 4, article)
        s.write(r, 7, kind)
        s.write(r, 10, amount)
    book.save(path)


def appropriations_a(path):
    """The layout whose first cell names the personal account: data from row 5, the account in
    column 1, the name in column 2, the amount in column 16."""
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Лист1")
    s.write(0, 0, "Лицевой счет")
    s.write(0, 1, "Наименование")
    rows = [
        ("03245000012", "Школа № 5", "4529901", "003", "2 500,00"),
        ("03245000062", "Школа № 6", "4529901", "003", 10),
        ("03245000062", "Школа № 6", "4529901", "001", 11),
    ]
    for i, (account, name, article, kind, amount) in enumerate(rows):
        r = 4 + i
        s.write(r, 0, account)
        s.write(r, 1, name)
        s.write(r, 4, article)
        s.write(r, 7, kind)
        s.write(r, 15, amount)
    book.save(path)


def debts(path):
    """A yearly debts workbook: article lines, supplier rows with the January opening values in
    columns 3 to 5 and, for month m, the amount presented in column 2m + 4 and paid in 2m + 5."""
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Задолженность")
    s.write_merge(0, 0, 0, 8, "Задолженность перед поставщиками")

    def row(r, name, values):
        s.write(r - 1, 0, name)
        for col, v in values.items():
            s.write(r - 1, col - 1, v)

    row(6, "Статья 223 Коммунальные услуги (тепло)", {})
    row(7, 'ООО "Теплосеть"', {3: 1000, 5: "200,00", 6: 500, 7: 300, 10: "1 000,50"})
    row(8, "Теплосеть", {3: 50})                                   # the January opening value only
    row(9, "ЧП Иванов", {8: 10})
    row(10, "Итого по статье", {3: 1050, 6: 500})
    row(11, "Статья 225 Работы (ремонт)", {})
    row(12, "Неизвестный поставщик", {6: 7, 29: 3})
    row(13, "Другой неизвестный", {6: 1})
    row(14, "Третий неизвестный", {6: 2})
    row(15, "Статья 999 Неизвестная", {})
    row(16, 'ООО "Теплосеть"', {12: "abc", 13: 4})
    row(1200, "ИП Иванов", {28: 100})                             # past the old fixed end of the sheet
    book.save(path)


def no_debts(path):
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Задолженность")
    s.write(5, 0, "Статья 223 Коммунальные услуги")
    s.write(6, 0, 'ООО "Теплосеть"')
    book.save(path)


def bench(rows):
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Справка")
    s.write(2, 0, "Лицевой счет")
    s.write_merge(2, 2, 1, 2, "л/с 0312-45")
    for col, text in enumerate(["ППП", "ФКР", "КЦСР", "КВР", "ЭКР", "1", "2", "3", "4", "5", "6", "7"]):
        s.write(4, col, text)
    for i in range(rows):
        r = 5 + i
        for col, code in enumerate(["975", "0709", "4529901", "011", "298"]):
            s.write(r, col, code)
        for k in range(7):
            s.write(r, 5 + k, (i % 1000) + k * 0.25)
    book.save(os.path.join(out, "statement_bench.xls"))
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("Ассигнования")
    s.write(0, 0, "Ассигнования")
    for i in range(rows):
        r = 5 + i
        s.write(r, 0, "Школа № 5")
        s.write(r, 1, "03245000012")
        s.write(r, 4, "4529901")
        s.write(r, 7, "00%d" % (1 + i % 3))
        s.write(r, 10, "%d,%02d" % (i % 1000, i % 100))
    book.save(os.path.join(out, "appropriations_bench.xls"))


if len(sys.argv) > 3 and sys.argv[2] == "--bench":
    bench(int(sys.argv[3]))
    sys.exit(0)

expenses(os.path.join(out, "statement.xls"))
debts(os.path.join(out, "debts.xls"))
no_debts(os.path.join(out, "no_debts.xls"))
appropriations_b(os.path.join(out, "appropriations.xls"))
appropriations_a(os.path.join(out, "appropriations_a.xls"))
receipts(os.path.join(out, "receipts.xls"))
no_table(os.path.join(out, "no_table.xls"))
with open(os.path.join(out, "damaged.xls"), "wb") as f:
    f.write(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\x00" * 40 + b"broken")


def encrypted(path):
    """A statement whose workbook stream carries a FILEPASS record (RC4 encryption header) right
    after its BOF record, as a book saved with a password to open begins; xlwt writes no encrypted
    books, so the record is put in by hand. xlrd must take it for an encrypted book."""
    book = xlwt.Workbook(encoding="utf-8")
    book.add_sheet("Лист1").write(0, 0, "Справка")
    stream = book.get_biff_data()
    bof_end = 4 + struct.unpack_from("<H", stream, 2)[0]
    body = struct.pack("<HHH", 1, 1, 1) + bytes(range(16)) + bytes(16) + bytes(16)
    filepass = struct.pack("<HH", 0x002F, len(body)) + body
    doc = xlwt.CompoundDoc.XlsDoc()
    doc.save(path, stream[:bof_end] + filepass + stream[bof_end:])
    if xlrd is None:
        return
    try:
        xlrd.open_workbook(path)
        sys.exit("xlrd read the encrypted book")
    except xlrd.XLRDError as e:
        if "encrypted" not in str(e).lower():
            raise


encrypted(os.path.join(out, "encrypted.xls"))
# A good statement cut short: the compound document ends inside the workbook stream.
with open(os.path.join(out, "statement.xls"), "rb") as f:
    whole = f.read()
with open(os.path.join(out, "truncated.xls"), "wb") as f:
    f.write(whole[: len(whole) // 2])
# Not a workbook at all, under the name of one.
with open(os.path.join(out, "garbage.xls"), "wb") as f:
    f.write(bytes((i * 37 + 11) % 256 for i in range(3000)))
