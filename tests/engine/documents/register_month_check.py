#!/usr/bin/env python3
"""Recomputes the registers of materials, goods and fixed assets from their stored tables, read
without the program: a Firebird database through isql-fb, or a dBASE folder by reading the table
files byte by byte.

    register_month_check.py isql <database>
    register_month_check.py dbf <folder>

Prints one line per finding:
    MISMATCH <table> <card> <column> stored=<value> recomputed=<value>
    ACCOUNT <account id> <cost> <quantity>      (sums over the cards of the account)
    CARDS <table> <number of cards> <number of movements>
"""
import os
import struct
import subprocess
import sys
from decimal import Decimal

TABLES = {  # card table, movement table, goods
    'materials': ('REG0004', 'REGO0004', False),
    'goods': ('REG0005', 'REGO0005', True),
    'assets': ('REG0006', 'REGO0006', None),
}
# What a fixed-asset card must equal in its latest movement.
ASSET_COLUMNS = ['ECOL_', 'SUMBS_', 'SUMNUBS_', 'SUMAM_', 'SUMOS_', 'CONDITION_', 'IDSCLAD_', 'IDMOL_']


def num(value):
    if value is None:
        return Decimal(0)
    text = str(value).strip()
    return Decimal(text) if text else Decimal(0)


def text(value):
    return '' if value is None else str(value).strip()


# ---- isql-fb ----

