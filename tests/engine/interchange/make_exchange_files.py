#!/usr/bin/env python3
"""Writes institution exchange files into a folder, from the format alone: windows-1251 text, CR LF
line ends; a header of name=value lines ended by "&&&"; per row the attribute lines, "###", the
number lines and "@@@"; "$$$" at the end.

Usage: make_exchange_files.py <folder> <program version> <estimate form code> <limits form code>
"""
import os
import sys


def write(folder, name, lines):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(''.join(line + '\r\n' for line in lines).encode('cp1251'))


def header(version, date='31.03.2024', institution='УЧР7'):
    return ['ТипФорм=Дебетон+', 'Версия=' + version, 'ВерсФорм=1.00', 'ДатаИнф=02.04.2024',
            'ОтчДата=' + date, 'Пользователь=Иванова', 'КодУчр=' + institution, '&&&']


def main():
    folder, version, estimate, limits = sys.argv[1:5]
    os.makedirs(folder, exist_ok=True)
    estimate_rows = [
        'ИДФОРМЫ=' + estimate, 'КОСГУ=298', 'ППП=975', 'ИФ=БТ', 'Неизвестный=1', '###',
        'СУММА=1500.50', 'SUMVB=20', '@@@',
        'ИДФОРМЫ=' + estimate, 'КОСГУ=297', 'ИФ=ВБ', '###', 'СУММА=-3.25', 'ЧУЖОЙ=5', '@@@',
        '$$$']
    block = ['ИДФОРМЫ=' + estimate, 'КОСГУ=298', '###', 'СУММА=1', '@@@']
    # malformed files: each is refused whole
    write(folder, 'other_form.txt', header(version) + block + ['ИДФОРМЫ=9999', 'КОСГУ=298', '###', 'СУММА=777.00', '@@@', '$$$'])
    write(folder, 'no_hash.txt', header(version) + block + ['ИДФОРМЫ=' + estimate, 'КОСГУ=298', '@@@', '$$$'])
    write(folder, 'no_at.txt', header(version) + ['ИДФОРМЫ=' + estimate, '###', 'СУММА=1'] + block + ['$$$'])
    write(folder, 'loose_attributes.txt', header(version) + block + ['КОСГУ=298', '$$$'])
    write(folder, 'two_lines.txt', ['ТипФорм=Дебетон+', '$$$'])
    write(folder, 'FR240331.УЧР7', header(version) + estimate_rows)
    write(folder, 'header_only.txt', header(version) + ['$$$'])
    write(folder, 'cut.txt', header(version) + estimate_rows[:-2])
    write(folder, 'bad_number.txt', header(version) + ['ИДФОРМЫ=' + estimate, '###', 'СУММА=12,50', '@@@', '$$$'])
    write(folder, 'no_header_end.txt', header(version)[:-1] + ['ИДФОРМЫ=' + estimate, 'СУММА=1'])
    write(folder, 'other_version.txt', header('0.0.0.1 (01.01.2001)') + estimate_rows)
    write(folder, 'KL240331.УЧР7', header(version, '31.03.2024', 'УЧР8') + [
        'ИДФОРМЫ=' + limits, 'ИНН_КОНТРАГЕНТА=7712345678', 'НАИМЕНОВАНИЕ_КОНТРАГЕНТА=АО Поставщик',
        'КОД_ДОГОВОРА=Д-15', 'ИФ=БТ', 'ЛИМИТЫ=57', '###', 'SUMJAN=100.00', 'SUMNJAN=12.5', 'SUMTAX=8.00', '@@@',
        'ИДФОРМЫ=' + limits, 'ИНН_КОНТРАГЕНТА=7712345678', 'ЛИМИТЫ=3', '###', 'SUMFEB=7', '@@@',
        '$$$'])


if __name__ == '__main__':
    main()
