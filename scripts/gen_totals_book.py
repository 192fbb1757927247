#!/usr/bin/env python3
"""Writes a seeded random book for pDnTotals and the same entries as a journal for hledger and ledger.

    gen_totals_book.py --seed 7 --entries 3000 --accounts 60 --out DIR [--first-year 2023 --years 2]
                       [--kinds 101,102,103 --kind2 200 | --budget KBK,KOSGU] [--single-entity]

DIR gets chart.csv and entries.csv (the tool's files) and book.journal. Every posting of the journal is
virtual (in brackets), carries the tag side:dt or side:ct, and names the account as A<code>:<a1>-...-<a5>,
so that balances per account (depth 1) and per analytics value (depth 2) and turnovers by side can be
asked of the engines; the amount and currency-amount postings of each side also carry corr:<the other side's code>. Amounts are in the commodity RUB, quantities QTY, currency amounts CUR<letter> (C for currency 3).
An entry in a currency carries the tag cur:<currency id>. Unposted entries are written to entries.csv only.

--kinds and --kind2 name the analytics kinds of the first and second level (catalogue ids of books).
DIR then also gets analytics.csv (kind,id,code,name,parent,group): per kind the values 1-5 and the
groups 6 (values 1 and 2) and 7 (values 3 and 4, and group 8 with value 4 in it); entries never name
a group. --budget KBK,KOSGU writes a chart of the budget accounting instead (accounts 201.11 ... 401.10
kept by the classification code at level 1 and by КОСГУ at level 2, some of them for turnovers only,
and an off-balance account), analytics.csv holding the codes of both books. --single-entity posts
every entry for legal entity 0.
"""
import argparse
import datetime
import os
import random


