#!/usr/bin/env python3
"""Builds the data dictionary files Sys0001.cds (tables), Sys0002.cds (columns) and
Sys0003.cds (indexes) from the tab-separated sources under src/, and the empty files of the
other system tables kept beside the program (Sys0004.cds, ...).

The sources are the files to edit:
  src/tables.tsv   one row per table: KIND_ (logical table key), CODE_ (physical name),
                   DESCR_, TABLETYPE_ (1 system file, 2 database table, 3 per-user table),
                   GROUP (the DESCR_ of the group row it belongs to). Rows with an empty
                   KIND_ and CODE_ are groups of the table list.
  src/columns.tsv  one row per column: TABLE (logical key), CODE_ (order in the table),
                   FIELD_NAME, FIELD_TYPE, FIELD_LEN_, FIELD_DEC_, DEFVALUE_, KIND_,
                   COLUMN_ (caption), TYPETXT_ (referenced table key) and the flags
                   ISCOLUMN_, ISDEFCOL_, ISFILTER_, ISPADL_, PERIODIC_, ISJINFO_ ("1"/"0").
  src/indexes.tsv  one row per index: TABLE, CODE_ (index name), DESCR_ (columns separated
                   by ";"), EXPRES_ ("1" composite/expression), DESC_ ("1" descending),
                   UNIQUE_ ("1": no two rows of the table share the key).

Identifiers (ID_, OWNER_) are numbered in file order; every column and index row is an element
(ELEMENT_ "1") at the top of its table's list (PARENT_ 0), so that the three files open as reference books. The field definitions of the three
files are taken from the dictionary's own description of SYS0001, SYS0002 and SYS0003.

Usage: build.py [--check]   (--check validates and writes nothing)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, 'src')

MAX_IDENT = 31          # longest identifier the database accepts
MAX_ROW = 65535         # longest row the database accepts, in bytes
MEMO_LEN = 32000        # memo columns are stored as CHAR(32000)
MAX_INDEX_KEY = 1000    # bytes of an index key on the database (two per character of text)
MAX_DBF_KEY = 100       # bytes of a key over several columns on dBASE
MAX_DBF_NAME = 31       # longest column name a dBASE table can hold (a longer one than 10 makes a level-7 table)
REF_PREFIXES = ('ПЕРЕЧИСЛЕНИЕ.', 'СУБКОНТО.')   # books kept in shared tables


def read_tsv(name):
    path = os.path.join(SRC, name)
    with open(path, encoding='utf-8') as f:
        lines = [l.rstrip('\n') for l in f if l.strip('\n')]
    head = lines[0].split('\t')
    rows = []
    for n, line in enumerate(lines[1:], start=2):
        cells = line.split('\t')
        if len(cells) != len(head):
            raise SystemExit(f'{name}:{n}: {len(cells)} cells, {len(head)} expected')
        rows.append(dict(zip(head, cells)))
    return rows


def byte_size(ftype, length, dec):
    """Bytes a column takes in a database row (single-byte character set)."""
    if ftype in ('B', 'L'):
        return 1
    if ftype == 'D':
        return 8
    if ftype == 'M':
        return MEMO_LEN
    if ftype == 'N':
        return 8 if (dec > 0 or length > 9) else 4
    return length


def domain_name(ftype, length, dec):
    if ftype in ('B', 'L'):
        return 'DN_BOOLEAN'
    if ftype == 'D':
        return 'DN_DATE'
    if ftype == 'M':
        return 'DN_MEMO'
    if ftype == 'N':
        return f'DN_FLOAT_{length}_{dec}' if (dec > 0 or length > 9) else 'DN_INTEGER'
    return f'DN_CHAR_{length}'


class Dictionary:
    def __init__(self):
        self.groups = []      # (id, descr)
        self.tables = []      # dicts with ID_, KIND_, CODE_, DESCR_, TABLETYPE_, PARENT_
        self.columns = []     # dicts keyed by Sys0002 column names
        self.indexes = []     # dicts keyed by Sys0003 column names
        self.errors = []

    def load(self):
        next_id = 1
        group_ids = {}
        rows = read_tsv('tables.tsv')
        for r in rows:
            if not r['KIND_'] and not r['CODE_']:
                group_ids[r['DESCR_']] = next_id
                self.groups.append((next_id, r['DESCR_']))
                next_id += 1
        by_key = {}
        for r in rows:
            if not r['KIND_'] and not r['CODE_']:
                continue
            if r['GROUP'] and r['GROUP'] not in group_ids:
                self.errors.append(f'table {r["KIND_"]}: unknown group {r["GROUP"]}')
            t = {'ID_': next_id, 'PARENT_': group_ids.get(r['GROUP'], 0), 'ELEMENT_': '1',
                 'CODE_': r['CODE_'], 'DESCR_': r['DESCR_'], 'KIND_': r['KIND_'],
                 'TABLETYPE_': int(r['TABLETYPE_']), 'DEL_': '0'}
            next_id += 1
            if r['KIND_'] in by_key:
                self.errors.append(f'table key {r["KIND_"]} twice')
            by_key[r['KIND_']] = t
            self.tables.append(t)
        self.by_key = by_key

        cid = 1
        for r in read_tsv('columns.tsv'):
            t = by_key.get(r['TABLE'])
            if t is None:
                self.errors.append(f'column {r["FIELD_NAME"]}: no table {r["TABLE"]}')
                continue
            c = {'ID_': cid, 'OWNER_': t['ID_'], 'CODE_': r['CODE_'], 'DESCR_': r['COLUMN_'],
                 'KIND_': r['KIND_'], 'FIELD_NAME': r['FIELD_NAME'], 'FIELD_TYPE': r['FIELD_TYPE'],
                 'FIELD_LEN_': int(r['FIELD_LEN_']), 'FIELD_DEC_': int(r['FIELD_DEC_']),
                 'DEFVALUE_': r['DEFVALUE_'], 'TYPETXT_': r['TYPETXT_'], 'COLUMN_': r['COLUMN_'],
                 'ISCOLUMN_': r['ISCOLUMN_'], 'ISDEFCOL_': r['ISDEFCOL_'],
                 'ISFILTER_': r['ISFILTER_'], 'ISPADL_': r['ISPADL_'],
                 'PERIODIC_': r['PERIODIC_'], 'ISJINFO_': r['ISJINFO_'], 'DEL_': '0',
                 'PARENT_': 0, 'ELEMENT_': '1', '_table': r['TABLE']}
            cid += 1
            self.columns.append(c)

        iid = 1
        for r in read_tsv('indexes.tsv'):
            t = by_key.get(r['TABLE'])
            if t is None:
                self.errors.append(f'index {r["CODE_"]}: no table {r["TABLE"]}')
                continue
            self.indexes.append({'ID_': iid, 'OWNER_': t['ID_'], 'CODE_': r['CODE_'],
                                 'DESCR_': r['DESCR_'], 'EXPRES_': r['EXPRES_'],
                                 'DESC_': r['DESC_'], 'UNIQUE_': r['UNIQUE_'], 'DEL_': '0', 'PARENT_': 0, 'ELEMENT_': '1',
                                 '_table': r['TABLE']})
            iid += 1

    def check(self):
        e = self.errors
        cols_of = {}
        for c in self.columns:
            cols_of.setdefault(c['_table'], []).append(c)
        codes = {}
        for t in self.tables:
            key, code = t['KIND_'], t['CODE_']
            if not code or len(code) > MAX_IDENT or not code.isascii() or not code.replace('_', '').isalnum():
                e.append(f'{key}: bad physical name "{code}"')
            if code.upper() in codes:
                e.append(f'{key}: physical name {code} also used by {codes[code.upper()]}')
            codes[code.upper()] = key
            if t['TABLETYPE_'] not in (1, 2, 3):
                e.append(f'{key}: table type {t["TABLETYPE_"]}')
            cols = cols_of.get(key, [])
            if not cols:
                e.append(f'{key}: no columns')
            names, orders, row = set(), set(), 0
            for c in cols:
                n = c['FIELD_NAME']
                if not n or len(n) > MAX_IDENT or not n.isascii() or n != n.upper():
                    e.append(f'{key}: bad column name "{n}"')
                if n in names:
                    e.append(f'{key}: column {n} twice')
                names.add(n)
                if c['CODE_'] in orders:
                    e.append(f'{key}: column order {c["CODE_"]} twice')
                orders.add(c['CODE_'])
                ft, ln, dc = c['FIELD_TYPE'], c['FIELD_LEN_'], c['FIELD_DEC_']
                if ft not in 'BCDLMN' or len(ft) != 1:
                    e.append(f'{key}.{n}: type "{ft}"')
                if ft == 'C' and not 1 <= ln <= MEMO_LEN:
                    e.append(f'{key}.{n}: length {ln}')
                if ft == 'N' and not (1 <= ln <= 18 and 0 <= dc < ln):
                    e.append(f'{key}.{n}: numeric {ln},{dc}')
                if len(domain_name(ft, ln, dc)) > MAX_IDENT:
                    e.append(f'{key}.{n}: domain name too long')
                ref = c['TYPETXT_']
                if ref and ref not in self.by_key and not ref.startswith(REF_PREFIXES):
                    e.append(f'{key}.{n}: referenced table {ref} is not in the dictionary')
                for flag in ('ISCOLUMN_', 'ISDEFCOL_', 'ISFILTER_', 'ISPADL_', 'PERIODIC_', 'ISJINFO_'):
                    if c[flag] not in ('0', '1'):
                        e.append(f'{key}.{n}: flag {flag}="{c[flag]}"')
                if not n.startswith('CALC_'):
                    row += byte_size(ft, ln, dc)
            if row >= MAX_ROW:
                e.append(f'{key}: row of {row} bytes')
            t['_names'] = names
        col_of = {(c['_table'], c['FIELD_NAME']): c for c in self.columns}
        for i in self.indexes:
            t = self.by_key[i['_table']]
            name = f'DN_{t["CODE_"]}_{i["CODE_"]}'.upper()
            if len(name) > MAX_IDENT:
                e.append(f'{i["_table"]}: index name {name} too long')
            if i['EXPRES_'] != '1' or ';' in i['DESCR_']:
                key_db = key_dbf = 0
                parts = i['DESCR_'].split(';')
                for col in parts:
                    c = col_of.get((i['_table'], col.strip().upper()))
                    if c is None:
                        e.append(f'{i["_table"]}: index {i["CODE_"]} names missing column {col}')
                        continue
                    size = c['FIELD_LEN_'] if c['FIELD_TYPE'] == 'C' else 8
                    key_db += 2 * size if c['FIELD_TYPE'] == 'C' else size
                    key_dbf += size
                if key_db > MAX_INDEX_KEY:
                    e.append(f'{i["_table"]}: index {i["CODE_"]} key of {key_db} bytes')
                # A unique key is kept whole: the folder's index file takes keys of any width.
                if len(parts) > 1 and key_dbf > MAX_DBF_KEY and i['UNIQUE_'] != '1':
                    e.append(f'{i["_table"]}: index {i["CODE_"]} over several columns is {key_dbf} bytes wide')
        seen = set()
        for i in self.indexes:
            k = (i['_table'], i['CODE_'])
            if k in seen:
                e.append(f'{k[0]}: index {k[1]} twice')
            seen.add(k)
        return e

    # ------------------------------------------------------------------ writing
    def field_defs(self, key):
        """FIELD definitions of a dictionary file, from the dictionary's own rows."""
        out = []
        for c in self.columns:
            if c['_table'] != key:
                continue
            ft, ln, dc = c['FIELD_TYPE'], c['FIELD_LEN_'], c['FIELD_DEC_']
            if ft == 'N':
                out.append((c['FIELD_NAME'], 'r8' if dc else 'i8', None, dc or None))
            elif ft == 'D':
                out.append((c['FIELD_NAME'], 'date', None, None))
            elif ft == 'B':
                out.append((c['FIELD_NAME'], 'boolean', None, None))
            elif ft == 'M':
                out.append((c['FIELD_NAME'], 'bin.hex', None, None))
            else:
                out.append((c['FIELD_NAME'], 'string.uni', ln, None))
        return out


