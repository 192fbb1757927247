#!/usr/bin/env python3
"""A seeded random book through pDnTotals, checked two ways.

1. The three posting roads give the same register rows: statements on Firebird, working sets on Firebird
   and on a dBASE folder (the folder read back by the tool and by dbfread), and a bulk rebuild, which
   carries no balances (its rows of the current year match in turnovers).
2. The totals agree with hledger and ledger reading the same entries as a journal: net balances and
   turnovers by side per account and per analytics value, for whole months, partial first and last
   months, inside one month, a year boundary; turnovers by rule of an account with a correspondent
   account. Skipped (code 77) when neither engine is installed.

    totals_book_test.py <pDnTotals> <generator script> [seed] [entries]
"""
import collections
import csv
import datetime
import io
import os
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal

TOOL, GEN = sys.argv[1], sys.argv[2]
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else 11
COUNT = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
failures = []


def run(args):
    r = subprocess.run([TOOL] + list(args), capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"pDnTotals {' '.join(args)} failed: {r.stderr}")
    return r.stdout


def raw_rows(text, drop=()):
    def norm(v):
        if not v or '_' in v:
            return v
        try:
            return str(Decimal(v).quantize(Decimal('0.0001')))
        except Exception:
            return v
    rows = list(csv.DictReader(io.StringIO(text)))
    out = {}
    for r in rows:
        r = {k: norm(v) for k, v in r.items()}
        key = (r['MDXKEY_'], r['PERIOD_'], r['TYPE_'], r['IDCUR_'])
        out[key] = {k: v for k, v in r.items() if k not in drop}
    return out


answers = {}


def memo(read, *args):
    """What read(*args) gave the first time: the same question to the same program on the same files is
    asked once (the tool's figures are compared with each engine, an engine's postings summed at two depths)."""
    key = (read.__name__,) + args
    if key not in answers:
        answers[key] = read(*args)
    return answers[key]