def money(cents, decimals=2):
    sign = '-' if cents < 0 else ''
    cents = abs(cents)
    scale = 10 ** decimals
    return f"{sign}{cents // scale}.{cents % scale:0{decimals}d}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--seed', type=int, default=1)
    p.add_argument('--entries', type=int, default=3000)
    p.add_argument('--accounts', type=int, default=60)
    p.add_argument('--first-year', type=int, default=2023)
    p.add_argument('--years', type=int, default=2)
    p.add_argument('--out', required=True)
    p.add_argument('--kinds', default='101,102,103')
    p.add_argument('--kind2', type=int, default=200)
    p.add_argument('--budget', default='')
    p.add_argument('--single-entity', action='store_true')
    a = p.parse_args()
    kinds1 = [int(k) for k in a.kinds.split(',')]
    rnd = random.Random(a.seed)
    os.makedirs(a.out, exist_ok=True)

    # Chart: groups of ten element accounts; a third with analytics, some with quantities or a currency.
    accounts = []
    group = None
    for i in range(a.accounts):
        if i % 10 == 0:
            group = f"G{i // 10:02d}"
            accounts.append(dict(code=group, parent='', group=1, activity=3, quantity=0, currency=0,
                                 kinds=[0] * 5, turnover=''))
        code = f"{group[1:]}.{i % 10:02d}"
        kinds = [0] * 5
        turnover = ''
        if i % 3 == 0:
            kinds[0] = kinds1[(rnd.randint(1, 3) - 1) % len(kinds1)]
            if rnd.random() < 0.5:
                kinds[1] = a.kind2
                if rnd.random() < 0.5:
                    turnover = '2'
        accounts.append(dict(code=code, parent=group, group=0, activity=rnd.choice([1, 2, 3]),
                             quantity=1 if rnd.random() < 0.2 else 0, currency=1 if rnd.random() < 0.15 else 0,
                             kinds=kinds, turnover=turnover))
    off_balance = None
    if a.budget:
        # The budget chart in place of the generated one: synthetic accounts with their analytic accounts,
        # kept by the classification code and КОСГУ (the accounts of cash and income by КОСГУ for
        # turnovers only), and an off-balance account.
        kbk, kosgu = (int(k) for k in a.budget.split(','))
        accounts = []
        for synthetic, analytics in (('201', ('11', '34')), ('205', ('31',)), ('206', ('21',)), ('302', ('21', '34')),
                                     ('401', ('10', '20'))):
            accounts.append(dict(code=synthetic, parent='', group=1, activity=3, quantity=0, currency=0,
                                 kinds=[0] * 5, turnover=''))
            for analytic in analytics:
                accounts.append(dict(code=f"{synthetic}.{analytic}", parent=synthetic, group=0, activity=3, quantity=0,
                                     currency=0, kinds=[kbk, kosgu, 0, 0, 0],
                                     turnover='2' if synthetic in ('201', '401') else ''))
        off_balance = dict(code='17', parent='', group=0, activity=1, quantity=0, currency=0, offbalance=1,
                           kinds=[kbk, kosgu, 0, 0, 0], turnover='')
        accounts.append(off_balance)
    elements = [x for x in accounts if not x['group'] and not x.get('offbalance')]
    with open(os.path.join(a.out, 'chart.csv'), 'w', encoding='utf-8') as f:
        f.write('code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n')
        for x in accounts:
            f.write(f"{x['code']},Счет {x['code']},{x['parent']},{x['group']},{x['activity']},{x['quantity']},"
                    f"{x['currency']},{x.get('offbalance', 0)},{','.join(str(k) for k in x['kinds'])},{x['turnover']}\n")
    # The values of the analytics kinds: 1-5, the groups 6 (1, 2), 7 (3 and group 8), 8 (4).
    if a.budget or a.kinds != '101,102,103' or a.kind2 != 200:
        with open(os.path.join(a.out, 'analytics.csv'), 'w', encoding='utf-8') as f:
            f.write('kind,id,code,name,parent,group\n')
            parents = {1: 6, 2: 6, 3: 7, 4: 8, 5: 0, 6: 0, 7: 0, 8: 7}
            if a.budget:
                kosgu_codes = {1: '130', 2: '510', 3: '610', 4: '211', 5: '340', 6: '100', 7: '200', 8: '210'}
                for i in range(1, 9):
                    code = f"000 1130{i} 99404 130" if i <= 5 else f"000 113{i}"
                    f.write(f"{kbk},{i},{code},КБК {i},{parents[i]},{int(i > 5)}\n")
                    f.write(f"{kosgu},{i},{kosgu_codes[i]},КОСГУ {kosgu_codes[i]},{parents[i]},{int(i > 5)}\n")
            else:
                for kind in sorted(set(kinds1 + [a.kind2])):
                    for i in range(1, 9):
                        name = f"Группа {i}" if i > 5 else f"Значение {i}"
                        f.write(f"{kind},{i},{kind}-{i:03d},{name},{parents[i]},{int(i > 5)}\n")

    first = datetime.date(a.first_year, 1, 1)
    days = (datetime.date(a.first_year + a.years, 1, 1) - first).days
    entries = []
    for n in range(a.entries):
        d = first + datetime.timedelta(days=rnd.randrange(days))
        t = f"{rnd.randint(8, 18):02d}:{rnd.choice([0, 15, 30, 45]):02d}:00"
        dt, ct = rnd.sample(elements, 2)
        if rnd.random() < 0.02:
            ct = None   # off-balance style: one side only
            if off_balance:
                dt = off_balance
        amount = rnd.randint(1, 5_000_000)            # hundredths
        if rnd.random() < 0.05:
            amount = -amount                          # storno
        currency = rnd.choice([0, 0, 0, 1, 3, 4])
        amount_cur = rnd.randint(1, 100_000) if currency in (3, 4) else 0
        qty = rnd.randint(1, 2_000_000) if (dt['quantity'] or (ct and ct['quantity'])) else 0   # ten-thousandths
        side = lambda acc: [rnd.randint(1, 5) if k else 0 for k in acc['kinds']] if acc else [0] * 5
        entries.append(dict(date=d, time=t, dt=dt, dta=side(dt), ct=ct, cta=side(ct), amount=amount,
                            amount_cur=amount_cur, qty=qty, currency=currency,
                            legal=rnd.choice([1, 1, 2]), sector=rnd.choice([0, 0, 1]),
                            dtkind=rnd.choice(['', '', '', 'НУ']), ctkind=rnd.choice(['', '', '', 'НУ']),
                            posted=0 if rnd.random() < 0.03 else 1))
        if a.single_entity:
            entries[-1]['legal'] = 0
    entries.sort(key=lambda e: (e['date'], e['time']))
    with open(os.path.join(a.out, 'entries.csv'), 'w', encoding='utf-8') as f:
        f.write('date,time,debit,dt_a1,dt_a2,dt_a3,dt_a4,dt_a5,dt_kind,credit,ct_a1,ct_a2,ct_a3,ct_a4,ct_a5,ct_kind,'
                'amount,amount_cur,quantity,currency,legal_entity,sector,posted\n')
        for e in entries:
            f.write(f"{e['date'].isoformat()},{e['time']},{e['dt']['code']},{','.join(map(str, e['dta']))},{e['dtkind']},"
                    f"{e['ct']['code'] if e['ct'] else ''},{','.join(map(str, e['cta']))},{e['ctkind']},"
                    f"{money(e['amount'])},{money(e['amount_cur'])},{money(e['qty'], 4)},{e['currency']},"
                    f"{e['legal']},{e['sector']},{e['posted']}\n")
    with open(os.path.join(a.out, 'book.journal'), 'w', encoding='utf-8') as f:
        for n, e in enumerate(entries):
            if not e['posted']:
                continue
            f.write(f"{e['date'].isoformat()} * entry {n + 1}\n")
            if e['currency']:
                f.write(f"    ; cur: {e['currency']}\n")
            for acc, anl, sign, tag, corr in ((e['dt'], e['dta'], 1, 'dt', e['ct']), (e['ct'], e['cta'], -1, 'ct', e['dt'])):
                if not acc:
                    continue
                name = f"A{acc['code']}:{'-'.join(map(str, anl))}"
                f.write(f"    ({name})  {money(sign * e['amount'])} RUB  ; side: {tag}\n")
                if corr:
                    f.write(f"        ; corr: {corr['code']}\n")
                if acc['quantity'] and e['qty']:
                    f.write(f"    ({name})  {money(sign * e['qty'], 4)} QTY  ; side: {tag}\n")
                if acc['currency'] and e['amount_cur']:
                    f.write(f"    ({name})  {money(sign * e['amount_cur'])} CUR{chr(64 + e['currency'])}  ; side: {tag}\n")
                    if corr:
                        f.write(f"        ; corr: {corr['code']}\n")
            f.write('\n')


if __name__ == '__main__':
    main()