def xml_attr(text):
    out = []
    for ch in text:
        if ch == '&':
            out.append('&amp;')
        elif ch == '<':
            out.append('&lt;')
        elif ch == '>':
            out.append('&gt;')
        elif ch == '"':
            out.append('&quot;')
        elif ord(ch) < 0x20:
            out.append(f'&#{ord(ch)};')
        else:
            out.append(ch)
    return ''.join(out)


def write_packet(path, fields, rows, tag=0):
    lines = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
             '<DATAPACKET Version="2.0">', '<METADATA>', '<FIELDS>']
    for name, ftype, width, dec in fields:
        a = f'  <FIELD attrname="{xml_attr(name)}" fieldtype="{ftype}"'
        if ftype == 'bin.hex':
            a += ' SUBTYPE="Text"'
        if width is not None:
            a += f' WIDTH="{width}"'
        if dec is not None:
            a += f' DECIMALS="{dec}"'
        lines.append(a + '/>')
    lines.append('</FIELDS>')
    lines.append(f'<PARAMS TAG="{tag}"/>' if tag else '<PARAMS/>')
    lines += ['</METADATA>', '<ROWDATA>']
    for r in rows:
        parts = []
        for name, ftype, width, dec in fields:
            v = r.get(name)
            if v is None or v == '':
                continue          # null
            if ftype == 'string.uni' and len(str(v)) > width:
                raise SystemExit(f'{path}: {name}="{v}" is longer than {width}')
            parts.append(f'{name}="{xml_attr(str(v))}"')
        lines.append('  <ROW ' + ' '.join(parts) + '/>' if parts else '  <ROW/>')
    lines += ['</ROWDATA>', '</DATAPACKET>']
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(tmp, path)


