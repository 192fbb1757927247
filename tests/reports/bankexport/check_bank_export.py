#!/usr/bin/env python3
"""Independent check of a bank or Treasury export file against the layouts of its format.

Usage: check_bank_export.py <format> <Windows|DOS> <file>
       check_bank_export.py --stdin
The second form checks one file per line read, "<format>\t<Windows|DOS>\t<file>", and answers each
with the number of lines it found wrong, then those lines (0: the file passes); the tests start it
once and check every file they write through it.
format: clientbank, sberbank, plain, pp200501, pp200508, pp200512, pp200601, pp200707,
        zs200512, zs200707, txpp120101, txpp120701, txpp130701, txza090101, txza090925,
        txza100701, txza120101, txzr090101, txzr090810, txzr100701, txzr110101, txzr120101,
        txzr120701, txzr130701, txzr140101_121, txzr140101_122, txzr140101_130, txzr140101_140,
        txzr150101, txzs090101, txzs090101_t1, txzs090101_t3 (the regional variants of 2009.1.0 and
        2009.3.0), txzs090810, txzs100701, txzs120101, txzs130701, txzv090101, txzv090810,
        txzv100701, txzv110101, txzv120101, txzv120701, txzv130701, txuf090101, txuf090810,
        txuf090925, txuf100701, txuf120101, txsk (state contract information), txiu_e and txiu_t
        (its execution and its termination).
The layouts are held here as data; nothing is shared with the program that wrote the file.
"""
import re
import subprocess
import sys
import traceback

# The client-bank exchange file: the header keys in order, then per document the keys in order;
# a key in parentheses may be missing, a group in brackets is one of its shapes.
CLIENT_BANK_HEADER = ["1CClientBankExchange", "ВерсияФормата", "Кодировка", "Отправитель", "Получатель",
                      "ДатаСоздания", "ВремяСоздания", "ДатаНачала", "ДатаКонца", "РасчСчет", "Документ"]
BANK_DIRECT = ["РасчСчет", "Банк1", "Банк2", "БИК", "Корсчет"]
BANK_THROUGH = ["2", "3", "4", "РасчСчет", "Банк1", "Банк2", "БИК", "Корсчет"]
TAX_BLOCK = ["СтатусСоставителя", "ПоказательКБК", "ОКАТО", "ПоказательОснования", "ПоказательПериода",
             "ПоказательНомера", "ПоказательДаты", "ПоказательТипа"]

# The fixed-width line: (position from 1, width, kind); kinds: a literal, "num" digits, "date"
# eight digits, "blank", "text".
SBERBANK = [
    (1, 1, "R"), (2, 6, "num"), (8, 8, "date"), (16, 10, "blank"), (26, 9, "num"), (35, 20, "num"),
    (55, 20, "num"), (75, 3, "num"), (78, 8, "date"), (86, 2, "01"), (88, 9, "num"), (97, 20, "num"),
    (117, 20, "num"), (137, 18, "num"), (155, 1, "text"), (156, 12, "text"), (168, 9, "text"),
    (177, 160, "text"), (337, 12, "text"), (349, 12, "text"), (361, 160, "text"), (521, 210, "text"),
    (731, 8, "date"), (739, 8, "blank"), (747, 8, "date"), (755, 8, "blank"), (763, 2, "text"),
    (765, 20, "text"), (785, 11, "text"), (796, 2, "text"), (798, 10, "text"), (808, 15, "text"),
    (823, 10, "text"), (833, 2, "text"), (835, 3, "blank"), (838, 2, "blank"), (840, 8, "blank"),
    (848, 18, "blank"), (866, 4, "1101"), (870, 2, "00"), (872, 3, "000"), (875, 2, "00"), (877, 1, "0"),
    (878, 11, "blank"),
]
SBERBANK_LENGTH = 888

PLAIN_FIELDS = 22

