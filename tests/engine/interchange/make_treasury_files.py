#!/usr/bin/env python3
"""Writes Treasury payment files of the format "2006.01" into a folder, from the format alone:
windows-1251 text, CR LF line ends, fields separated by "|" and every record ended by "|".

A "PP" record is a payment document: field 2 number, 3 date (dd.mm.yyyy), 11 the payer's personal
account, 20 the recipient's code, 22 the recipient's name. A "PPST" record is a line of the document
before it: field 2 the chief spending unit, 3 section and subsection, 4 target article, 5 expense
kind, 7 economic classification, 13 the amount in whole kopecks.

Usage: make_treasury_files.py <folder>
"""
import os
import sys


def pp(number, date, account, recipient, name):
    fields = [''] * 30
    fields[0] = 'PP'
    fields[1] = number
    fields[2] = date
    fields[3] = '3'
    fields[10] = account
    fields[19] = recipient
    fields[21] = name
    return '|'.join(fields) + '|'


def ppst(ppp, fkr, kcsr, kvr, ekr, kopecks):
    fields = [''] * 14
    fields[0] = 'PPST'
    fields[1] = ppp
    fields[2] = fkr
    fields[3] = kcsr
    fields[4] = kvr
    fields[6] = ekr
    fields[12] = kopecks
    return '|'.join(fields) + '|'


def write(folder, name, lines, encoding='cp1251'):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(''.join(line + '\r\n' for line in lines).encode(encoding))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    head = 'FK|2006.01||||'
    good = [
        head,
        # a line before any document: no number, date, account or recipient
        ppst('975', '0709', '4529901', '011', '298', '1000'),
        pp('15', '05.02.2007', '20366Ц12340', '7712345678', 'АО Поставщик'),
        ppst('975', '0709', '4529901', '011', '298', '123456'),
        ppst('975', '0709', '4529901', '011', '297', '-150'),
        pp('16', '06.02.2007', '20366Ц12340', '5000000001', 'ООО Новый получатель'),
        ppst('975', '0709', '4529901', '011', '298', '2500'),
        # two documents without lines between them
        pp('17', '07.02.2007', '20366Ц12340', '7712345678', 'АО Поставщик'),
        pp('18', '08.02.2007', '20366Ц12341', '5000000001', 'ООО Новый получатель'),
        ppst('976', '0709', '4529901', '011', '298', '214748364800'),
        'Прочая строка, не запись документа',
        ppst('975', '', '4529901', '011', '298', '5'),
        ppst('975', '0709', '4529901', '011', '297', '-150'),
        # a document on the last line has no lines
        pp('19', '09.02.2007', '20366Ц12340', '7712345678', 'АО Поставщик'),
    ]
    write(folder, 'payments.txt', good)
    write(folder, 'payments_utf8.txt', good, 'utf-8')
    with open(os.path.join(folder, 'empty.txt'), 'wb'):
        pass
    with open(os.path.join(folder, 'binary.dat'), 'wb') as f:
        f.write(bytes(range(256)) * 4)
    write(folder, 'short.txt', [head, pp('1', '01.02.2007', '1', '2', 'Получатель')])
    write(folder, 'version.txt', ['FK|2005.12||||'] + good[1:])
    write(folder, 'bad_date.txt', [head, pp('1', '31.02.2007', '1', '2', 'Получатель'),
                                   ppst('975', '0709', '4529901', '011', '298', '100')])
    write(folder, 'bad_amount.txt', [head, pp('1', '01.02.2007', '1', '2', 'Получатель'),
                                     ppst('975', '0709', '4529901', '011', '298', '100'),
                                     ppst('975', '0709', '4529901', '011', '298', '12.50')])
    write(folder, 'long_line.txt', [head, pp('1', '01.02.2007', '1', '2', 'П' * 20000),
                                    ppst('975', '0709', '4529901', '011', '298', '100')])
    write(folder, 'new_recipient.txt', [head, pp('20', '11.02.2007', '20366Ц12340', '5000000002', 'ООО Другой получатель'),
                                        ppst('975', '0709', '4529901', '011', '298', '100')])
    # loaded by a process killed on its way: two documents, a recipient of its own to add
    write(folder, 'killed.txt', [head, pp('41', '12.02.2007', '20366Ц12340', '5000000077', 'ООО Прерванный получатель'),
                                 ppst('975', '0709', '4529901', '011', '298', '700'),
                                 ppst('975', '0709', '4529901', '011', '298', '800'),
                                 pp('42', '13.02.2007', '20366Ц12340', '7712345678', 'АО Поставщик'),
                                 ppst('975', '0709', '4529901', '011', '298', '900')])
    write(folder, 'one_row.txt', [head, pp('77', '10.02.2007', '20366Ц12340', '7712345678', 'АО Поставщик'),
                                  ppst('975', '0709', '4529901', '011', '298', '4200')])


if __name__ == '__main__':
    main()