def main(argv):
    d = Dictionary()
    d.load()
    errors = d.check()
    if errors:
        for m in errors:
            print('error:', m, file=sys.stderr)
        return 1
    long_names = sorted({c['FIELD_NAME'] for c in d.columns if len(c['FIELD_NAME']) > MAX_DBF_NAME})
    if long_names:
        print('note: column names longer than a dBASE field name holds:', ' '.join(long_names), file=sys.stderr)
    if '--check' in argv:
        print(f'{len(d.tables)} tables, {len(d.columns)} columns, {len(d.indexes)} indexes: ok')
        return 0
    group_rows = [{'ID_': gid, 'PARENT_': 0, 'ELEMENT_': '0', 'DESCR_': descr, 'TABLETYPE_': 0,
                   'DEL_': '0'} for gid, descr in d.groups]
    write_packet(os.path.join(HERE, 'Sys0001.cds'), d.field_defs('СТРУКТУРА.БД'),
                 group_rows + d.tables)
    write_packet(os.path.join(HERE, 'Sys0002.cds'), d.field_defs('СТРУКТУРА.ТАБЛИЦЫ'), d.columns)
    write_packet(os.path.join(HERE, 'Sys0003.cds'), d.field_defs('СТРУКТУРА.ИНДЕКСЫ'), d.indexes)
    # the other tables kept in files beside the program start empty
    for t in d.tables:
        if t['TABLETYPE_'] == 1 and t['CODE_'] not in ('SYS0001', 'SYS0002', 'SYS0003'):
            name = t['CODE_'][:1] + t['CODE_'][1:].lower() + '.cds'
            write_packet(os.path.join(HERE, name), d.field_defs(t['KIND_']), [])
    print(f'{len(d.tables)} tables, {len(d.columns)} columns, {len(d.indexes)} indexes written')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