# Early Treasury files: header line, fields of "PP" and of "PPST" (the record name included).
TREASURY = {
    "pp200501": ("MFRF|2005.01||||", 42, 1 + 4 + 5),
    "pp200508": ("FK|2005.08||||", 42, 1 + 4 + 9),
    "pp200601": ("FK|2006.01||||", 42, 1 + 4 + 9),
    "pp200512": ("FK|2005.12||||", 43, 1 + 4 + 10),
    "pp200707": ("FK|2007.07||||", 43, 1 + 4 + 10),
    "zs200512": ("FK|2005.12||||", 48, 1 + 4 + 6),
    "zs200707": ("FK|2007.07||||", 48, 1 + 4 + 6),
}
# Treasury exchange files of 2008 to 2015: per record the slots in order (the tag is slot 1), each
# with the format numbers N that have it ("all", or a (first, last) range) and a check of its value:
# "date", "amount", "int" (no leading zero), "digit01", a literal, or None (any text). A fourth
# element names the condition under which the slot is filled; where it fails the slot must be empty:
# "wide" (N < 6 or a full request), "full7" (N >= 7 and a full request), "full7only" (N = 7 and a
# full request), "full" (a full request). The numbers may also be a
# list of ranges.
ALL = "all"
TREASURY_2008 = {
    "txpp120101": ("TXPP120101", 8), "txpp120701": ("TXPP120701", 9), "txpp130701": ("TXPP130701", 11),
    "txza090101": ("TXZA090101", 1), "txza090925": ("TXZA090925", 4), "txza100701": ("TXZA100701", 6),
    "txza120101": ("TXZA120101", 8),
    "txzr090101": ("TXZR090101", 1), "txzr090810": ("TXZR090810", 3), "txzr100701": ("TXZR100701", 6),
    "txzr110101": ("TXZR110101", 7), "txzr120101": ("TXZR120101", 8), "txzr120701": ("TXZR120701", 9),
    "txzr130701": ("TXZR130701", 11), "txzr140101_121": ("TXZR140101", 12), "txzr140101_122": ("TXZR140101", 12),
    "txzs090101": ("TXZS090101", 1), "txzs090101_t1": ("TXZS090101", 1), "txzs090101_t3": ("TXZS090101", 1),
    "txzs090810": ("TXZS090810", 3), "txzs100701": ("TXZS100701", 6), "txzs120101": ("TXZS120101", 8),
    "txzs130701": ("TXZS130701", 11),
    "txzv090101": ("TXZV090101", 1), "txzv090810": ("TXZV090810", 3), "txzv100701": ("TXZV100701", 6),
    "txzv110101": ("TXZV110101", 7), "txzv120101": ("TXZV120101", 8), "txzv120701": ("TXZV120701", 9),
    "txzv130701": ("TXZV130701", 11),
    "txuf090101": ("TXUF090101", 1), "txuf090810": ("TXUF090810", 3), "txuf090925": ("TXUF090925", 4),
    "txuf100701": ("TXUF100701", 6), "txuf120101": ("TXUF120101", 8),
    "txsk": ("2008.11", 0), "txiu_e": ("2008.11", 0), "txiu_t": ("2008.11", 0),
    "txzr140101_130": ("TXZR140101", 13), "txzr140101_140": ("TXZR140101", 14), "txzr150101": ("TXZR150101", 16),
}
TREASURY_2008_RECORDS = {
    "FK": [("tag", ALL, "FK"), ("code", ALL, "format"), ("empty3", ALL, ""), ("empty4", ALL, ""),
           ("empty5", ALL, "")],
    "FROM": [("tag", ALL, "FROM"), ("budget level", ALL, "level"), ("rpbs", ALL, None), ("name", ALL, None),
             ("cancellations' empty 5", ("txza", 4, None), ""), ("cancellations' empty 6", ("txza", 4, None), "")],
    "TO": [("tag", ALL, "TO"), ("office code", ALL, None), ("office name", ALL, None)],
    "PP": [("tag", ALL, "PP"), ("date", ALL, "date"), ("count", ALL, "int"), ("total", ALL, "amount")],
    "PPT": [("tag", ALL, "PPT"), ("number", ALL, "number"), ("date", ALL, "date"), ("amount", ALL, "amount"),
            ("payment kind", ALL, None), ("operation kind", ALL, None), ("payer inn", ALL, None),
            ("payer kpp", ALL, None), ("payer name", ALL, None), ("payer account", ALL, None),
            ("payer bik", ALL, None), ("payer bank", ALL, None), ("payer corr", ALL, None),
            ("recipient inn", ALL, None), ("recipient kpp", ALL, None), ("recipient name", ALL, None),
            ("recipient account", ALL, None), ("recipient bik", ALL, None), ("recipient bank", ALL, None),
            ("recipient corr", ALL, None), ("empty21", ALL, ""), ("priority", ALL, None),
            ("purpose", ALL, "nodollar"), ("status", ALL, None), ("kbk", ALL, None), ("okato", ALL, None),
            ("basis", ALL, None), ("tax period", ALL, None), ("declaration number", ALL, None),
            ("declaration date", ALL, "date0"), ("payment type", ALL, None), ("empty32", ALL, ""),
            ("office code", ALL, "office"), ("office name", ALL, None), ("rpbs", ALL, None),
            ("payer for treasury", ALL, None), ("payer personal account", ALL, None),
            ("recipient personal account", ALL, None), ("kpp flag", ALL, "digit01"), ("one", ALL, "1")],
    "ZA": [("tag", ALL, "ZA"), ("empty2", ALL, ""), ("empty3", (4, None), ""), ("number", ALL, "number"),
           ("date", ALL, "date"), ("name", ALL, None), ("rpbs", ALL, None), ("personal account", ALL, None),
           ("ppp name", ALL, None), ("ppp code", ALL, None), ("budget", ALL, None), ("finance body", ALL, None),
           ("office name", ALL, None), ("office code", ALL, "office"), ("request code", ALL, "requestcode"),
           ("request number", ALL, None), ("registration date", ALL, "date"), ("note", ALL, "note"),
           ("director position", ALL, None), ("director", ALL, None), ("accountant position", ALL, None),
           ("accountant", ALL, None), ("date again", ALL, "date"), ("empty24", ALL, ""), ("empty25", ALL, ""),
           ("empty26", ALL, ""), ("empty27", ALL, ""), ("empty28", ALL, "")],
    "ZR": [("tag", ALL, "ZR"), ("empty2", ALL, ""), ("request type", (6, None), "requesttype"),
           ("number", ALL, "stripped"), ("date", ALL, "date"), ("rpbs", ALL, None), ("name", ALL, None),
           ("personal account", ALL, None), ("payer inn", (6, None), None), ("payer kpp", (6, None), None),
           ("ppp code", ALL, None), ("ppp name", ALL, None, "wide"), ("budget", ALL, None),
           ("finance body", ALL, None), ("finance body okpo", (12, None), None), ("office code", ALL, "office"),
           ("office name", ALL, None), ("execution date", ALL, "date"), ("empty19", [(9, 9), (12, None)], ""),
           ("obligation", ALL, None), ("empty21", ALL, ""), ("empty22", ALL, ""), ("empty23", (12, None), ""),
           ("amount", ALL, "amount"), ("currency", ALL, "643"), ("zero", ALL, "0.00", "full7"),
           ("advance", ALL, "digit01"), ("vat", (1, 11), "amount0"), ("priority", ALL, None),
           ("payment kind", ALL, None), ("purpose", ALL, "nodollar"), ("basis kind", (1, 5), "basiskind"),
           ("basis number", (1, 5), None), ("basis date", (1, 5), "date"), ("basis text", (1, 5), None),
           ("recipient name", ALL, None), ("recipient inn", ALL, "inn"), ("recipient kpp", ALL, None),
           ("recipient personal account", ALL, None, "wide"), ("recipient account", ALL, None),
           ("recipient bank", ALL, None), ("recipient bik", ALL, None), ("recipient corr", ALL, None),
           ("status", ALL, None), ("kbk", ALL, None), ("territory", ALL, None), ("basis", ALL, None),
           ("tax period", ALL, None), ("declaration number", ALL, None), ("declaration date", ALL, "date0"),
           ("payment type", ALL, None), ("director position", ALL, None, "wide"), ("director", ALL, None),
           ("accountant position", ALL, None, "wide"), ("accountant", ALL, None), ("date again", ALL, "date"),
           ("empty57", ALL, ""), ("empty58", ALL, ""), ("empty59", ALL, ""), ("empty60", ALL, ""),
           ("empty61", ALL, "")],
    "ZROSN": [("tag", ALL, "ZROSN"), ("short", (9, None), "short"), ("kind", ALL, "basisoruin"),
              ("number", ALL, None), ("date", ALL, "date"), ("text", ALL, None, "full")],
    "ZROSN:contract": [("tag", ALL, "ZROSN"), ("kind", ALL, "contractkind"), ("code", ALL, None),
                       ("date", ALL, "date"), ("comment", ALL, None, "full")],
    "ZRST": [("tag", ALL, "ZRST"), ("source", ALL, None), ("kind", ALL, "kindcode"), ("classification", ALL, "kbk"),
             ("recipient kind", ALL, "kindcode", "wide"), ("recipient classification", ALL, "kbk", "wide"),
             ("payer target", ALL, None), ("recipient target", ALL, None, "wide"), ("amount", ALL, "amount"),
             ("zero", ALL, "zeroopt", "full7only"), ("purpose", ALL, None, "wide"), ("note", ALL, None, "wide")],
    "ZS": [("tag", ALL, "ZS"), ("empty2", ALL, ""), ("number", ALL, "stripped"), ("date", ALL, "date"),
           ("budget", ALL, None), ("finance body", ALL, None), ("ppp name", ALL, None), ("ppp code", ALL, None),
           ("name", ALL, None), ("rpbs", ALL, None), ("personal account", ALL, None), ("office name", ALL, None),
           ("office code", ALL, None), ("limit date", ALL, "date"), ("obligation", ALL, None),
           ("director position", ALL, "trimmed"), ("director", ALL, None), ("accountant position", ALL, None),
           ("accountant", ALL, None), ("date again", ALL, "date"), ("person position", ALL, None),
           ("person", ALL, None), ("identity kind", ALL, "identity"), ("identity number", ALL, "trimmed"),
           ("identity issuer", ALL, None), ("identity date", ALL, "date"), ("amount", ALL, "amount"),
           ("empty28", ALL, ""), ("empty29", ALL, ""), ("empty30", ALL, ""), ("empty31", ALL, ""),
           ("empty32", ALL, "")],
    "ZSCH1": [("tag", ALL, "ZSCH1"), ("sum", ALL, "amount"), ("cheque number", ALL, None),
              ("cheque series", ALL, None), ("receipt date", ALL, "date"), ("valid until", ALL, "date"),
              ("symbol", ALL, "symbol")],
    "ZSCH2": [("tag", ALL, "ZSCH2"), ("source", ALL, "source"), ("classification", ALL, "kbk"),
              ("kind", ALL, "kindcode"), ("target", ALL, "target"), ("amount", ALL, "amount"),
              ("description", ALL, None), ("note", ALL, "targetnote")],
    "ZV": [("tag", ALL, "ZV"), ("empty2", ALL, ""), ("number", ALL, "stripped"), ("date", ALL, "date"),
           ("name", ALL, None), ("rpbs", ALL, None), ("personal account", ALL, None), ("payer inn", ALL, None),
           ("payer kpp", ALL, None), ("ppp name", ALL, None), ("ppp code", ALL, None), ("budget", ALL, None),
           ("finance body", ALL, None), ("office code", ALL, "office"), ("office name", ALL, None),
           ("director position", ALL, "trimmed"), ("director", ALL, None), ("accountant position", ALL, None),
           ("accountant", ALL, None), ("date again", ALL, "date"), ("empty21", ALL, ""), ("empty22", ALL, ""),
           ("empty23", ALL, ""), ("empty24", ALL, ""), ("empty25", ALL, "")],
    # Written without the separator after its purpose.
    "ZVDOC": [("tag", ALL, "ZVDOC"), ("kind", ALL, "kindcode"), ("classification", ALL, "kbk"),
              ("target", (8, None), None), ("source", ALL, "source"), ("okato", ALL, None),
              ("amount", ALL, "amount"), ("currency", ALL, "643"), ("amount again", ALL, "sameamount"),
              ("priority", ALL, None), ("payment kind", ALL, None), ("purpose", ALL, None)],
    "ZVDOCOSN": [("tag", ALL, "ZVDOCOSN"), ("kind", ALL, "basiskind"), ("number", ALL, None), ("date", ALL, "date")],
    "ZVDOCPOL": [("tag", ALL, "ZVDOCPOL"), ("name", ALL, None), ("inn", ALL, "orzero"), ("kpp", ALL, "orzero"),
                 ("personal account", ALL, None), ("account", ALL, None), ("bank", ALL, None), ("bik", ALL, None),
                 ("corr", ALL, None)],
    "UF": [("tag", ALL, "UF"), ("empty2", ALL, ""), ("number", ALL, "stripped"), ("date", ALL, "date"),
           ("name", ALL, None), ("rpbs", ALL, None), ("personal account", ALL, None), ("ppp name", ALL, None),
           ("ppp code", ALL, None), ("budget", ALL, None), ("finance body", ALL, None), ("empty12", ALL, ""),
           ("office name", ALL, None), ("office code", ALL, "office"), ("empty15", (6, None), ""),
           ("request number", ALL, None), ("request date", ALL, "date"), ("name of the side", ALL, None),
           ("inn", ALL, None), ("kpp", ALL, None), ("identity", ALL, None), ("account", ALL, None),
           ("director position", ALL, "trimmed"), ("director", ALL, None), ("accountant position", ALL, None),
           ("accountant", ALL, None), ("address", ALL, None), ("date again", ALL, "date"), ("empty29", ALL, ""),
           ("empty30", ALL, ""), ("empty31", ALL, ""), ("empty32", ALL, ""), ("empty33", ALL, ""),
           ("empty34", ALL, "")],
    "UFPP": [("tag", ALL, "UFPP"), ("line", ALL, "int"), ("empty3", ALL, ""), ("type code", ALL, "doctype"),
             ("type", ALL, "doctypename"), ("number", ALL, "stripped"), ("date", ALL, "date"), ("name", ALL, None),
             ("inn", ALL, None), ("kpp", ALL, None), ("okato", ALL, None), ("personal account", (1, 7), None),
             ("classification", ALL, "kbk"), ("kind", ALL, "kindcode"), ("target", ALL, None),
             ("amount", ALL, "amount"), ("purpose", ALL, None), ("empty18", ALL, ""), ("empty19", ALL, ""),
             ("note", ALL, None)],
    "UFPP_N": [("tag", ALL, "UFPP_N"), ("initial line", ALL, "initialline"), ("name", ALL, None), ("inn", ALL, None),
               ("kpp", ALL, None), ("okato", ALL, None), ("personal account", ALL, None),
               ("classification", ALL, "kbk"), ("kind", ALL, "kindcode"), ("target", ALL, None),
               ("amount", ALL, "amount0"), ("purpose", ALL, None), ("empty13", ALL, "")],
    "FROM:contract": [("tag", ALL, "FROM"), ("empty2", ALL, ""), ("empty3", ALL, ""), ("rpbs", ALL, None),
                      ("name", ALL, None)],
    "SK": [("tag", ALL, "SK"), ("inn", ALL, None), ("kpp", ALL, None), ("office code", ALL, "office"),
           ("office name", ALL, None), ("country", ALL, "Российская Федерация"), ("budget", ALL, "budgetname"),
           ("budget kind", ALL, "twodigits"), ("other funds", ALL, None), ("placing", ALL, "int"),
           ("auction date", ALL, "date"), ("basis date", ALL, "date"), ("contract", ALL, "numbered"),
           ("contract date", ALL, "date"), ("contract sum", ALL, "amount"), ("term", ALL, "monthyear"),
           ("code", ALL, None), ("currency", ALL, "643"), ("notice", ALL, None), ("empty20", ALL, ""),
           ("empty21", ALL, ""), ("type", ALL, "digit01"), ("empty23", ALL, ""), ("change basis", ALL, None),
           ("year 1", ALL, "year"), ("year 2", ALL, "year"), ("year 3", ALL, "year"), ("year 4", ALL, "year"), ("year 5", ALL, "year"), ("year 6", ALL, "year"), ("year 7", ALL, "year"), ("year 8", ALL, "year"), ("year 9", ALL, "year"), ("director", ALL, None), ("date", ALL, "date"),
           ("empty36", ALL, ""), ("empty37", ALL, ""), ("empty38", ALL, ""), ("empty39", ALL, ""),
           ("empty40", ALL, ""), ("empty41", ALL, ""), ("change kind", ALL, None), ("mark", ALL, "П")],
    "SKR1": [("tag", ALL, "SKR1"), ("kbk 1-4", ALL, "digits4"), ("kbk 5-11", ALL, "digits7"), ("kbk 12-14", ALL, "digits3"),
             ("kosgu", ALL, None), ("sum 1", ALL, "amount0"), ("sum 2", ALL, "amount0"), ("sum 3", ALL, "amount0"), ("sum 4", ALL, "amount0"), ("sum 5", ALL, "amount0"), ("sum 6", ALL, "amount0"), ("sum 7", ALL, "amount0"), ("sum 8", ALL, "amount0"), ("sum 9", ALL, "amount0"), ("deficit", ALL, "flag1")],
    "SKR2": [("tag", ALL, "SKR2"), ("kosgu", ALL, None), ("sum 1", ALL, "amount0"), ("sum 2", ALL, "amount0"), ("sum 3", ALL, "amount0"), ("sum 4", ALL, "amount0"), ("sum 5", ALL, "amount0"), ("sum 6", ALL, "amount0"), ("sum 7", ALL, "amount0"), ("sum 8", ALL, "amount0"), ("sum 9", ALL, "amount0")],
    "SKR3": [("tag", ALL, "SKR3"), ("number", ALL, "sequence"), ("name", ALL, None), ("product code", ALL, None),
             ("unit", ALL, None), ("price", ALL, "amount"), ("quantity", ALL, None), ("sum", ALL, "amount")],
    "SKR4": [("tag", ALL, "SKR4"), ("one", ALL, "1"), ("name", ALL, None), ("country", ALL, "Россия"),
             ("currency", ALL, "643"), ("address", ALL, None), ("inn", ALL, None), ("kpp", ALL, None),
             ("empty9", ALL, ""), ("empty10", ALL, "")],
    "IU": [("tag", ALL, "IU"), ("empty2", ALL, ""), ("date", ALL, "date"), ("name", ALL, None), ("rpbs", ALL, None),
           ("inn", ALL, None), ("kpp", ALL, None), ("office code", ALL, "office"), ("office name", ALL, None),
           ("contract date", ALL, "date"), ("contract code", ALL, None), ("empty12", ALL, ""),
           ("register number", ALL, None), ("execution date", ALL, "date"), ("confirmation date", ALL, "date"),
           ("16", ALL, "iu16"), ("17", ALL, "iu17"), ("18", ALL, "iu18"), ("19", ALL, "iu19"), ("20", ALL, "iu20"),
           ("21", ALL, "iu21"), ("empty22", ALL, ""), ("director", ALL, None), ("date again", ALL, "date"),
           ("empty25", ALL, ""), ("empty26", ALL, ""), ("empty27", ALL, ""), ("empty28", ALL, ""),
           ("empty29", ALL, ""), ("empty30", ALL, "")],
    "PPST": [("tag", ALL, "PPST"), ("classification", ALL, "kbk"), ("kind", ALL, "kindcode"),
             ("payer target", ALL, None), ("recipient target", ALL, None), ("amount", ALL, "amount"),
             ("one", ALL, "1"), ("month", ALL, "month"), ("empty9", ALL, ""), ("source", ALL, "source")],
}
# The order of records: the header block once, then the document groups.
TREASURY_2008_HEADER = ["FK", "FROM", "TO"]
TREASURY_2008_GROUPS = {"txpp": ("PPT", ["PPST"]), "txza": ("ZA", []), "txzr": ("ZR", ["ZROSN", "ZRST"]),
                       "txuf": ("UF", ["UFPP", "UFPP_N"]),
                       "txsk": ("SK", ["SKR1", "SKR2", "SKR3", "SKR4"]), "txiu": ("IU", []),
                       "txzs": ("ZS", ["ZSCH1", "ZSCH2"]), "txzv": ("ZV", ["ZVDOC", "ZVDOCOSN", "ZVDOCPOL"])}