def isql_rows(database, table):
    script = 'SET LIST ON;\nSELECT * FROM %s;\nQUIT;\n' % table
    out = subprocess.run(['isql-fb', '-q', '-ch', 'UTF8', '-user', 'DNUSER01', database], input=script.encode(),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    if out.stderr.strip():
        raise SystemExit('isql-fb: ' + out.stderr.decode(errors='replace'))
    rows, row = [], {}
    for line in out.stdout.decode('utf-8', errors='replace').splitlines():
        if not line.strip():
            if row:
                rows.append(row)
                row = {}
            continue
        name, _, value = line.partition(' ')
        value = value.strip()
        row[name.strip().upper()] = None if value == '<null>' else value
    if row:
        rows.append(row)
    return rows


# ---- dBASE files (levels 4 and 7) ----

def dbf_rows(folder, table):
    path = os.path.join(folder, table + '.DBF')
    if not os.path.exists(path):
        path = os.path.join(folder, table.lower() + '.dbf')
    with open(path, 'rb') as f:
        data = f.read()
    level7 = (data[0] & 0x07) == 0x04
    count = struct.unpack('<I', data[4:8])[0]
    header_len, record_len = struct.unpack('<HH', data[8:12])
    fields = []
    pos, size = (68, 48) if level7 else (32, 32)
    while data[pos] != 0x0D:
        d = data[pos:pos + size]
        if level7:
            name = d[0:32].split(b'\0')[0].decode('ascii')
            kind, length, decimals = chr(d[32]), d[33], d[34]
        else:
            name = d[0:11].split(b'\0')[0].decode('ascii')
            kind, length, decimals = chr(d[11]), d[16], d[17]
        fields.append((name.upper(), kind, length, decimals))
        pos += size
    rows = []
    for n in range(count):
        rec = data[header_len + n * record_len: header_len + (n + 1) * record_len]
        if not rec or rec[0:1] == b'*':
            continue
        row, at = {}, 1
        for name, kind, length, decimals in fields:
            raw = rec[at:at + length]
            at += length
            if kind in 'CM':
                row[name] = raw.decode('cp866', errors='replace').rstrip()
            elif kind in 'NF':
                t = raw.decode('ascii', errors='replace').strip()
                row[name] = t if t and not t.startswith('*') else None
            elif kind in 'I+':
                v = struct.unpack('>I', raw)[0]
                row[name] = None if v == 0 else str(v - 0x80000000)
            elif kind in 'O@':
                b = bytearray(raw)
                if b[0] & 0x80:
                    b[0] &= 0x7F
                else:
                    b = bytearray(x ^ 0xFF for x in b)
                row[name] = None if raw == b'\0' * 8 else repr(struct.unpack('>d', bytes(b))[0])
            elif kind == 'D':
                t = raw.decode('ascii', errors='replace').strip()
                row[name] = t or None
            elif kind == 'L':
                row[name] = raw.decode('ascii', errors='replace').strip() or None
            else:
                row[name] = raw.decode('latin-1')
        rows.append(row)
    return rows


def date_key(value):
    t = text(value)
    if not t:
        return ''
    digits = ''.join(ch for ch in t if ch.isdigit())
    if '.' in t:   # dd.mm.yyyy
        d, m, y = t.split('.')[:3]
        return '%04d%02d%02d' % (int(y[:4]), int(m), int(d))
    if '-' in t:   # yyyy-mm-dd or d-MON-yyyy
        a, m, b = t.split(' ')[0].split('-')[:3]
        if not m.isdigit():
            months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC']
            return '%04d%02d%02d' % (int(b[:4]), months.index(m.upper()[:3]) + 1, int(a))
        return '%04d%02d%02d' % (int(a), int(m), int(b[:2]))
    return digits[:8]


def main():
    mode, where = sys.argv[1], sys.argv[2]
    read = (lambda table: isql_rows(where, table)) if mode == 'isql' else (lambda table: dbf_rows(where, table))
    accounts = {}
    for name, (cards_table, moves_table, goods) in TABLES.items():
        cards, moves = read(cards_table), read(moves_table)
        print('CARDS %s %d %d' % (name, len(cards), len(moves)))
        by_card = {}
        for m in moves:
            by_card.setdefault(text(m.get('CONNECT_')), []).append(m)
        for c in cards:
            card = text(c.get('ID_'))
            mine = by_card.get(card, [])
            account = text(c.get('IDACC_'))
            if goods is None:
                # A fixed-asset card holds the state of its latest movement.
                if mine:
                    last = max(mine, key=lambda m: (date_key(m.get('DOCDATE_')), text(m.get('DOCTIME_')), int(num(m.get('ID_')))))
                    for col in ASSET_COLUMNS:
                        stored, recomputed = c.get(col), last.get(col)
                        same = num(stored) == num(recomputed) if col not in ('CONDITION_',) else text(stored) == text(recomputed)
                        if not same:
                            print('MISMATCH %s %s %s stored=%s recomputed=%s' % (name, card, col, text(stored), text(recomputed)))
                if text(c.get('CONDITION_')) == '5':
                    continue   # written off: no longer on the account
                cost, qty = num(c.get('SUMBS_')), num(c.get('ECOL_'))
            else:
                q = num(c.get('BCOL_'))
                s = num(c.get('BSUMSEB_'))
                t = num(c.get('BSNUSEB_'))
                a = num(c.get('BSUMAM_'))
                pr, vr = num(c.get('BSUMPR_')), num(c.get('BSUMVR_'))
                for m in mine:
                    takes = text(m.get('ISCREDIT_')) == '1' and text(m.get('ISCORR_')) != '1'
                    sign = -1 if takes else 1
                    q += sign * num(m.get('CREDCOL_') if takes else m.get('DEBCOL_'))
                    s += sign * num(m.get('SUMSEB_'))
                    t += sign * num(m.get('SNUSEB_'))
                    a += num(m.get('SUMAM_'))
                    if goods:
                        pr += sign * num(m.get('SUMPR_'))
                        vr += sign * num(m.get('SUMVR_'))
                expected = {'ECOL_': q, 'ESUMSEB_': s, 'ESNUSEB_': t, 'ESUMAM_': a}
                if goods:
                    expected.update({'ESUMPR_': pr, 'ESUMVR_': vr})
                for col, value in expected.items():
                    if num(c.get(col)).quantize(Decimal('0.0001')) != value.quantize(Decimal('0.0001')):
                        print('MISMATCH %s %s %s stored=%s recomputed=%s' % (name, card, col, text(c.get(col)), value))
                cost, qty = num(c.get('ESUMSEB_')), num(c.get('ECOL_'))
            total = accounts.setdefault(account, [Decimal(0), Decimal(0)])
            total[0] += cost
            total[1] += qty
    for account in sorted(accounts, key=lambda a: int(num(a))):
        cost, qty = accounts[account]
        print('ACCOUNT %s %s %s' % (int(num(account)), cost.quantize(Decimal('0.01')), qty.quantize(Decimal('0.0001'))))


if __name__ == '__main__':
    main()