work = tempfile.mkdtemp(prefix='totals_book_')
try:
    book = os.path.join(work, 'book')
    subprocess.run([sys.executable, GEN, '--seed', str(SEED), '--entries', str(COUNT), '--accounts', '45',
                    '--out', book], check=True)
    common = ['--create', '--totals-end', '2024-12-31', '--chart', os.path.join(book, 'chart.csv'),
              '--entries', os.path.join(book, 'entries.csv'), '--raw']
    statements = raw_rows(run(['--firebird', os.path.join(work, 'st.fdb'), '--post', 'statements'] + common), ['CONNECT_'])
    standalone = raw_rows(run(['--dbf', os.path.join(work, 'dbf'), '--post', 'standalone'] + common), ['CONNECT_'])
    bulk = raw_rows(run(['--firebird', os.path.join(work, 'bu.fdb'), '--post', 'bulk'] + common), ['CONNECT_'])
    if statements != standalone:
        diff = set(statements.items()) if False else [k for k in set(statements) | set(standalone)
                                                       if statements.get(k) != standalone.get(k)]
        failures.append(f"statements and dBASE standalone differ in {len(diff)} rows, e.g. {diff[:3]}")
    # Bulk: no carries, so the opening balances of 2024 and the rows made only by carrying differ.
    for key, row in statements.items():
        if row['ISOBOROT_'] != '1':
            continue
        b = bulk.get(key)
        if b is None or {k: v for k, v in b.items() if k != 'SALDOB_'} != {k: v for k, v in row.items() if k != 'SALDOB_'}:
            failures.append(f"bulk row differs: {key}")
            break
    # The dBASE tables themselves, through an independent reader.
    try:
        import dbfread
        table = dbfread.DBF(os.path.join(work, 'dbf', 'REG0001.DBF'))
        stored = collections.Counter()
        for r in table:
            stored[(r['MDXKEY_'].strip(), r['TYPE_'].strip())] += Decimal(str(r['OBDT3_'] or 0)).quantize(Decimal('0.0001'))
        mine = collections.Counter()
        for (mdx, period, typ, cur), r in standalone.items():
            mine[(mdx, typ)] += Decimal(r['OBDT3_'])
        if {k: v for k, v in stored.items() if v} != {k: v for k, v in mine.items() if v}:
            a_ = {k: v for k, v in stored.items() if v}
            b_ = {k: v for k, v in mine.items() if v}
            d_ = [(k, a_.get(k), b_.get(k)) for k in set(a_) | set(b_) if a_.get(k) != b_.get(k)]
            failures.append(f"dbfread reads other March debit turnovers than the tool: {d_[:3]}")
    except ImportError:
        pass

    # Bad input: a message naming file, line and field, a non-zero exit, nothing created.
    good = open(os.path.join(book, 'entries.csv'), encoding='utf-8').read().splitlines()
    for bad, expect in ((good[1].replace(good[1].split(',')[2], 'XX.99', 1), ':2: поле debit: неизвестный счет'),
                        ('2024-13-01' + good[1][10:], ':2: поле date: неверная дата'),
                        (good[1].replace(',1,', ',1.2.3,', 1) if ',1,' in good[1] else good[1] + ',', ':2: '),
                        (good[1] + ',9', ':2: полей 24, ожидается 23')):
        path = os.path.join(work, 'bad.csv')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(good[0] + '\n' + bad + '\n')
        target = os.path.join(work, 'bad.fdb')
        r = subprocess.run([TOOL, '--firebird', target, '--create', '--chart', os.path.join(book, 'chart.csv'),
                            '--entries', path], capture_output=True, text=True)
        if r.returncode == 0 or expect not in r.stderr or os.path.exists(target):
            failures.append(f"bad input {bad!r}: exit {r.returncode}, {r.stderr!r}")

    engines = [e for e in ('hledger', 'ledger') if shutil.which(e)]
    journal = os.path.join(book, 'book.journal')
    db = os.path.join(work, 'st.fdb')
    with open(os.path.join(book, 'chart.csv'), encoding='utf-8') as f:
        chart = {r['code']: r for r in csv.DictReader(f)}

    def engine_postings(engine, begin, end, commodity, tag=None):
        """(account, amount) of each posting dated begin <= d < end (begin None: all before end)."""
        if engine == 'hledger':
            args = ['hledger', '-f', journal, 'register', '-O', 'csv', f'cur:^{commodity}$', '-e', end.isoformat()]
            if begin:
                args += ['-b', begin.isoformat()]
            if tag:
                args.append(f'tag:side={tag}')
            out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
            return [(r['account'], Decimal(r['amount'].replace(commodity, '').replace(',', '').strip()))
                    for r in csv.DictReader(io.StringIO(out))]
        args = ['ledger', '-f', journal, 'register', '--format', '%(account)|%(quantity(amount))\n', '-e', end.isoformat(),
                '-l', f'commodity == "{commodity}"']
        if begin:
            args += ['-b', begin.isoformat()]
        if tag:
            args += ['%side=' + tag]
        out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
        postings = []
        for line in out.splitlines():
            if '|' not in line:
                continue
            account, amount = line.rsplit('|', 1)
            postings.append((account, Decimal(amount)))
        return postings

    def engine_sums(engine, depth, begin, end, commodity, tag=None):
        """Sums per account name cut to depth; the engine is asked once per query, whatever the depth."""
        sums = collections.Counter()
        for account, amount in memo(engine_postings, engine, begin, end, commodity, tag):
            sums[':'.join(account.strip('()').split(':')[:depth])] += amount
        return sums

    def tool_sums(kind, begin, end, typ='С', currency=None):
        args = ['--firebird', db, '--report', kind, '--from', begin.isoformat(), '--to', end.isoformat(), '--type', typ]
        if currency:
            args += ['--currency', str(currency)]
        res = collections.defaultdict(lambda: [Decimal(0)] * 3)
        for r in csv.DictReader(io.StringIO(run(args))):
            name = 'A' + r['account'] + (':' + '-'.join(r[f'a{i}'] for i in range(1, 6)) if kind == 'analytics' else '')
            s = res[name]
            s[0] += Decimal(r['opening_dt']) - Decimal(r['opening_ct'])
            s[1] += Decimal(r['turnover_dt'])
            s[2] += Decimal(r['turnover_ct'])
        return res

    periods = [(datetime.date(2024, 2, 1), datetime.date(2024, 4, 30)),     # whole months
               (datetime.date(2024, 2, 10), datetime.date(2024, 11, 20)),   # partial first and last
               (datetime.date(2024, 7, 5), datetime.date(2024, 7, 25)),     # inside one month
               (datetime.date(2023, 11, 15), datetime.date(2024, 2, 14))]   # over the year boundary
    turnover_only = {'A' + c for c, r in chart.items() if r['turnover_only']}
    for engine in engines:
        for begin, end in periods:
            stop = end + datetime.timedelta(days=1)
            for kind, depth in (('account', 1), ('analytics', 2)):
                for typ, commodity in (('С', 'RUB'), ('К', 'QTY')):
                    mine = memo(tool_sums, kind, begin, end, typ)
                    opening = engine_sums(engine, depth, None, begin, commodity)
                    debit = engine_sums(engine, depth, begin, stop, commodity, 'dt')
                    credit = engine_sums(engine, depth, begin, stop, commodity, 'ct')
                    for name in set(mine) | set(opening) | set(debit) | set(credit):
                        if kind == 'analytics' and name.split(':')[0] in turnover_only:
                            continue   # balance groups carry as a whole
                        got = mine.get(name, [Decimal(0)] * 3)
                        want = [opening.get(name, 0), debit.get(name, 0), -credit.get(name, 0)]
                        if [Decimal(x) for x in got] != [Decimal(x) for x in want]:
                            failures.append(f"{engine} {kind} {typ} {begin}..{end} {name}: tool {got} engine {want}")
                            break
    # Turnovers by rule: an account with a correspondent account, debit side ("ДО") and credit side ("КО").
    with open(os.path.join(book, 'entries.csv'), encoding='utf-8') as f:
        pairs = collections.Counter((r['debit'], r['credit']) for r in csv.DictReader(f)
                                    if r['credit'] and r['posted'] == '1')
    for engine in engines:
        for begin, end in periods[:2]:
            stop = end + datetime.timedelta(days=1)
            for (debit, credit), _ in pairs.most_common(3):
                for kind, account, corr, tag, sign in (('ДО', debit, credit, 'dt', 1), ('КО', credit, debit, 'ct', -1)):
                    out = memo(run, ('--firebird', db, '--report', 'rule', '--rule-account', account, '--rule-corr', corr,
                                     '--rule-kind', kind, '--from', begin.isoformat(), '--to', end.isoformat()))
                    got = Decimal(out.split()[-1])
                    pattern = '^A' + account.replace('.', '\\.') + ':'
                    if engine == 'hledger':
                        res = subprocess.run(['hledger', '-f', journal, 'register', '-O', 'csv', 'cur:^RUB$', pattern,
                                              f'tag:side={tag}', f'tag:corr={corr}', '-b', begin.isoformat(),
                                              '-e', stop.isoformat()], capture_output=True, text=True, check=True).stdout
                        want = sum((Decimal(r['amount'].replace('RUB', '').replace(',', '').strip())
                                    for r in csv.DictReader(io.StringIO(res))), Decimal(0))
                    else:
                        res = subprocess.run(['ledger', '-f', journal, 'register', '--format', '%(quantity(amount))\n',
                                              '-l', 'commodity == "RUB"', '-b', begin.isoformat(), '-e', stop.isoformat(),
                                              pattern, 'and', f'%side={tag}', 'and', f'%corr={corr}'],
                                             capture_output=True, text=True, check=True).stdout
                        want = sum((Decimal(x) for x in res.split()), Decimal(0))
                    if got != sign * want:
                        failures.append(f"{engine} rule {kind} {account}/{corr} {begin}..{end}: tool {got} engine {sign * want}")
finally:
    shutil.rmtree(work, ignore_errors=True)

for f in failures[:20]:
    print('FAIL', f)
if failures:
    sys.exit(1)
if not shutil.which('hledger') and not shutil.which('ledger'):
    print('roads agree; hledger and ledger are not installed: the engine comparison was skipped')
    sys.exit(77)
print('ok')