# Records that end with their last field, without a separator after it.
UNCLOSED = ("ZVDOC",)
# The families whose every document has at least one record after its first.
TREASURY_2008_FOLLOWED = ("txpp", "txzr", "txzv", "txsk")
# State-contract files: one document each, with a header of their own.
CONTRACT_FAMILIES = ("txsk", "txiu")
CONTRACT_BUDGETS = ["", "федеральный бюджет", "бюджет Пенсионного фонда Российской Федерации",
                    "бюджет Фонда обязательного медицинского страхования Российской Федерации",
                    "бюджет Фонда социального страхования Российской Федерации"]
# The regional variants send to one fixed office.
REGIONAL_OFFICE = ["4045", ""]
BASIS_KINDS = ["государственный контракт", "договор", "счет", "накладная", "акт выполненных работ", "счет-фактура",
               "другое"]

KNOWN_WORD = {"zs200512": "Сидорова", "zs200707": "Сидорова"}
KNOWN_WORD.update((fmt, "Сидорова") for fmt in TREASURY_2008 if fmt.startswith("txzs"))
KNOWN_WORD.update((fmt, "Возврат") for fmt in TREASURY_2008 if fmt.startswith("txzv"))
KNOWN_WORD.update((fmt, "Уточнение") for fmt in TREASURY_2008 if fmt.startswith("txuf"))
KNOWN_WORD.update((fmt, "Управление") for fmt in TREASURY_2008 if fmt[:4] in ("txsk", "txiu"))
ENCODINGS = {"Windows": "CP1251", "DOS": "CP866"}

errors = []


def fail(text):
    errors.append(text)


def decode_with_iconv(path, page):
    run = subprocess.run(["iconv", "-f", page, "-t", "UTF-8", path], capture_output=True)
    if run.returncode != 0:
        return None
    return run.stdout.decode("utf-8")


def check_client_bank(text, code_page):
    lines = text.split("\r\n")
    if lines[-1] != "":
        fail("the file does not end with CR LF")
    lines = lines[:-1]
    keys = [line.split("=", 1)[0] for line in lines]
    if keys[:len(CLIENT_BANK_HEADER)] != CLIENT_BANK_HEADER:
        fail("header keys %r" % keys[:len(CLIENT_BANK_HEADER)])
    if "Кодировка=" + code_page not in lines:
        fail("Кодировка does not name " + code_page)
    if lines[-1] != "КонецФайла":
        fail("no КонецФайла at the end")
    body = lines[len(CLIENT_BANK_HEADER):-1]
    sections = 0
    i = 0
    while i < len(body):
        if body[i] != "СекцияДокумент=Платежное поручение":
            fail("section starts with %r" % body[i])
            return
        end = body.index("КонецДокумента", i)
        check_section([line.split("=", 1) for line in body[i + 1:end]])
        sections += 1
        i = end + 1
    if sections == 0:
        fail("no documents")


def check_section(pairs):
    keys = [p[0] for p in pairs]
    values = dict((p[0], p[1] if len(p) > 1 else "") for p in pairs)
    pos = 0

    def expect(key, optional=False):
        nonlocal pos
        if pos < len(keys) and keys[pos] == key:
            pos += 1
            return True
        if not optional:
            fail("expected %s at %d, found %r" % (key, pos, keys[pos] if pos < len(keys) else None))
        return False

    for key in ["Номер", "Дата", "Сумма", "ПлательщикСчет", "ПлательщикИНН"]:
        expect(key)
    expect("ПлательщикКПП", True)
    expect("Плательщик")
    expect("Плательщик1")
    for side in ["Плательщик", "Получатель"]:
        if pos < len(keys) and keys[pos] == side + "2":
            for key in BANK_THROUGH:
                expect(side + key)
        else:
            for key in BANK_DIRECT:
                expect(side + key)
        if side == "Плательщик":
            expect("ПолучательСчет")
            expect("ПолучательИНН")
            expect("ПолучательКПП", True)
            expect("Получатель")
            expect("Получатель1")
    expect("ВидПлатежа")
    expect("ВидОплаты", True)
    expect("Очередность", True)
    if pos < len(keys) and keys[pos] == TAX_BLOCK[0]:
        for key in TAX_BLOCK:
            expect(key)
    expect("НазначениеПлатежа")
    n = 0
    while pos < len(keys) and keys[pos].startswith("НазначениеПлатежа"):
        n += 1
        if keys[pos] != "НазначениеПлатежа%d" % n:
            fail("purpose line %r" % keys[pos])
        if len(values[keys[pos]]) > 50 or not values[keys[pos]]:
            fail("purpose line of %d characters" % len(values[keys[pos]]))
        pos += 1
    if n > 6:
        fail("more than six purpose lines")
    if pos != len(keys):
        fail("unexpected keys %r" % keys[pos:])
    if not re.fullmatch(r"\d+\.\d\d", values.get("Сумма", "")):
        fail("Сумма %r" % values.get("Сумма"))
    if not re.fullmatch(r"\d\d\.\d\d\.\d{4}", values.get("Дата", "")):
        fail("Дата %r" % values.get("Дата"))


def check_sberbank(text):
    lines = text.split("\r\n")
    if lines[-1] != "":
        fail("the file does not end with CR LF")
    for n, line in enumerate(lines[:-1], 1):
        if len(line) != SBERBANK_LENGTH:
            fail("line %d has %d characters" % (n, len(line)))
            continue
        position = 1
        for start, width, kind in SBERBANK:
            if start != position:
                fail("layout gap at %d" % start)
            position = start + width
            value = line[start - 1:start - 1 + width]
            if kind == "num" and not value.isdigit():
                fail("line %d field at %d: %r is not digits" % (n, start, value))
            elif kind == "date" and not re.fullmatch(r"\d{8}", value):
                fail("line %d field at %d: %r is no date" % (n, start, value))
            elif kind == "blank" and value.strip():
                fail("line %d field at %d: %r is not blank" % (n, start, value))
            elif kind not in ("num", "date", "blank", "text") and value != kind:
                fail("line %d field at %d: %r instead of %r" % (n, start, value, kind))
        if int(line[1:7]) != n:
            fail("line %d counts %s" % (n, line[1:7]))
        if position != SBERBANK_LENGTH + 1:
            fail("layout ends at %d" % position)


def check_plain(text):
    if text.endswith("\r\n"):
        fail("a line break after the last record")
    for n, record in enumerate(text.split("\r\n"), 1):
        if "\r" in record or "\n" in record:
            fail("record %d spans lines" % n)
        if not record.endswith("#"):
            fail("record %d does not end with #" % n)
        fields = record.split("#")[:-1]
        if len(fields) != PLAIN_FIELDS:
            fail("record %d has %d fields" % (n, len(fields)))
            continue
        if fields[2] != "RUR" or fields[19] != "  .  .    ":
            fail("record %d fixed fields %r %r" % (n, fields[2], fields[19]))
        if len(fields[0]) > 5:
            fail("record %d number %r" % (n, fields[0]))
        if not re.fullmatch(r"\d+\.\d\d", fields[3]):
            fail("record %d amount %r" % (n, fields[3]))


def check_treasury(text, fmt):
    header, pp_fields, ppst_fields = TREASURY[fmt]
    lines = text.split("\r\n")
    if lines[-1] != "":
        fail("the file does not end with CR LF")
    lines = lines[:-1]
    if lines[0] != header:
        fail("header %r" % lines[0])
    documents = 0
    last = None
    for n, line in enumerate(lines[1:], 2):
        if not line.endswith("|"):
            fail("line %d does not end with |" % n)
        fields = line.split("|")[:-1]
        if fields[0] == "PP":
            documents += 1
            if len(fields) != pp_fields:
                fail("line %d: PP with %d fields instead of %d" % (n, len(fields), pp_fields))
            amount = fields[4]
            money = r"\d+\.\d\d" if fmt == "pp200501" or fmt.startswith("zs") else r"\d+"
            if not re.fullmatch(money, amount):
                fail("line %d: amount %r" % (n, amount))
            if fields[2] and not re.fullmatch(r"\d\d\.\d\d\.\d{4}", fields[2]):
                fail("line %d: date %r" % (n, fields[2]))
        elif fields[0] == "PPST":
            if last is None:
                fail("line %d: PPST before PP" % n)
            if len(fields) != ppst_fields:
                fail("line %d: PPST with %d fields instead of %d" % (n, len(fields), ppst_fields))
        else:
            fail("line %d: record %r" % (n, fields[0]))
        last = fields[0]
    if documents == 0:
        fail("no documents")


def present(numbers, n, fmt):
    """numbers: ALL, (first, last) or (family, first, last); last None means no upper bound."""
    if numbers == ALL:
        return True
    if isinstance(numbers, list):
        return any(present(r, n, fmt) for r in numbers)
    if isinstance(numbers[0], str):
        if not fmt.startswith(numbers[0]):
            return False
        numbers = numbers[1:]
    return numbers[0] <= n <= (numbers[1] if numbers[1] is not None else 99)


def filled(condition, known):
    full = known.get("type") == "1"
    if condition == "wide":
        return known["number"] < 6 or full
    if condition == "full7":
        return known["number"] >= 7 and full
    if condition == "full":
        return full
    if condition == "full7only":
        return known["number"] == 7 and full
    return True


def check_slot(n, record, slot, check, value, known, condition=None):
    where = "line %d %s %s" % (n, record, slot)
    if condition and not filled(condition, known):
        if value:
            fail("%s: %r where the slot must be empty" % (where, value))
        return
    if check is None:
        return
    if check in ("date", "date0", "amount0") and value == "":
        return
    if check == "amount0":
        check = "amount"
    if check in ("date", "date0"):
        if value and not re.fullmatch(r"\d\d\.\d\d\.\d{4}", value) and not (check == "date0" and value == "0"):
            fail("%s: %r is no date" % (where, value))
    elif check == "amount":
        if not re.fullmatch(r"-?\d+\.\d\d", value):
            fail("%s: %r is no amount" % (where, value))
        known["amount"] = value
    elif check == "int":
        if not re.fullmatch(r"[1-9]\d*|0", value):
            fail("%s: %r" % (where, value))
    elif check == "number":
        if len(value) > 10 or value.startswith("0") or value.startswith(" "):
            fail("%s: %r" % (where, value))
    elif check == "digit01":
        if value not in ("0", "1"):
            fail("%s: %r" % (where, value))
    elif check == "nodollar":
        if "$" in value:
            fail("%s: a $ in %r" % (where, value))
    elif check == "kbk":
        if value and not re.fullmatch(r"[0-9A-ZА-Я]+", value):
            fail("%s: %r" % (where, value))
    elif check == "kindcode":
        if value not in ("", "10", "20", "31", "32"):
            fail("%s: %r" % (where, value))
    elif check == "month":
        if value and not re.fullmatch(r"0[1-9]|1[0-2]", value):
            fail("%s: %r" % (where, value))
    elif check == "source":
        if value not in ("", "1", "2", "3", "4", "5", "6"):
            fail("%s: %r" % (where, value))
    elif check == "level":
        if value not in ("1", "2", "3", "4", "5", "6"):
            fail("%s: budget level %r" % (where, value))
    elif check == "trimmed":
        if value != value.strip():
            fail("%s: %r is not trimmed" % (where, value))
    elif check == "identity":
        if value == "Паспорт гражданина Российской Федерации":
            fail("%s: the passport goes as Паспорт" % where)
    elif check == "symbol":
        if value in known["symbols"]:
            fail("%s: symbol %r twice in the document of line %d" % (where, value, known["zs"]))
        known["symbols"].add(value)
    elif check == "target":
        known["target"] = value
    elif check == "targetnote":
        if known["target"] and not value.startswith("(" + known["target"] + ")"):
            fail("%s: %r does not start with the target code" % (where, value))
        if not known["target"] and value.startswith("("):
            fail("%s: %r starts with a target code the row does not have" % (where, value))
    elif check == "doctype":
        known["doctype"] = value
        if value not in ("", "PP", "ZR", "ZS"):
            fail("%s: %r" % (where, value))
    elif check == "doctypename":
        names = {"PP": "Платежное поручение", "ZR": "Заявка на кассовый расход",
                 "ZS": "Заявка на получение наличных денег"}
        if known["doctype"] and value.strip() != names[known["doctype"]]:
            fail("%s: %r does not match the code %r" % (where, value, known["doctype"]))
    elif check == "initialline":
        if value == "ИСХ" or not value:
            fail("%s: %r" % (where, value))
    elif check == "budgetname":
        if value not in CONTRACT_BUDGETS:
            fail("%s: %r" % (where, value))
    elif check == "twodigits":
        if value and not re.fullmatch(r"\d\d", value):
            fail("%s: %r" % (where, value))
    elif check in ("digits4", "digits7", "digits3"):
        if value and not re.fullmatch(r"[0-9A-ZА-Я]{%s}" % check[-1], value):
            fail("%s: %r" % (where, value))
    elif check == "flag1":
        if value not in ("", "1"):
            fail("%s: %r" % (where, value))
    elif check == "numbered":
        if not value.startswith("№ ") or "," not in value:
            fail("%s: %r" % (where, value))
    elif check == "monthyear":
        if value and not re.fullmatch(r"(0[1-9]|1[0-2])\.\d{4}", value):
            fail("%s: %r" % (where, value))
    elif check == "year":
        years = known.setdefault("years", [])
        if value and (value in years or not re.fullmatch(r"\d\d", value) or known.get("yeargap")):
            fail("%s: year %r repeated, out of place or malformed" % (where, value))
        if value:
            years.append(value)
        else:
            known["yeargap"] = True
    elif check == "sequence":
        known["line"] = known.get("line", 0) + 1
        if value != str(known["line"]):
            fail("%s: %r instead of %d" % (where, value, known["line"]))
    elif check.startswith("iu"):
        slot_no = int(check[2:])
        termination = known.get("termination")
        if termination:
            expected = {16: "amount", 17: "date", 18: "date", 19: "no", 20: None, 21: "reason"}[slot_no]
        else:
            expected = {16: "no", 17: None, 18: "", 19: "", 20: "", 21: ""}[slot_no]
        if expected == "no":
            if value and not value.startswith("№ "):
                fail("%s: %r" % (where, value))
        elif expected == "reason":
            if not value.startswith(","):
                fail("%s: %r does not start with a comma" % (where, value))
        elif expected is not None:
            check_slot(n, record, slot, expected, value, known)
    elif check == "orzero":
        if not value:
            fail("%s: empty instead of 0" % where)
    elif check == "sameamount":
        if value != known.get("amount"):
            fail("%s: %r differs from the amount %r" % (where, value, known.get("amount")))
    elif check == "zeroopt":
        if value not in ("", "0.00"):
            fail("%s: %r" % (where, value))
    elif check == "stripped":
        if value.startswith("0") or value.startswith(" ") or not value:
            fail("%s: %r" % (where, value))
    elif check == "requesttype":
        if value not in ("1", "2"):
            fail("%s: %r" % (where, value))
    elif check == "short":
        if value != ("2" if known.get("type") == "2" else ""):
            fail("%s: %r for request type %r" % (where, value, known.get("type")))
    elif check == "basiskind":
        if value and value not in BASIS_KINDS:
            fail("%s: %r" % (where, value))
    elif check == "basisoruin":
        if known["fmt"] == "txzr140101_122" and value != "УИН":
            fail("%s: %r instead of УИН" % (where, value))
        # A request identified by its payment identifier alone names no basis kind before 2014.13.0.
        if value != "УИН" and value and value not in BASIS_KINDS:
            fail("%s: %r" % (where, value))
        if value == "УИН" and known["number"] < 13 and known["fmt"] != "txzr140101_122":
            fail("%s: УИН before 2014.13.0" % where)
    elif check == "contractkind":
        if value not in ("государственный контракт", "договор"):
            fail("%s: %r" % (where, value))
    elif check == "inn":
        if known["number"] >= 6 and not value:
            fail("%s: empty instead of 0" % where)
    elif check == "requestcode":
        if value not in ("ZR", "ZS", "ZV"):
            fail("%s: %r" % (where, value))
    elif check == "note":
        if known["format"] == "TXZA120101" and not re.match(r"\((ЗКР|ЗНД|Заявка на возврат)\)", value):
            fail("%s: %r has no kind prefix" % (where, value))
        if known["format"] != "TXZA120101" and value.startswith("("):
            fail("%s: %r has a kind prefix" % (where, value))
    elif check in ("format", "office"):
        if value != known[check]:
            fail("%s: %r instead of %r" % (where, value, known[check]))
    elif value != check:
        fail("%s: %r instead of %r" % (where, value, check))


def check_treasury_2008(text, fmt):
    code, number = TREASURY_2008[fmt]
    lines = text.split("\r\n")
    if lines[-1] != "":
        fail("the file does not end with CR LF")
    lines = lines[:-1]
    known = {"format": code, "number": number, "fmt": fmt}
    tags = []
    basis_records = 0
    for n, line in enumerate(lines, 1):
        if line.split("|")[0] in UNCLOSED:
            fields = line.split("|")
        elif not line.endswith("|"):
            fail("line %d does not end with |" % n)
            continue
        else:
            fields = line.split("|")[:-1]
        tag = fields[0]
        tags.append(tag)
        if tag == "ZR":
            known["type"] = fields[2] if number >= 6 else ""
            basis_records = 0
        table = tag
        if fmt[:4] in CONTRACT_FAMILIES and tag + ":contract" in TREASURY_2008_RECORDS:
            table = tag + ":contract"
        if tag == "IU":
            known["termination"] = len(fields) > 15 and re.fullmatch(r"-?\d+\.\d\d", fields[15]) is not None
        if tag == "ZROSN":
            basis_records += 1
            if basis_records == 2:
                table = "ZROSN:contract"
            elif basis_records > 2:
                fail("line %d: a third ZROSN" % n)
        slots = [s for s in TREASURY_2008_RECORDS.get(table, []) if present(s[1], number, fmt)]
        if not slots:
            fail("line %d: record %r" % (n, tag))
            continue
        # The header line of a short request ends after its purpose slot from N = 6 on.
        if (tag == "ZRST" and len(fields) == len(slots) - 1 and number >= 6 and known.get("type") == "2"
                and fields[9] == "" and fields[10] == ""):
            slots = slots[:-1]
        if len(fields) != len(slots):
            fail("line %d: %s with %d fields instead of %d" % (n, tag, len(fields), len(slots)))
            continue
        if tag == "TO":
            known["office"] = fields[1]
            if fmt.endswith(("_t1", "_t3")) and fields[1:] != REGIONAL_OFFICE:
                fail("line %d: the regional office line is %r" % (n, line))
        if tag == "ZS":
            known["symbols"] = set()
            known["zs"] = n
        for slot, value in zip(slots, fields):
            check_slot(n, tag, slot[0], slot[2], value, known, slot[3] if len(slot) > 3 else None)
    if tags[:3] != TREASURY_2008_HEADER:
        fail("header records %r" % tags[:3])
    body = tags[3:]
    if body and body[0] == "PP":
        body = body[1:]
    first, following = TREASURY_2008_GROUPS[fmt[:4]]
    documents = 0
    for i, tag in enumerate(body):
        if tag == first:
            documents += 1
            if fmt[:4] in TREASURY_2008_FOLLOWED and (i + 1 >= len(body) or body[i + 1] not in following):
                fail("document %d has no %s" % (documents, following[0]))
        elif tag not in following or i == 0 or (first == "ZA"):
            fail("record %r out of place" % tag)
        elif tag == "ZROSN" and body[i - 1] not in (first, "ZROSN"):
            fail("ZROSN after %r" % body[i - 1])
        elif tag == "UFPP" and body[i - 1] not in (first, "UFPP"):
            fail("UFPP after %r" % body[i - 1])
        elif tag == "ZSCH1" and body[i - 1] not in (first, "ZSCH1"):
            fail("ZSCH1 after %r" % body[i - 1])
    if first == "SK":
        order = ["SK", "SKR1", "SKR2", "SKR3", "SKR4"]
        ranks = [order.index(tag) for tag in body]
        if ranks != sorted(ranks) or body.count("SK") != 1 or body.count("SKR4") != 1 or body[-1] != "SKR4":
            fail("state-contract records in the order %r" % body)
        years = known.get("years", [])
        for line in lines:
            fields = line.split("|")[:-1]
            if fields[0] in ("SKR1", "SKR2"):
                sums = fields[5:14] if fields[0] == "SKR1" else fields[2:11]
                if len([x for x in sums if x]) != len(years):
                    fail("%s has %d year sums for the %d years of SK" % (fields[0], len([x for x in sums if x]), len(years)))
    if first == "IU" and body != ["IU"]:
        fail("an execution file holds %r" % body)
    if first == "ZV":
        for i, tag in enumerate(body):
            if tag == "ZV" and body[i + 1:i + 4] != following:
                fail("ZV %d is followed by %r" % (i, body[i + 1:i + 4]))
    if first == "ZR":
        for i, tag in enumerate(body):
            if tag == "ZR" and "ZRST" not in body[i + 1:(body.index("ZR", i + 1) if "ZR" in body[i + 1:] else len(body))]:
                fail("a ZR without ZRST")
    if documents == 0:
        fail("no documents")
    if "PP" in tags and tags.index("PP") == 3:
        pp = lines[3].split("|")
        if int(pp[2]) != documents:
            fail("PP counts %s documents, the file holds %d" % (pp[2], documents))
        total = sum(round(float(line.split("|")[3]) * 100) for line in lines if line.startswith("PPT|"))
        if round(float(pp[3]) * 100) != total:
            fail("PP totals %s, the documents %.2f" % (pp[3], total / 100))


def check(fmt, code_page, path):
    """What is wrong with the file, line by line; empty when it passes."""
    errors.clear()
    raw = open(path, "rb").read()
    text = decode_with_iconv(path, ENCODINGS[code_page])
    if text is None:
        return ["iconv cannot read the file as " + ENCODINGS[code_page]]
    word = KNOWN_WORD.get(fmt, "Оплата")
    if word not in text:
        fail("the word %s is not found in %s" % (word, ENCODINGS[code_page]))
    other = "CP866" if code_page == "Windows" else "CP1251"
    wrong = decode_with_iconv(path, other)
    if wrong is not None and word in wrong:
        fail("the file reads as %s as well" % other)
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("a bare line feed")
    if fmt == "clientbank":
        check_client_bank(text, code_page)
    elif fmt == "sberbank":
        check_sberbank(text)
    elif fmt == "plain":
        check_plain(text)
    elif fmt in TREASURY_2008:
        check_treasury_2008(text, fmt)
    else:
        check_treasury(text, fmt)
    return list(errors)


def check_each_line_read():
    """The files named on standard input, each answered as soon as it is checked."""
    sys.stdin.reconfigure(encoding="utf-8")
    sys.stdout.reconfigure(encoding="utf-8")
    for request in sys.stdin:
        request = request.rstrip("\r\n")
        if not request:
            continue
        try:
            fmt, code_page, path = request.split("\t")
            found = check(fmt, code_page, path)
        except Exception:
            # what stops the check of one file (a file cut short, an unknown format) fails that file
            found = traceback.format_exc().splitlines()
        lines = [line for error in found for line in str(error).splitlines() or [""]]
        sys.stdout.write("%d\n" % len(lines))
        for line in lines:
            sys.stdout.write(line + "\n")
        sys.stdout.flush()
    return 0


def main():
    if sys.argv[1:] == ["--stdin"]:
        return check_each_line_read()
    fmt, code_page, path = sys.argv[1:4]
    found = check(fmt, code_page, path)
    for error in found:
        print(error)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
