<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA>
<FIELDS>
  <FIELD attrname="ID_" fieldtype="i8"/>
  <FIELD attrname="PARENT_" fieldtype="i8"/>
  <FIELD attrname="ELEMENT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="CODE_" fieldtype="string.uni" WIDTH="20"/>
  <FIELD attrname="DESCR_" fieldtype="string.uni" WIDTH="100"/>
  <FIELD attrname="KIND_" fieldtype="string.uni" WIDTH="60"/>
  <FIELD attrname="TABLETYPE_" fieldtype="i8"/>
  <FIELD attrname="DEL_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="CONNECT_" fieldtype="i8"/>
  <FIELD attrname="OWNER_" fieldtype="i8"/>
  <FIELD attrname="LVL_" fieldtype="i8"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" PARENT_="0" ELEMENT_="0" DESCR_="Справочники" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="2" PARENT_="0" ELEMENT_="0" DESCR_="Документы" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="3" PARENT_="0" ELEMENT_="0" DESCR_="Таблицы документов" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="4" PARENT_="0" ELEMENT_="0" DESCR_="Журналы" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="5" PARENT_="0" ELEMENT_="0" DESCR_="Регистры" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="6" PARENT_="0" ELEMENT_="0" DESCR_="Параметры отчетов" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="7" PARENT_="0" ELEMENT_="0" DESCR_="Таблицы отчетов" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="8" PARENT_="0" ELEMENT_="0" DESCR_="Рабочие таблицы" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="9" PARENT_="0" ELEMENT_="0" DESCR_="Системные и служебные таблицы" TABLETYPE_="0" DEL_="0"/>
  <ROW ID_="10" PARENT_="9" ELEMENT_="1" CODE_="SYS0001" DESCR_="Таблицы базы данных" KIND_="СТРУКТУРА.БД" TABLETYPE_="1" DEL_="0"/>
  <ROW ID_="11" PARENT_="9" ELEMENT_="1" CODE_="SYS0002" DESCR_="Поля таблиц" KIND_="СТРУКТУРА.ТАБЛИЦЫ" TABLETYPE_="1" DEL_="0"/>
  <ROW ID_="12" PARENT_="9" ELEMENT_="1" CODE_="SYS0003" DESCR_="Индексы таблиц" KIND_="СТРУКТУРА.ИНДЕКСЫ" TABLETYPE_="1" DEL_="0"/>
  <ROW ID_="13" PARENT_="9" ELEMENT_="1" CODE_="SYS0004" DESCR_="Системная: Описание счетов" KIND_="СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ" TABLETYPE_="1" DEL_="0"/>
  <ROW ID_="14" PARENT_="9" ELEMENT_="1" CODE_="SYS0005" DESCR_="Структура: Техническая таблица" KIND_="СТРУКТУРА.ТЕХНИЧЕСКАЯ_ТАБЛИЦА" TABLETYPE_="1" DEL_="0"/>
  <ROW ID_="15" PARENT_="1" ELEMENT_="1" CODE_="SET0001" DESCR_="Справочник: Справочники" KIND_="СПРАВОЧНИК.СПРАВОЧНИКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="16" PARENT_="1" ELEMENT_="1" CODE_="SET0002" DESCR_="Справочник: План счетов" KIND_="СПРАВОЧНИК.ПЛАН_СЧЕТОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="17" PARENT_="1" ELEMENT_="1" CODE_="SET0003" DESCR_="Справочник: Пользователи" KIND_="СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="18" PARENT_="1" ELEMENT_="1" CODE_="SET0004" DESCR_="Справочник: Перечисления" KIND_="СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="19" PARENT_="1" ELEMENT_="1" CODE_="SET0005" DESCR_="Справочник: Субконто" KIND_="СПРАВОЧНИК.СУБКОНТО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="20" PARENT_="1" ELEMENT_="1" CODE_="SET0006" DESCR_="Справочник: Документы" KIND_="СПРАВОЧНИК.ДОКУМЕНТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="21" PARENT_="1" ELEMENT_="1" CODE_="SET0009" DESCR_="Справочник: Операции" KIND_="СПРАВОЧНИК.ОПЕРАЦИИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="22" PARENT_="1" ELEMENT_="1" CODE_="SET0010" DESCR_="Справочник: Проводки" KIND_="СПРАВОЧНИК.ПРОВОДКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="23" PARENT_="1" ELEMENT_="1" CODE_="SET0011" DESCR_="Справочник: План счетов бюджет" KIND_="СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="24" PARENT_="1" ELEMENT_="1" CODE_="SET0012" DESCR_="Справочник: План счетов новый БТ" KIND_="СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="25" PARENT_="1" ELEMENT_="1" CODE_="SET0013" DESCR_="Справочник: Операции таблица" KIND_="СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="26" PARENT_="1" ELEMENT_="1" CODE_="SET0018" DESCR_="Справочник: Формы печати" KIND_="СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="27" PARENT_="1" ELEMENT_="1" CODE_="SET0019" DESCR_="Справочник: Формы печати документов" KIND_="СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="28" PARENT_="1" ELEMENT_="1" CODE_="SET0020" DESCR_="Справочник: Формы внешней отчетности" KIND_="СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="29" PARENT_="1" ELEMENT_="1" CODE_="SET0021" DESCR_="Справочник: Формы внешней отч. алгоритмы" KIND_="СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="30" PARENT_="1" ELEMENT_="1" CODE_="SET0022" DESCR_="Справочник: Формы внешней отч. переменные" KIND_="СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="31" PARENT_="1" ELEMENT_="1" CODE_="SET0102" DESCR_="Справочник: ОС, НМА, НПА" KIND_="СПРАВОЧНИК.ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="32" PARENT_="1" ELEMENT_="1" CODE_="SET0201" DESCR_="Справочник: Материалы" KIND_="СПРАВОЧНИК.МАТЕРИАЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="33" PARENT_="1" ELEMENT_="1" CODE_="SET0202" DESCR_="Справочник: Номенклатура" KIND_="СПРАВОЧНИК.НОМЕНКЛАТУРА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="34" PARENT_="1" ELEMENT_="1" CODE_="SET1009" DESCR_="Справочник: КОСГУ" KIND_="СПРАВОЧНИК.КОСГУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="35" PARENT_="4" ELEMENT_="1" CODE_="JURN0001" DESCR_="Журнал: Документы" KIND_="ЖУРНАЛ.ДОКУМЕНТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="36" PARENT_="4" ELEMENT_="1" CODE_="JURN0002" DESCR_="Журнал: Проводки" KIND_="ЖУРНАЛ.ПРОВОДКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="37" PARENT_="4" ELEMENT_="1" CODE_="JURN0003" DESCR_="Журнал: Формы отчетности" KIND_="ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="38" PARENT_="4" ELEMENT_="1" CODE_="JURN0004" DESCR_="Журнал: Протокол действий" KIND_="ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="39" PARENT_="4" ELEMENT_="1" CODE_="JURN0005" DESCR_="Журнал: Протокол действий архив" KIND_="ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="40" PARENT_="5" ELEMENT_="1" CODE_="REG0001" DESCR_="Регистр: Бухитоги" KIND_="РЕГИСТР.БУХИТОГИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="41" PARENT_="5" ELEMENT_="1" CODE_="REG0002" DESCR_="Регистр: Контрагенты" KIND_="РЕГИСТР.КОНТРАГЕНТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="42" PARENT_="5" ELEMENT_="1" CODE_="REG0003" DESCR_="Регистр: Контрагенты сверка" KIND_="РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="43" PARENT_="5" ELEMENT_="1" CODE_="REG0004" DESCR_="Регистр: Материалы" KIND_="РЕГИСТР.МАТЕРИАЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="44" PARENT_="5" ELEMENT_="1" CODE_="REG0005" DESCR_="Регистр: Номенклатура" KIND_="РЕГИСТР.НОМЕНКЛАТУРА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="45" PARENT_="5" ELEMENT_="1" CODE_="REG0006" DESCR_="Регистр: ОС" KIND_="РЕГИСТР.ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="46" PARENT_="5" ELEMENT_="1" CODE_="REGO0004" DESCR_="Регистр: Материалы обороты" KIND_="РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="47" PARENT_="5" ELEMENT_="1" CODE_="REGO0005" DESCR_="Регистр: Номенклатура обороты" KIND_="РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="48" PARENT_="5" ELEMENT_="1" CODE_="REGO0006" DESCR_="Регистр: ОС обороты" KIND_="РЕГИСТР.ОС_ОБОРОТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="49" PARENT_="9" ELEMENT_="1" CODE_="TECH0001" DESCR_="Активные пользователи" KIND_="ПОЛЬЗОВАТЕЛИ.АКТИВНЫЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="50" PARENT_="9" ELEMENT_="1" CODE_="DOCNUMER" DESCR_="Нумераторы документов" KIND_="ДОКУМЕНТ_НУМЕРАТОР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="51" PARENT_="9" ELEMENT_="1" CODE_="LOCKBASE" DESCR_="Блокировка проведения" KIND_="ТАБЛИЦА.БЛОКИРОВКА_ПРОВЕДЕНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="52" PARENT_="9" ELEMENT_="1" CODE_="PARM0001" DESCR_="Общие параметры" KIND_="ПАРАМЕТРЫ.ОБЩИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="53" PARENT_="5" ELEMENT_="1" CODE_="REG0101" DESCR_="Регистр: ЕСН" KIND_="РЕГИСТР.ЕСН" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="54" PARENT_="5" ELEMENT_="1" CODE_="REG0102" DESCR_="Регистр: НДФЛ" KIND_="РЕГИСТР.НДФЛ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="55" PARENT_="5" ELEMENT_="1" CODE_="REG0103" DESCR_="Регистр: Платежи НДФЛ" KIND_="РЕГИСТР.ПЛАТЕЖИ_НДФЛ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="56" PARENT_="5" ELEMENT_="1" CODE_="REG0104" DESCR_="Регистр: Платежи СТВЗ" KIND_="РЕГИСТР.ПЛАТЕЖИ_СТВЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="57" PARENT_="5" ELEMENT_="1" CODE_="REG0105" DESCR_="Регистр: Постоянные НАЧ удер" KIND_="РЕГИСТР.ПОСТОЯННЫЕ_НАЧ_УДЕР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="58" PARENT_="5" ELEMENT_="1" CODE_="REG0106" DESCR_="Регистр: Приказы по кадрам" KIND_="РЕГИСТР.ПРИКАЗЫ_ПО_КАДРАМ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="59" PARENT_="5" ELEMENT_="1" CODE_="REG0107" DESCR_="Регистр: Расчетные листки" KIND_="РЕГИСТР.РАСЧЕТНЫЕ_ЛИСТКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="60" PARENT_="5" ELEMENT_="1" CODE_="REG0108" DESCR_="Регистр: СТВЗ" KIND_="РЕГИСТР.СТВЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="61" PARENT_="5" ELEMENT_="1" CODE_="REG0109" DESCR_="Регистр: Табель учета РВ" KIND_="РЕГИСТР.ТАБЕЛЬ_УЧЕТА_РВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="62" PARENT_="9" ELEMENT_="1" CODE_="PREK0001" DESCR_="П реквизиты валюта" KIND_="П_РЕКВИЗИТЫ.ВАЛЮТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="63" PARENT_="8" ELEMENT_="1" CODE_="WORK0001" DESCR_="Рабочая таблица: Анализ справочников" KIND_="РАБОЧАЯ.АНАЛИЗ_СПРАВОЧНИКОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="64" PARENT_="8" ELEMENT_="1" CODE_="WORK0002" DESCR_="Рабочая таблица: Анализ справочников таблица" KIND_="РАБОЧАЯ.АНАЛИЗ_СПРАВОЧНИКОВ_ТАБЛИЦА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="65" PARENT_="8" ELEMENT_="1" CODE_="WORK0003" DESCR_="Рабочая таблица: Выгрузка" KIND_="РАБОЧАЯ.ВЫГРУЗКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="66" PARENT_="8" ELEMENT_="1" CODE_="WORK0004" DESCR_="Рабочая таблица: Контр соотношения ВНО" KIND_="РАБОЧАЯ.КОНТР_СООТНОШЕНИЯ_ВНО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="67" PARENT_="8" ELEMENT_="1" CODE_="WORK0005" DESCR_="Рабочая таблица: Локальные параметры" KIND_="РАБОЧАЯ.ЛОКАЛЬНЫЕ_ПАРАМЕТРЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="68" PARENT_="8" ELEMENT_="1" CODE_="WORK0006" DESCR_="Рабочая таблица: Отличия справочников" KIND_="РАБОЧАЯ.ОТЛИЧИЯ_СПРАВОЧНИКОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="69" PARENT_="8" ELEMENT_="1" CODE_="WORK0007" DESCR_="Рабочая таблица: Переход на конф ОП" KIND_="РАБОЧАЯ.ПЕРЕХОД_НА_КОНФ_ОП" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="70" PARENT_="8" ELEMENT_="1" CODE_="WORK0008" DESCR_="Рабочая таблица: Переход на конф ПС" KIND_="РАБОЧАЯ.ПЕРЕХОД_НА_КОНФ_ПС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="71" PARENT_="8" ELEMENT_="1" CODE_="WORK0009" DESCR_="Рабочая таблица: Сверка регистров и БИ" KIND_="РАБОЧАЯ.СВЕРКА_РЕГИСТРОВ_И_БИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="72" PARENT_="8" ELEMENT_="1" CODE_="WORK0010" DESCR_="Рабочая таблица: Фильтр" KIND_="РАБОЧАЯ.ФИЛЬТР" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="73" PARENT_="8" ELEMENT_="1" CODE_="WORK0011" DESCR_="Рабочая таблица: Фильтр ВНО" KIND_="РАБОЧАЯ.ФИЛЬТР_ВНО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="74" PARENT_="8" ELEMENT_="1" CODE_="WORK0012" DESCR_="Рабочая таблица: Фильтр карточек расчета" KIND_="РАБОЧАЯ.ФИЛЬТР_КАРТОЧЕК_РАСЧЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="75" PARENT_="8" ELEMENT_="1" CODE_="WORK0013" DESCR_="Рабочая таблица: Фильтр регистр контрагенты" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="76" PARENT_="8" ELEMENT_="1" CODE_="WORK0014" DESCR_="Рабочая таблица: Фильтр регистр контрагенты сверка" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="77" PARENT_="8" ELEMENT_="1" CODE_="WORK0015" DESCR_="Рабочая таблица: Фильтр регистр материалы" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="78" PARENT_="8" ELEMENT_="1" CODE_="WORK0016" DESCR_="Рабочая таблица: Фильтр регистр ОС" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_ОС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="79" PARENT_="8" ELEMENT_="1" CODE_="WORK0017" DESCR_="Рабочая таблица: Фильтр регистра БИ" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_БИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="80" PARENT_="8" ELEMENT_="1" CODE_="WORK0018" DESCR_="Рабочая таблица: Фильтр регистра ЕСН" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ЕСН" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="81" PARENT_="8" ELEMENT_="1" CODE_="WORK0019" DESCR_="Рабочая таблица: Фильтр регистра НДФЛ" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_НДФЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="82" PARENT_="8" ELEMENT_="1" CODE_="WORK0020" DESCR_="Рабочая таблица: Фильтр регистра платежи НДФЛ" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ПЛАТЕЖИ_НДФЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="83" PARENT_="8" ELEMENT_="1" CODE_="WORK0021" DESCR_="Рабочая таблица: Фильтр регистра платежи СТВЗ" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ПЛАТЕЖИ_СТВЗ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="84" PARENT_="8" ELEMENT_="1" CODE_="WORK0022" DESCR_="Рабочая таблица: Фильтр регистра ПНУ" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ПНУ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="85" PARENT_="8" ELEMENT_="1" CODE_="WORK0023" DESCR_="Рабочая таблица: Фильтр регистра приказы по кадрам" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ПРИКАЗЫ_ПО_КАДРАМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="86" PARENT_="8" ELEMENT_="1" CODE_="WORK0024" DESCR_="Рабочая таблица: Фильтр регистра РЛ" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_РЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="87" PARENT_="8" ELEMENT_="1" CODE_="WORK0025" DESCR_="Рабочая таблица: Фильтр регистра СТВЗ" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_СТВЗ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="88" PARENT_="8" ELEMENT_="1" CODE_="WORK0026" DESCR_="Рабочая таблица: Фильтр регистра турв" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ТУРВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="89" PARENT_="8" ELEMENT_="1" CODE_="WORK0027" DESCR_="Рабочая таблица: Фильтр реестр договоров" KIND_="РАБОЧАЯ.ФИЛЬТР_РЕЕСТР_ДОГОВОРОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="90" PARENT_="8" ELEMENT_="1" CODE_="WORK0028" DESCR_="Рабочая таблица: Фильтр сотрудники в подразд" KIND_="РАБОЧАЯ.ФИЛЬТР_СОТРУДНИКИ_В_ПОДРАЗД" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="91" PARENT_="8" ELEMENT_="1" CODE_="WORK0029" DESCR_="Рабочая таблица: Фильтр субконто" KIND_="РАБОЧАЯ.ФИЛЬТР_СУБКОНТО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="92" PARENT_="8" ELEMENT_="1" CODE_="WORK0030" DESCR_="Рабочая таблица: Фильтр штатного расписания" KIND_="РАБОЧАЯ.ФИЛЬТР_ШТАТНОГО_РАСПИСАНИЯ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="93" PARENT_="1" ELEMENT_="1" CODE_="SET0023" DESCR_="Справочник: Авансовые СФ полученные" KIND_="СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="94" PARENT_="1" ELEMENT_="1" CODE_="SET0024" DESCR_="Справочник: Авансовые счета фактуры" KIND_="СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="95" PARENT_="1" ELEMENT_="1" CODE_="SET0025" DESCR_="Справочник: Амортизационные группы" KIND_="СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="96" PARENT_="1" ELEMENT_="1" CODE_="SET0026" DESCR_="Справочник: Аналитика умолчания" KIND_="СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="97" PARENT_="1" ELEMENT_="1" CODE_="SET0027" DESCR_="Справочник: Банки" KIND_="СПРАВОЧНИК.БАНКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="98" PARENT_="1" ELEMENT_="1" CODE_="SET0028" DESCR_="Справочник: Бригады" KIND_="СПРАВОЧНИК.БРИГАДЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="99" PARENT_="1" ELEMENT_="1" CODE_="SET0029" DESCR_="Справочник: БСО" KIND_="СПРАВОЧНИК.БСО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="100" PARENT_="1" ELEMENT_="1" CODE_="SET0030" DESCR_="Справочник: Бюджетные обязательства" KIND_="СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="101" PARENT_="1" ELEMENT_="1" CODE_="SET0031" DESCR_="Справочник: Валюта" KIND_="СПРАВОЧНИК.ВАЛЮТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="102" PARENT_="1" ELEMENT_="1" CODE_="SET0032" DESCR_="Справочник: Видимость в отчетах" KIND_="СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="103" PARENT_="1" ELEMENT_="1" CODE_="SET0033" DESCR_="Справочник: Виды лимитов" KIND_="СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="104" PARENT_="1" ELEMENT_="1" CODE_="SET0034" DESCR_="Справочник: Виды материалов" KIND_="СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="105" PARENT_="1" ELEMENT_="1" CODE_="SET0035" DESCR_="Справочник: Виды номенклатуры" KIND_="СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="106" PARENT_="1" ELEMENT_="1" CODE_="SET0036" DESCR_="Справочник: Виды НФА" KIND_="СПРАВОЧНИК.ВИДЫ_НФА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="107" PARENT_="1" ELEMENT_="1" CODE_="SET0037" DESCR_="Справочник: Виды оплат удержаний" KIND_="СПРАВОЧНИК.ВИДЫ_ОПЛАТ_УДЕРЖАНИЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="108" PARENT_="1" ELEMENT_="1" CODE_="SET0038" DESCR_="Справочник: Виды расходов" KIND_="СПРАВОЧНИК.ВИДЫ_РАСХОДОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="109" PARENT_="1" ELEMENT_="1" CODE_="SET0039" DESCR_="Справочник: Виды ЦС" KIND_="СПРАВОЧНИК.ВИДЫ_ЦС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="110" PARENT_="1" ELEMENT_="1" CODE_="SET0040" DESCR_="Справочник: ВНА (внеоборотные активы)" KIND_="СПРАВОЧНИК.ВНА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="111" PARENT_="1" ELEMENT_="1" CODE_="SET0041" DESCR_="Справочник: Вопросы" KIND_="СПРАВОЧНИК.ВОПРОСЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="112" PARENT_="1" ELEMENT_="1" CODE_="SET0042" DESCR_="Справочник: Группы пользователей" KIND_="СПРАВОЧНИК.ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="113" PARENT_="1" ELEMENT_="1" CODE_="SET0043" DESCR_="Справочник: Движение денежных средств" KIND_="СПРАВОЧНИК.ДВИЖЕНИЕ_ДЕН_СРЕДСТВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="114" PARENT_="1" ELEMENT_="1" CODE_="SET0044" DESCR_="Справочник: ДД" KIND_="СПРАВОЧНИК.ДД" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="115" PARENT_="1" ELEMENT_="1" CODE_="SET0045" DESCR_="Справочник: Детализация КОСГУ" KIND_="СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="116" PARENT_="1" ELEMENT_="1" CODE_="SET0046" DESCR_="Справочник: Дети" KIND_="СПРАВОЧНИК.ДЕТИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="117" PARENT_="1" ELEMENT_="1" CODE_="SET0047" DESCR_="Справочник: Договоры" KIND_="СПРАВОЧНИК.ДОГОВОРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="118" PARENT_="1" ELEMENT_="1" CODE_="SET0048" DESCR_="Справочник: Документы-основания" KIND_="СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="119" PARENT_="1" ELEMENT_="1" CODE_="SET0049" DESCR_="Справочник: Должности, профессии" KIND_="СПРАВОЧНИК.ДОЛЖНОСТИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="120" PARENT_="1" ELEMENT_="1" CODE_="SET0050" DESCR_="Справочник: Досрочная пенсия" KIND_="СПРАВОЧНИК.ДОСРОЧНАЯ_ПЕНСИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="121" PARENT_="1" ELEMENT_="1" CODE_="SET0051" DESCR_="Справочник: Доходы будущих периодов" KIND_="СПРАВОЧНИК.ДОХОДЫ_БУД_ПЕРИОДОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="122" PARENT_="1" ELEMENT_="1" CODE_="SET0052" DESCR_="Справочник: Журнал задач" KIND_="СПРАВОЧНИК.ЖУРНАЛ_ЗАДАЧ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="123" PARENT_="1" ELEMENT_="1" CODE_="SET0053" DESCR_="Справочник: Журнал контактов" KIND_="СПРАВОЧНИК.ЖУРНАЛ_КОНТАКТОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="124" PARENT_="1" ELEMENT_="1" CODE_="SET0054" DESCR_="Справочник: Журнал опроса" KIND_="СПРАВОЧНИК.ЖУРНАЛ_ОПРОСА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="125" PARENT_="1" ELEMENT_="1" CODE_="SET0055" DESCR_="Справочник: Журналы проводок" KIND_="СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="126" PARENT_="1" ELEMENT_="1" CODE_="SET0056" DESCR_="Справочник: Журналы" KIND_="СПРАВОЧНИК.ЖУРНАЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="127" PARENT_="1" ELEMENT_="1" CODE_="SET0057" DESCR_="Справочник: ИСТ ФИН группы" KIND_="СПРАВОЧНИК.ИСТ_ФИН_ГРУППЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="128" PARENT_="1" ELEMENT_="1" CODE_="SET0058" DESCR_="Справочник: ИСТ финансирования" KIND_="СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="129" PARENT_="1" ELEMENT_="1" CODE_="SET0059" DESCR_="Справочник: Карточки расчета" KIND_="СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="130" PARENT_="1" ELEMENT_="1" CODE_="SET0060" DESCR_="Справочник: Категории довольствющихся" KIND_="СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="131" PARENT_="1" ELEMENT_="1" CODE_="SET0061" DESCR_="Справочник: КБК" KIND_="СПРАВОЧНИК.КБК" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="132" PARENT_="1" ELEMENT_="1" CODE_="SET0062" DESCR_="Справочник: КБК получатели" KIND_="СПРАВОЧНИК.КБК_ПОЛУЧАТЕЛИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="133" PARENT_="1" ELEMENT_="1" CODE_="SET0063" DESCR_="Справочник: Классификация доходов" KIND_="СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="134" PARENT_="1" ELEMENT_="1" CODE_="SET0064" DESCR_="Справочник: Коды" KIND_="СПРАВОЧНИК.КОДЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="135" PARENT_="1" ELEMENT_="1" CODE_="SET0065" DESCR_="Справочник: Комплектация ОС" KIND_="СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="136" PARENT_="1" ELEMENT_="1" CODE_="SET0066" DESCR_="Справочник: Контрагенты" KIND_="СПРАВОЧНИК.КОНТРАГЕНТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="137" PARENT_="1" ELEMENT_="1" CODE_="SET0067" DESCR_="Справочник: Контрагенты ДОП" KIND_="СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="138" PARENT_="1" ELEMENT_="1" CODE_="SET0068" DESCR_="Справочник: Корректные проводки" KIND_="СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="139" PARENT_="1" ELEMENT_="1" CODE_="SET0069" DESCR_="Справочник: Коэффициенты переоценки" KIND_="СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="140" PARENT_="1" ELEMENT_="1" CODE_="SET0070" DESCR_="Справочник: МОЛ в подр НФА" KIND_="СПРАВОЧНИК.МОЛ_В_ПОДР_НФА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="141" PARENT_="1" ELEMENT_="1" CODE_="SET0071" DESCR_="Справочник: МОЛ на складах" KIND_="СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="142" PARENT_="1" ELEMENT_="1" CODE_="SET0072" DESCR_="Справочник: Налоги и отчисления" KIND_="СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="143" PARENT_="1" ELEMENT_="1" CODE_="SET0073" DESCR_="Справочник: Настройка ВО ВУ" KIND_="СПРАВОЧНИК.НАСТРОЙКА_ВО_ВУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="144" PARENT_="1" ELEMENT_="1" CODE_="SET0074" DESCR_="Справочник: Настройка импорта" KIND_="СПРАВОЧНИК.НАСТРОЙКА_ИМПОРТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="145" PARENT_="1" ELEMENT_="1" CODE_="SET0075" DESCR_="Справочник: Настройка КОСГУ" KIND_="СПРАВОЧНИК.НАСТРОЙКА_КОСГУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="146" PARENT_="1" ELEMENT_="1" CODE_="SET0076" DESCR_="Справочник: Настройка операций" KIND_="СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="147" PARENT_="1" ELEMENT_="1" CODE_="SET0077" DESCR_="Справочник: Настройки пользователя" KIND_="СПРАВОЧНИК.НАСТРОЙКИ_ПОЛЬЗОВАТЕЛЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="148" PARENT_="1" ELEMENT_="1" CODE_="SET0078" DESCR_="Справочник: НКОСГУ технический" KIND_="СПРАВОЧНИК.НКОСГУ_ТЕХНИЧЕСКИЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="149" PARENT_="1" ELEMENT_="1" CODE_="SET0079" DESCR_="Справочник: НУ анализ счетов БУ" KIND_="СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="150" PARENT_="1" ELEMENT_="1" CODE_="SET0080" DESCR_="Справочник: НУ виды начислений от" KIND_="СПРАВОЧНИК.НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="151" PARENT_="1" ELEMENT_="1" CODE_="SET0081" DESCR_="Справочник: НУ виды прочих ДОХ и расх" KIND_="СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="152" PARENT_="1" ELEMENT_="1" CODE_="SET0082" DESCR_="Справочник: НУ виды расходов" KIND_="СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="153" PARENT_="1" ELEMENT_="1" CODE_="SET0083" DESCR_="Справочник: НУ внереализационные доходы" KIND_="СПРАВОЧНИК.НУ_ВНЕРЕАЛИЗАЦИОННЫЕ_ДОХОДЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="154" PARENT_="1" ELEMENT_="1" CODE_="SET0084" DESCR_="Справочник: НУ внереализационные расходы" KIND_="СПРАВОЧНИК.НУ_ВНЕРЕАЛИЗАЦИОННЫЕ_РАСХОДЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="155" PARENT_="1" ELEMENT_="1" CODE_="SET0085" DESCR_="Справочник: НУ группы видов расходов" KIND_="СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="156" PARENT_="1" ELEMENT_="1" CODE_="SET0086" DESCR_="Справочник: НУ ОП прямые расходы" KIND_="СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="157" PARENT_="1" ELEMENT_="1" CODE_="SET0087" DESCR_="Справочник: НУ условия пост и выбытия" KIND_="СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="158" PARENT_="1" ELEMENT_="1" CODE_="SET0088" DESCR_="Справочник: Оборудование к монтажу" KIND_="СПРАВОЧНИК.ОБОРУДОВАНИЕ_К_МОНТАЖУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="159" PARENT_="1" ELEMENT_="1" CODE_="SET0089" DESCR_="Справочник: Объекты сопровождения" KIND_="СПРАВОЧНИК.ОБЪЕКТЫ_СОПРОВОЖДЕНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="160" PARENT_="1" ELEMENT_="1" CODE_="SET0090" DESCR_="Справочник: ОКОФ" KIND_="СПРАВОЧНИК.ОКОФ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="161" PARENT_="1" ELEMENT_="1" CODE_="SET0091" DESCR_="Справочник: ОКТМО" KIND_="СПРАВОЧНИК.ОКТМО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="162" PARENT_="1" ELEMENT_="1" CODE_="SET0092" DESCR_="Справочник: Отделы" KIND_="СПРАВОЧНИК.ОТДЕЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="163" PARENT_="1" ELEMENT_="1" CODE_="SET0093" DESCR_="Справочник: Параметры нарядов" KIND_="СПРАВОЧНИК.ПАРАМЕТРЫ_НАРЯДОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="164" PARENT_="1" ELEMENT_="1" CODE_="SET0094" DESCR_="Справочник: Переменных кадры" KIND_="СПРАВОЧНИК.ПЕРЕМЕННЫХ_КАДРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="165" PARENT_="1" ELEMENT_="1" CODE_="SET0095" DESCR_="Справочник: Переменных ФП" KIND_="СПРАВОЧНИК.ПЕРЕМЕННЫХ_ФП" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="166" PARENT_="1" ELEMENT_="1" CODE_="SET0096" DESCR_="Справочник: Платежи НДФЛ" KIND_="СПРАВОЧНИК.ПЛАТЕЖИ_НДФЛ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="167" PARENT_="1" ELEMENT_="1" CODE_="SET0097" DESCR_="Справочник: Подр НФА" KIND_="СПРАВОЧНИК.ПОДР_НФА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="168" PARENT_="1" ELEMENT_="1" CODE_="SET0098" DESCR_="Справочник: Подразделения" KIND_="СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="169" PARENT_="1" ELEMENT_="1" CODE_="SET0099" DESCR_="Справочник: Подразделы" KIND_="СПРАВОЧНИК.ПОДРАЗДЕЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="170" PARENT_="1" ELEMENT_="1" CODE_="SET0100" DESCR_="Справочник: Поступление ЦС" KIND_="СПРАВОЧНИК.ПОСТУПЛЕНИЕ_ЦС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="171" PARENT_="1" ELEMENT_="1" CODE_="SET0101" DESCR_="Справочник: ППП" KIND_="СПРАВОЧНИК.ППП" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="172" PARENT_="1" ELEMENT_="1" CODE_="SET0103" DESCR_="Справочник: Права доступа" KIND_="СПРАВОЧНИК.ПРАВА_ДОСТУПА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="173" PARENT_="1" ELEMENT_="1" CODE_="SET0104" DESCR_="Справочник: Права доступа к подразд" KIND_="СПРАВОЧНИК.ПРАВА_ДОСТУПА_К_ПОДРАЗД" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="174" PARENT_="1" ELEMENT_="1" CODE_="SET0105" DESCR_="Справочник: Права доступа шаблон" KIND_="СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="175" PARENT_="1" ELEMENT_="1" CODE_="SET0106" DESCR_="Справочник: Предмет госконтракта" KIND_="СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="176" PARENT_="1" ELEMENT_="1" CODE_="SET0107" DESCR_="Справочник: Прибыли и убытки" KIND_="СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="177" PARENT_="1" ELEMENT_="1" CODE_="SET0108" DESCR_="Справочник: Признаки заболеваний" KIND_="СПРАВОЧНИК.ПРИЗНАКИ_ЗАБОЛЕВАНИЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="178" PARENT_="1" ELEMENT_="1" CODE_="SET0109" DESCR_="Справочник: Примечания ПП" KIND_="СПРАВОЧНИК.ПРИМЕЧАНИЯ_ПП" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="179" PARENT_="1" ELEMENT_="1" CODE_="SET0110" DESCR_="Справочник: Проводки авансов" KIND_="СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="180" PARENT_="1" ELEMENT_="1" CODE_="SET0111" DESCR_="Справочник: Прочие доходы и расходы" KIND_="СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="181" PARENT_="1" ELEMENT_="1" CODE_="SET0112" DESCR_="Справочник: Прочие объекты" KIND_="СПРАВОЧНИК.ПРОЧИЕ_ОБЪЕКТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="182" PARENT_="1" ELEMENT_="1" CODE_="SET0113" DESCR_="Справочник: ПСБ технический" KIND_="СПРАВОЧНИК.ПСБ_ТЕХНИЧЕСКИЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="183" PARENT_="1" ELEMENT_="1" CODE_="SET0114" DESCR_="Справочник: ПУ получатели" KIND_="СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="184" PARENT_="1" ELEMENT_="1" CODE_="SET0115" DESCR_="Справочник: Распределение КЗ" KIND_="СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="185" PARENT_="1" ELEMENT_="1" CODE_="SET0116" DESCR_="Справочник: Распределение КЗ база" KIND_="СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="186" PARENT_="1" ELEMENT_="1" CODE_="SET0117" DESCR_="Справочник: Расходы будущих периодов" KIND_="СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="187" PARENT_="1" ELEMENT_="1" CODE_="SET0118" DESCR_="Справочник: Расчетные счета" KIND_="СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="188" PARENT_="1" ELEMENT_="1" CODE_="SET0119" DESCR_="Справочник: Расчетные счета ЮЛ" KIND_="СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="189" PARENT_="1" ELEMENT_="1" CODE_="SET0120" DESCR_="Справочник: Реестр договоров" KIND_="СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="190" PARENT_="1" ELEMENT_="1" CODE_="SET0121" DESCR_="Справочник: Резервы" KIND_="СПРАВОЧНИК.РЕЗЕРВЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="191" PARENT_="1" ELEMENT_="1" CODE_="SET0122" DESCR_="Справочник: СЗ вспомогат производств" KIND_="СПРАВОЧНИК.СЗ_ВСПОМОГАТ_ПРОИЗВОДСТВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="192" PARENT_="1" ELEMENT_="1" CODE_="SET0123" DESCR_="Справочник: СЗ издержек обращения" KIND_="СПРАВОЧНИК.СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="193" PARENT_="1" ELEMENT_="1" CODE_="SET0124" DESCR_="Справочник: СЗ коммерч расходов" KIND_="СПРАВОЧНИК.СЗ_КОММЕРЧ_РАСХОДОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="194" PARENT_="1" ELEMENT_="1" CODE_="SET0125" DESCR_="Справочник: СЗ обсл производств" KIND_="СПРАВОЧНИК.СЗ_ОБСЛ_ПРОИЗВОДСТВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="195" PARENT_="1" ELEMENT_="1" CODE_="SET0126" DESCR_="Справочник: СЗ общепроизводств" KIND_="СПРАВОЧНИК.СЗ_ОБЩЕПРОИЗВОДСТВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="196" PARENT_="1" ELEMENT_="1" CODE_="SET0127" DESCR_="Справочник: СЗ общехозяйств" KIND_="СПРАВОЧНИК.СЗ_ОБЩЕХОЗЯЙСТВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="197" PARENT_="1" ELEMENT_="1" CODE_="SET0128" DESCR_="Справочник: СЗ общий" KIND_="СПРАВОЧНИК.СЗ_ОБЩИЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="198" PARENT_="1" ELEMENT_="1" CODE_="SET0129" DESCR_="Справочник: СЗ производство" KIND_="СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="199" PARENT_="1" ELEMENT_="1" CODE_="SET0130" DESCR_="Справочник: СЗ расх на продажу" KIND_="СПРАВОЧНИК.СЗ_РАСХ_НА_ПРОДАЖУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="200" PARENT_="1" ELEMENT_="1" CODE_="SET0131" DESCR_="Справочник: СЗ строительство" KIND_="СПРАВОЧНИК.СЗ_СТРОИТЕЛЬСТВО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="201" PARENT_="1" ELEMENT_="1" CODE_="SET0132" DESCR_="Справочник: Места хранения (склады)" KIND_="СПРАВОЧНИК.СКЛАДЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="202" PARENT_="1" ELEMENT_="1" CODE_="SET0133" DESCR_="Справочник: Смета" KIND_="СПРАВОЧНИК.СМЕТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="203" PARENT_="1" ELEMENT_="1" CODE_="SET0134" DESCR_="Справочник: Соотв складов подразделениям" KIND_="СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="204" PARENT_="1" ELEMENT_="1" CODE_="SET0135" DESCR_="Справочник: Соответствие планов счетов" KIND_="СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="205" PARENT_="1" ELEMENT_="1" CODE_="SET0136" DESCR_="Справочник: Соответствие ЦМО" KIND_="СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="206" PARENT_="1" ELEMENT_="1" CODE_="SET0137" DESCR_="Справочник: Сотрудники" KIND_="СПРАВОЧНИК.СОТРУДНИКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="207" PARENT_="1" ELEMENT_="1" CODE_="SET0138" DESCR_="Справочник: Сотрудники в подразделениях" KIND_="СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="208" PARENT_="1" ELEMENT_="1" CODE_="SET0139" DESCR_="Справочник: Справочная информация" KIND_="СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="209" PARENT_="1" ELEMENT_="1" CODE_="SET0140" DESCR_="Справочник: Субьекты РФ" KIND_="СПРАВОЧНИК.СУБЬЕКТЫ_РФ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="210" PARENT_="1" ELEMENT_="1" CODE_="SET0141" DESCR_="Справочник: Счета расчетов" KIND_="СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="211" PARENT_="1" ELEMENT_="1" CODE_="SET0142" DESCR_="Справочник: Тарифы КХ" KIND_="СПРАВОЧНИК.ТАРИФЫ_КХ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="212" PARENT_="1" ELEMENT_="1" CODE_="SET0143" DESCR_="Справочник: УД личности" KIND_="СПРАВОЧНИК.УД_ЛИЧНОСТИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="213" PARENT_="1" ELEMENT_="1" CODE_="SET0144" DESCR_="Справочник: УПР аналитика" KIND_="СПРАВОЧНИК.УПР_АНАЛИТИКА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="214" PARENT_="1" ELEMENT_="1" CODE_="SET0145" DESCR_="Справочник: ФЕД округа" KIND_="СПРАВОЧНИК.ФЕД_ОКРУГА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="215" PARENT_="1" ELEMENT_="1" CODE_="SET0146" DESCR_="Справочник: ФИЗ лица" KIND_="СПРАВОЧНИК.ФИЗ_ЛИЦА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="216" PARENT_="1" ELEMENT_="1" CODE_="SET0147" DESCR_="Справочник: Физические лица" KIND_="СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="217" PARENT_="1" ELEMENT_="1" CODE_="SET0148" DESCR_="Справочник: Финансирование госконтракта" KIND_="СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="218" PARENT_="1" ELEMENT_="1" CODE_="SET0149" DESCR_="Справочник: Формы внешней отч. контр соотн" KIND_="СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="219" PARENT_="1" ELEMENT_="1" CODE_="SET0150" DESCR_="Справочник: Целевые статьи" KIND_="СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="220" PARENT_="1" ELEMENT_="1" CODE_="SET0151" DESCR_="Справочник: Ценные бумаги" KIND_="СПРАВОЧНИК.ЦЕННЫЕ_БУМАГИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="221" PARENT_="1" ELEMENT_="1" CODE_="SET0152" DESCR_="Справочник: Штатное расписание" KIND_="СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="222" PARENT_="1" ELEMENT_="1" CODE_="SET0153" DESCR_="Справочник: Юрлица" KIND_="СПРАВОЧНИК.ЮРЛИЦА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="223" PARENT_="9" ELEMENT_="1" CODE_="TABL0001" DESCR_="Таблица внешняя отчетность" KIND_="ТАБЛИЦА.ВНЕШНЯЯ_ОТЧЕТНОСТЬ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="224" PARENT_="9" ELEMENT_="1" CODE_="TABL0002" DESCR_="Таблица вно данные форм" KIND_="ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="225" PARENT_="9" ELEMENT_="1" CODE_="TABL0003" DESCR_="Экспорт банк" KIND_="ЭКСПОРТ_БАНК" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="226" PARENT_="2" ELEMENT_="1" CODE_="DOCH0101" DESCR_="Документ: Поступление ОС" KIND_="ДОКУМЕНТ.ПОСТУПЛЕНИЕ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="227" PARENT_="3" ELEMENT_="1" CODE_="DOCT0101" DESCR_="Табличная часть: Поступление ОС" KIND_="ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="228" PARENT_="3" ELEMENT_="1" CODE_="DOCO0101" DESCR_="Доп. таблица: Поступление ОС" KIND_="ДОК.ДОП.ПОСТУПЛЕНИЕ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="229" PARENT_="2" ELEMENT_="1" CODE_="DOCH1001" DESCR_="Документ: Доверенность" KIND_="ДОКУМЕНТ.ДОВЕРЕННОСТЬ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="230" PARENT_="3" ELEMENT_="1" CODE_="DOCT1001" DESCR_="Табличная часть: Доверенность" KIND_="ДОК.ТАБЛИЦА.ДОВЕРЕННОСТЬ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="231" PARENT_="2" ELEMENT_="1" CODE_="DOCH0102" DESCR_="Документ: Принятие к учету ОС" KIND_="ДОКУМЕНТ.ПРИНЯТИЕ_К_УЧЕТУ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="232" PARENT_="3" ELEMENT_="1" CODE_="DOCT0102" DESCR_="Табличная часть: Принятие к учету ОС" KIND_="ДОК.ТАБЛИЦА.ПРИНЯТИЕ_К_УЧЕТУ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="233" PARENT_="2" ELEMENT_="1" CODE_="DOCH1101" DESCR_="Документ: Расшифровка к договору" KIND_="ДОКУМЕНТ.РАСШИФРОВКА_К_ДОГОВОРУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="234" PARENT_="3" ELEMENT_="1" CODE_="DOCT1101" DESCR_="Табличная часть: Расшифровка к договору" KIND_="ДОК.ТАБЛИЦА.РАСШИФРОВКА_К_ДОГОВОРУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="235" PARENT_="2" ELEMENT_="1" CODE_="DOCH0103" DESCR_="Документ: Внутреннее перемещение ОС" KIND_="ДОКУМЕНТ.ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="236" PARENT_="3" ELEMENT_="1" CODE_="DOCT0103" DESCR_="Табличная часть: Внутреннее перемещение ОС" KIND_="ДОК.ТАБЛИЦА.ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="237" PARENT_="2" ELEMENT_="1" CODE_="DOCH1102" DESCR_="Документ: Бюджетное обязательство" KIND_="ДОКУМЕНТ.БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="238" PARENT_="3" ELEMENT_="1" CODE_="DOCT1102" DESCR_="Табличная часть: Бюджетное обязательство" KIND_="ДОК.ТАБЛИЦА.БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="239" PARENT_="2" ELEMENT_="1" CODE_="DOCH0104" DESCR_="Документ: Модернизация ОС" KIND_="ДОКУМЕНТ.МОДЕРНИЗАЦИЯ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="240" PARENT_="3" ELEMENT_="1" CODE_="DOCT0104" DESCR_="Табличная часть: Модернизация ОС" KIND_="ДОК.ТАБЛИЦА.МОДЕРНИЗАЦИЯ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="241" PARENT_="2" ELEMENT_="1" CODE_="DOCH1103" DESCR_="Документ: Полученные ЛБО" KIND_="ДОКУМЕНТ.ПОЛУЧЕННЫЕ_ЛБО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="242" PARENT_="3" ELEMENT_="1" CODE_="DOCT1103" DESCR_="Табличная часть: Полученные ЛБО" KIND_="ДОК.ТАБЛИЦА.ПОЛУЧЕННЫЕ_ЛБО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="243" PARENT_="2" ELEMENT_="1" CODE_="DOCH0105" DESCR_="Документ: Списание ОС" KIND_="ДОКУМЕНТ.СПИСАНИЕ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="244" PARENT_="3" ELEMENT_="1" CODE_="DOCT0105" DESCR_="Табличная часть: Списание ОС" KIND_="ДОК.ТАБЛИЦА.СПИСАНИЕ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="245" PARENT_="2" ELEMENT_="1" CODE_="DOCH1104" DESCR_="Документ: Переданные ЛБО" KIND_="ДОКУМЕНТ.ПЕРЕДАННЫЕ_ЛБО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="246" PARENT_="3" ELEMENT_="1" CODE_="DOCT1104" DESCR_="Табличная часть: Переданные ЛБО" KIND_="ДОК.ТАБЛИЦА.ПЕРЕДАННЫЕ_ЛБО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="247" PARENT_="2" ELEMENT_="1" CODE_="DOCH0106" DESCR_="Документ: Реализация ОС" KIND_="ДОКУМЕНТ.РЕАЛИЗАЦИЯ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="248" PARENT_="3" ELEMENT_="1" CODE_="DOCT0106" DESCR_="Табличная часть: Реализация ОС" KIND_="ДОК.ТАБЛИЦА.РЕАЛИЗАЦИЯ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="249" PARENT_="3" ELEMENT_="1" CODE_="DOCO0106" DESCR_="Доп. таблица: Реализация ОС" KIND_="ДОК.ДОП.РЕАЛИЗАЦИЯ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="250" PARENT_="2" ELEMENT_="1" CODE_="DOCH1105" DESCR_="Документ: Полученные ОФР" KIND_="ДОКУМЕНТ.ПОЛУЧЕННЫЕ_ОФР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="251" PARENT_="3" ELEMENT_="1" CODE_="DOCT1105" DESCR_="Табличная часть: Полученные ОФР" KIND_="ДОК.ТАБЛИЦА.ПОЛУЧЕННЫЕ_ОФР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="252" PARENT_="2" ELEMENT_="1" CODE_="DOCH0107" DESCR_="Документ: Амортизация ОС" KIND_="ДОКУМЕНТ.АМОРТИЗАЦИЯ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="253" PARENT_="3" ELEMENT_="1" CODE_="DOCT0107" DESCR_="Табличная часть: Амортизация ОС" KIND_="ДОК.ТАБЛИЦА.АМОРТИЗАЦИЯ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="254" PARENT_="2" ELEMENT_="1" CODE_="DOCH1106" DESCR_="Документ: Сметные назначения" KIND_="ДОКУМЕНТ.СМЕТНЫЕ_НАЗНАЧЕНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="255" PARENT_="3" ELEMENT_="1" CODE_="DOCT1106" DESCR_="Табличная часть: Сметные назначения" KIND_="ДОК.ТАБЛИЦА.СМЕТНЫЕ_НАЗНАЧЕНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="256" PARENT_="2" ELEMENT_="1" CODE_="DOCH0108" DESCR_="Документ: Переоценка ОС" KIND_="ДОКУМЕНТ.ПЕРЕОЦЕНКА_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="257" PARENT_="3" ELEMENT_="1" CODE_="DOCT0108" DESCR_="Табличная часть: Переоценка ОС" KIND_="ДОК.ТАБЛИЦА.ПЕРЕОЦЕНКА_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="258" PARENT_="2" ELEMENT_="1" CODE_="DOCH1107" DESCR_="Документ: Полученные ассигнования" KIND_="ДОКУМЕНТ.ПОЛУЧЕННЫЕ_АССИГНОВАНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="259" PARENT_="3" ELEMENT_="1" CODE_="DOCT1107" DESCR_="Табличная часть: Полученные ассигнования" KIND_="ДОК.ТАБЛИЦА.ПОЛУЧЕННЫЕ_АССИГНОВАНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="260" PARENT_="2" ELEMENT_="1" CODE_="DOCH0109" DESCR_="Документ: Корректировка ОС" KIND_="ДОКУМЕНТ.КОРРЕКТИРОВКА_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="261" PARENT_="3" ELEMENT_="1" CODE_="DOCT0109" DESCR_="Табличная часть: Корректировка ОС" KIND_="ДОК.ТАБЛИЦА.КОРРЕКТИРОВКА_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="262" PARENT_="2" ELEMENT_="1" CODE_="DOCH1201" DESCR_="Документ: Счет полученный товары" KIND_="ДОКУМЕНТ.СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="263" PARENT_="3" ELEMENT_="1" CODE_="DOCT1201" DESCR_="Табличная часть: Счет полученный товары" KIND_="ДОК.ТАБЛИЦА.СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="264" PARENT_="2" ELEMENT_="1" CODE_="DOCH0401" DESCR_="Документ: Поступление МПЗ" KIND_="ДОКУМЕНТ.ПОСТУПЛЕНИЕ_МПЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="265" PARENT_="3" ELEMENT_="1" CODE_="DOCT0401" DESCR_="Табличная часть: Поступление МПЗ" KIND_="ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_МПЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="266" PARENT_="3" ELEMENT_="1" CODE_="DOCO0401" DESCR_="Доп. таблица: Поступление МПЗ" KIND_="ДОК.ДОП.ПОСТУПЛЕНИЕ_МПЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="267" PARENT_="2" ELEMENT_="1" CODE_="DOCH1202" DESCR_="Документ: Счет полученный материалы" KIND_="ДОКУМЕНТ.СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="268" PARENT_="3" ELEMENT_="1" CODE_="DOCT1202" DESCR_="Табличная часть: Счет полученный материалы" KIND_="ДОК.ТАБЛИЦА.СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="269" PARENT_="2" ELEMENT_="1" CODE_="DOCH0402" DESCR_="Документ: Выбытие МПЗ" KIND_="ДОКУМЕНТ.ВЫБЫТИЕ_МПЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="270" PARENT_="3" ELEMENT_="1" CODE_="DOCT0402" DESCR_="Табличная часть: Выбытие МПЗ" KIND_="ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="271" PARENT_="3" ELEMENT_="1" CODE_="DOCO0402" DESCR_="Доп. таблица: Выбытие МПЗ" KIND_="ДОК.ДОП.ВЫБЫТИЕ_МПЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="272" PARENT_="2" ELEMENT_="1" CODE_="DOCH1203" DESCR_="Документ: Счет полученный ОС" KIND_="ДОКУМЕНТ.СЧЕТ_ПОЛУЧЕННЫЙ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="273" PARENT_="3" ELEMENT_="1" CODE_="DOCT1203" DESCR_="Табличная часть: Счет полученный ОС" KIND_="ДОК.ТАБЛИЦА.СЧЕТ_ПОЛУЧЕННЫЙ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="274" PARENT_="2" ELEMENT_="1" CODE_="DOCH0403" DESCR_="Документ: Амортизация МПЗ" KIND_="ДОКУМЕНТ.АМОРТИЗАЦИЯ_МПЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="275" PARENT_="3" ELEMENT_="1" CODE_="DOCT0403" DESCR_="Табличная часть: Амортизация МПЗ" KIND_="ДОК.ТАБЛИЦА.АМОРТИЗАЦИЯ_МПЗ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="276" PARENT_="2" ELEMENT_="1" CODE_="DOCH1301" DESCR_="Документ: Счет выданный товары" KIND_="ДОКУМЕНТ.СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="277" PARENT_="3" ELEMENT_="1" CODE_="DOCT1301" DESCR_="Табличная часть: Счет выданный товары" KIND_="ДОК.ТАБЛИЦА.СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="278" PARENT_="2" ELEMENT_="1" CODE_="DOCH0404" DESCR_="Документ: Меню требование" KIND_="ДОКУМЕНТ.МЕНЮ_ТРЕБОВАНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="279" PARENT_="3" ELEMENT_="1" CODE_="DOCT0404" DESCR_="Табличная часть: Меню требование" KIND_="ДОК.ТАБЛИЦА.МЕНЮ_ТРЕБОВАНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="280" PARENT_="3" ELEMENT_="1" CODE_="DOCO0404" DESCR_="Доп. таблица: Меню требование" KIND_="ДОК.ДОП.МЕНЮ_ТРЕБОВАНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="281" PARENT_="2" ELEMENT_="1" CODE_="DOCH1302" DESCR_="Документ: Счет выданный материалы" KIND_="ДОКУМЕНТ.СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="282" PARENT_="3" ELEMENT_="1" CODE_="DOCT1302" DESCR_="Табличная часть: Счет выданный материалы" KIND_="ДОК.ТАБЛИЦА.СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="283" PARENT_="2" ELEMENT_="1" CODE_="DOCH0501" DESCR_="Документ: Поступление товаров" KIND_="ДОКУМЕНТ.ПОСТУПЛЕНИЕ_ТОВАРОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="284" PARENT_="3" ELEMENT_="1" CODE_="DOCT0501" DESCR_="Табличная часть: Поступление товаров" KIND_="ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="285" PARENT_="3" ELEMENT_="1" CODE_="DOCO0501" DESCR_="Доп. таблица: Поступление товаров" KIND_="ДОК.ДОП.ПОСТУПЛЕНИЕ_ТОВАРОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="286" PARENT_="2" ELEMENT_="1" CODE_="DOCH1303" DESCR_="Документ: Счет выданный ОС" KIND_="ДОКУМЕНТ.СЧЕТ_ВЫДАННЫЙ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="287" PARENT_="3" ELEMENT_="1" CODE_="DOCT1303" DESCR_="Табличная часть: Счет выданный ОС" KIND_="ДОК.ТАБЛИЦА.СЧЕТ_ВЫДАННЫЙ_ОС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="288" PARENT_="2" ELEMENT_="1" CODE_="DOCH0502" DESCR_="Документ: Выбытие товаров" KIND_="ДОКУМЕНТ.ВЫБЫТИЕ_ТОВАРОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="289" PARENT_="3" ELEMENT_="1" CODE_="DOCT0502" DESCR_="Табличная часть: Выбытие товаров" KIND_="ДОК.ТАБЛИЦА.ВЫБЫТИЕ_ТОВАРОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="290" PARENT_="3" ELEMENT_="1" CODE_="DOCO0502" DESCR_="Доп. таблица: Выбытие товаров" KIND_="ДОК.ДОП.ВЫБЫТИЕ_ТОВАРОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="291" PARENT_="2" ELEMENT_="1" CODE_="DOCH1401" DESCR_="Документ: СФ полученный" KIND_="ДОКУМЕНТ.СФ_ПОЛУЧЕННЫЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="292" PARENT_="3" ELEMENT_="1" CODE_="DOCT1401" DESCR_="Табличная часть: СФ полученный" KIND_="ДОК.ТАБЛИЦА.СФ_ПОЛУЧЕННЫЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="293" PARENT_="2" ELEMENT_="1" CODE_="DOCH0503" DESCR_="Документ: Незавершенное производство" KIND_="ДОКУМЕНТ.НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="294" PARENT_="3" ELEMENT_="1" CODE_="DOCT0503" DESCR_="Табличная часть: Незавершенное производство" KIND_="ДОК.ТАБЛИЦА.НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="295" PARENT_="2" ELEMENT_="1" CODE_="DOCH1501" DESCR_="Документ: СФ выданный" KIND_="ДОКУМЕНТ.СФ_ВЫДАННЫЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="296" PARENT_="3" ELEMENT_="1" CODE_="DOCT1501" DESCR_="Табличная часть: СФ выданный" KIND_="ДОК.ТАБЛИЦА.СФ_ВЫДАННЫЙ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="297" PARENT_="2" ELEMENT_="1" CODE_="DOCH0504" DESCR_="Документ: Распределение косвенных затрат" KIND_="ДОКУМЕНТ.РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="298" PARENT_="3" ELEMENT_="1" CODE_="DOCT0504" DESCR_="Табличная часть: Распределение косвенных затрат" KIND_="ДОК.ТАБЛИЦА.РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="299" PARENT_="2" ELEMENT_="1" CODE_="DOCH1601" DESCR_="Документ: Зачет авансов полученных" KIND_="ДОКУМЕНТ.ЗАЧЕТ_АВАНСОВ_ПОЛУЧЕННЫХ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="300" PARENT_="3" ELEMENT_="1" CODE_="DOCT1601" DESCR_="Табличная часть: Зачет авансов полученных" KIND_="ДОК.ТАБЛИЦА.ЗАЧЕТ_АВАНСОВ_ПОЛУЧЕННЫХ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="301" PARENT_="2" ELEMENT_="1" CODE_="DOCH0505" DESCR_="Документ: Себестоимость продукции" KIND_="ДОКУМЕНТ.СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="302" PARENT_="3" ELEMENT_="1" CODE_="DOCT0505" DESCR_="Табличная часть: Себестоимость продукции" KIND_="ДОК.ТАБЛИЦА.СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="303" PARENT_="2" ELEMENT_="1" CODE_="DOCH1602" DESCR_="Документ: Зачет авансов выданных" KIND_="ДОКУМЕНТ.ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="304" PARENT_="3" ELEMENT_="1" CODE_="DOCT1602" DESCR_="Табличная часть: Зачет авансов выданных" KIND_="ДОК.ТАБЛИЦА.ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="305" PARENT_="2" ELEMENT_="1" CODE_="DOCH0601" DESCR_="Документ: Платежное поручение" KIND_="ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="306" PARENT_="3" ELEMENT_="1" CODE_="DOCT0601" DESCR_="Табличная часть: Платежное поручение" KIND_="ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="307" PARENT_="2" ELEMENT_="1" CODE_="DOCH1701" DESCR_="Документ: Закрытие периода" KIND_="ДОКУМЕНТ.ЗАКРЫТИЕ_ПЕРИОДА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="308" PARENT_="3" ELEMENT_="1" CODE_="DOCT1701" DESCR_="Табличная часть: Закрытие периода" KIND_="ДОК.ТАБЛИЦА.ЗАКРЫТИЕ_ПЕРИОДА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="309" PARENT_="2" ELEMENT_="1" CODE_="DOCH0602" DESCR_="Документ: Платежное требование" KIND_="ДОКУМЕНТ.ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="310" PARENT_="3" ELEMENT_="1" CODE_="DOCT0602" DESCR_="Табличная часть: Платежное требование" KIND_="ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="311" PARENT_="2" ELEMENT_="1" CODE_="DOCH1702" DESCR_="Документ: Сверка регистров и БИ" KIND_="ДОКУМЕНТ.СВЕРКА_РЕГИСТРОВ_И_БИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="312" PARENT_="3" ELEMENT_="1" CODE_="DOCT1702" DESCR_="Табличная часть: Сверка регистров и БИ" KIND_="ДОК.ТАБЛИЦА.СВЕРКА_РЕГИСТРОВ_И_БИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="313" PARENT_="2" ELEMENT_="1" CODE_="DOCH0603" DESCR_="Документ: Акцепт" KIND_="ДОКУМЕНТ.АКЦЕПТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="314" PARENT_="3" ELEMENT_="1" CODE_="DOCT0603" DESCR_="Табличная часть: Акцепт" KIND_="ДОК.ТАБЛИЦА.АКЦЕПТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="315" PARENT_="2" ELEMENT_="1" CODE_="DOCH1703" DESCR_="Документ: Закрытие месяца ХР БУ" KIND_="ДОКУМЕНТ.ЗАКРЫТИЕ_МЕСЯЦА_ХР_БУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="316" PARENT_="3" ELEMENT_="1" CODE_="DOCT1703" DESCR_="Табличная часть: Закрытие месяца ХР БУ" KIND_="ДОК.ТАБЛИЦА.ЗАКРЫТИЕ_МЕСЯЦА_ХР_БУ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="317" PARENT_="2" ELEMENT_="1" CODE_="DOCH0604" DESCR_="Документ: Разассигновки" KIND_="ДОКУМЕНТ.РАЗАССИГНОВКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="318" PARENT_="3" ELEMENT_="1" CODE_="DOCT0604" DESCR_="Табличная часть: Разассигновки" KIND_="ДОК.ТАБЛИЦА.РАЗАССИГНОВКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="319" PARENT_="2" ELEMENT_="1" CODE_="DOCH1704" DESCR_="Документ: Реформация баланса" KIND_="ДОКУМЕНТ.РЕФОРМАЦИЯ_БАЛАНСА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="320" PARENT_="3" ELEMENT_="1" CODE_="DOCT1704" DESCR_="Табличная часть: Реформация баланса" KIND_="ДОК.ТАБЛИЦА.РЕФОРМАЦИЯ_БАЛАНСА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="321" PARENT_="2" ELEMENT_="1" CODE_="DOCH0701" DESCR_="Документ: Банковская выписка" KIND_="ДОКУМЕНТ.БАНКОВСКАЯ_ВЫПИСКА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="322" PARENT_="3" ELEMENT_="1" CODE_="DOCT0701" DESCR_="Табличная часть: Банковская выписка" KIND_="ДОК.ТАБЛИЦА.БАНКОВСКАЯ_ВЫПИСКА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="323" PARENT_="2" ELEMENT_="1" CODE_="DOCH1801" DESCR_="Документ: Операция" KIND_="ДОКУМЕНТ.ОПЕРАЦИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="324" PARENT_="3" ELEMENT_="1" CODE_="DOCT1801" DESCR_="Табличная часть: Операция" KIND_="ДОК.ТАБЛИЦА.ОПЕРАЦИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="325" PARENT_="2" ELEMENT_="1" CODE_="DOCH0702" DESCR_="Документ: Финансирование" KIND_="ДОКУМЕНТ.ФИНАНСИРОВАНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="326" PARENT_="3" ELEMENT_="1" CODE_="DOCT0702" DESCR_="Табличная часть: Финансирование" KIND_="ДОК.ТАБЛИЦА.ФИНАНСИРОВАНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="327" PARENT_="2" ELEMENT_="1" CODE_="DOCH1901" DESCR_="Документ: Типовая операция" KIND_="ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="328" PARENT_="3" ELEMENT_="1" CODE_="DOCT1901" DESCR_="Табличная часть: Типовая операция" KIND_="ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="329" PARENT_="2" ELEMENT_="1" CODE_="DOCH0801" DESCR_="Документ: Приходный кассовый ордер" KIND_="ДОКУМЕНТ.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="330" PARENT_="3" ELEMENT_="1" CODE_="DOCT0801" DESCR_="Табличная часть: Приходный кассовый ордер" KIND_="ДОК.ТАБЛИЦА.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="331" PARENT_="2" ELEMENT_="1" CODE_="DOCH2001" DESCR_="Документ: Книга покупок" KIND_="ДОКУМЕНТ.КНИГА_ПОКУПОК" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="332" PARENT_="3" ELEMENT_="1" CODE_="DOCT2001" DESCR_="Табличная часть: Книга покупок" KIND_="ДОК.ТАБЛИЦА.КНИГА_ПОКУПОК" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="333" PARENT_="2" ELEMENT_="1" CODE_="DOCH0802" DESCR_="Документ: Расходный кассовый ордер" KIND_="ДОКУМЕНТ.РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="334" PARENT_="3" ELEMENT_="1" CODE_="DOCT0802" DESCR_="Табличная часть: Расходный кассовый ордер" KIND_="ДОК.ТАБЛИЦА.РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="335" PARENT_="2" ELEMENT_="1" CODE_="DOCH2002" DESCR_="Документ: Книга покупок сторно" KIND_="ДОКУМЕНТ.КНИГА_ПОКУПОК_СТОРНО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="336" PARENT_="3" ELEMENT_="1" CODE_="DOCT2002" DESCR_="Табличная часть: Книга покупок сторно" KIND_="ДОК.ТАБЛИЦА.КНИГА_ПОКУПОК_СТОРНО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="337" PARENT_="2" ELEMENT_="1" CODE_="DOCH0803" DESCR_="Документ: Заявка в ОФК" KIND_="ДОКУМЕНТ.ЗАЯВКА_В_ОФК" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="338" PARENT_="3" ELEMENT_="1" CODE_="DOCT0803" DESCR_="Табличная часть: Заявка в ОФК" KIND_="ДОК.ТАБЛИЦА.ЗАЯВКА_В_ОФК" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="339" PARENT_="2" ELEMENT_="1" CODE_="DOCH2003" DESCR_="Документ: Книга покупок ДОП лист" KIND_="ДОКУМЕНТ.КНИГА_ПОКУПОК_ДОП_ЛИСТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="340" PARENT_="3" ELEMENT_="1" CODE_="DOCT2003" DESCR_="Табличная часть: Книга покупок ДОП лист" KIND_="ДОК.ТАБЛИЦА.КНИГА_ПОКУПОК_ДОП_ЛИСТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="341" PARENT_="2" ELEMENT_="1" CODE_="DOCH0804" DESCR_="Документ: Объявление в банк" KIND_="ДОКУМЕНТ.ОБЪЯВЛЕНИЕ_В_БАНК" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="342" PARENT_="3" ELEMENT_="1" CODE_="DOCT0804" DESCR_="Табличная часть: Объявление в банк" KIND_="ДОК.ТАБЛИЦА.ОБЪЯВЛЕНИЕ_В_БАНК" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="343" PARENT_="2" ELEMENT_="1" CODE_="DOCH2101" DESCR_="Документ: Книга продаж" KIND_="ДОКУМЕНТ.КНИГА_ПРОДАЖ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="344" PARENT_="3" ELEMENT_="1" CODE_="DOCT2101" DESCR_="Табличная часть: Книга продаж" KIND_="ДОК.ТАБЛИЦА.КНИГА_ПРОДАЖ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="345" PARENT_="2" ELEMENT_="1" CODE_="DOCH0805" DESCR_="Документ: Приходный кассовый ордер фонд" KIND_="ДОКУМЕНТ.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="346" PARENT_="3" ELEMENT_="1" CODE_="DOCT0805" DESCR_="Табличная часть: Приходный кассовый ордер фонд" KIND_="ДОК.ТАБЛИЦА.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="347" PARENT_="2" ELEMENT_="1" CODE_="DOCH2102" DESCR_="Документ: Книга продаж ДОП лист" KIND_="ДОКУМЕНТ.КНИГА_ПРОДАЖ_ДОП_ЛИСТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="348" PARENT_="3" ELEMENT_="1" CODE_="DOCT2102" DESCR_="Табличная часть: Книга продаж ДОП лист" KIND_="ДОК.ТАБЛИЦА.КНИГА_ПРОДАЖ_ДОП_ЛИСТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="349" PARENT_="2" ELEMENT_="1" CODE_="DOCH0806" DESCR_="Документ: Расходный кассовый ордер фонд" KIND_="ДОКУМЕНТ.РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="350" PARENT_="3" ELEMENT_="1" CODE_="DOCT0806" DESCR_="Табличная часть: Расходный кассовый ордер фонд" KIND_="ДОК.ТАБЛИЦА.РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="351" PARENT_="2" ELEMENT_="1" CODE_="DOCH2103" DESCR_="Документ: Книга продаж сторно" KIND_="ДОКУМЕНТ.КНИГА_ПРОДАЖ_СТОРНО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="352" PARENT_="3" ELEMENT_="1" CODE_="DOCT2103" DESCR_="Табличная часть: Книга продаж сторно" KIND_="ДОК.ТАБЛИЦА.КНИГА_ПРОДАЖ_СТОРНО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="353" PARENT_="2" ELEMENT_="1" CODE_="DOCH0807" DESCR_="Документ: Кассовая книга" KIND_="ДОКУМЕНТ.КАССОВАЯ_КНИГА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="354" PARENT_="3" ELEMENT_="1" CODE_="DOCT0807" DESCR_="Табличная часть: Кассовая книга" KIND_="ДОК.ТАБЛИЦА.КАССОВАЯ_КНИГА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="355" PARENT_="2" ELEMENT_="1" CODE_="DOCH2201" DESCR_="Документ: ДИ лицевой счет справка" KIND_="ДОКУМЕНТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="356" PARENT_="3" ELEMENT_="1" CODE_="DOCT2201" DESCR_="Табличная часть: ДИ лицевой счет справка" KIND_="ДОК.ТАБЛИЦА.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="357" PARENT_="2" ELEMENT_="1" CODE_="DOCH0901" DESCR_="Документ: Авансовый отчет" KIND_="ДОКУМЕНТ.АВАНСОВЫЙ_ОТЧЕТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="358" PARENT_="3" ELEMENT_="1" CODE_="DOCT0901" DESCR_="Табличная часть: Авансовый отчет" KIND_="ДОК.ТАБЛИЦА.АВАНСОВЫЙ_ОТЧЕТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="359" PARENT_="2" ELEMENT_="1" CODE_="DOCH2202" DESCR_="Документ: ДИ платежные документы" KIND_="ДОКУМЕНТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="360" PARENT_="3" ELEMENT_="1" CODE_="DOCT2202" DESCR_="Табличная часть: ДИ платежные документы" KIND_="ДОК.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="361" PARENT_="2" ELEMENT_="1" CODE_="DOCH2301" DESCR_="Документ: Госконтракт регистрация" KIND_="ДОКУМЕНТ.ГОСКОНТРАКТ_РЕГИСТРАЦИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="362" PARENT_="3" ELEMENT_="1" CODE_="DOCT2301" DESCR_="Табличная часть: Госконтракт регистрация" KIND_="ДОК.ТАБЛИЦА.ГОСКОНТРАКТ_РЕГИСТРАЦИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="363" PARENT_="2" ELEMENT_="1" CODE_="DOCH2203" DESCR_="Документ: ДИ ВНО" KIND_="ДОКУМЕНТ.ДИ_ВНО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="364" PARENT_="3" ELEMENT_="1" CODE_="DOCT2203" DESCR_="Табличная часть: ДИ ВНО" KIND_="ДОК.ТАБЛИЦА.ДИ_ВНО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="365" PARENT_="2" ELEMENT_="1" CODE_="DOCH2302" DESCR_="Документ: Госконтракт исполнение" KIND_="ДОКУМЕНТ.ГОСКОНТРАКТ_ИСПОЛНЕНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="366" PARENT_="3" ELEMENT_="1" CODE_="DOCT2302" DESCR_="Табличная часть: Госконтракт исполнение" KIND_="ДОК.ТАБЛИЦА.ГОСКОНТРАКТ_ИСПОЛНЕНИЕ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="367" PARENT_="2" ELEMENT_="1" CODE_="DOCH2204" DESCR_="Документ: ДИ ФР смета" KIND_="ДОКУМЕНТ.ДИ_ФР_СМЕТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="368" PARENT_="3" ELEMENT_="1" CODE_="DOCT2204" DESCR_="Табличная часть: ДИ ФР смета" KIND_="ДОК.ТАБЛИЦА.ДИ_ФР_СМЕТА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="369" PARENT_="2" ELEMENT_="1" CODE_="DOCH2401" DESCR_="Документ: Начисление РП" KIND_="ДОКУМЕНТ.НАЧИСЛЕНИЕ_РП" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="370" PARENT_="3" ELEMENT_="1" CODE_="DOCT2401" DESCR_="Табличная часть: Начисление РП" KIND_="ДОК.ТАБЛИЦА.НАЧИСЛЕНИЕ_РП" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="371" PARENT_="2" ELEMENT_="1" CODE_="DOCH2205" DESCR_="Документ: ДИ ДК задолженность" KIND_="ДОКУМЕНТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="372" PARENT_="3" ELEMENT_="1" CODE_="DOCT2205" DESCR_="Табличная часть: ДИ ДК задолженность" KIND_="ДОК.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="373" PARENT_="2" ELEMENT_="1" CODE_="DOCH2501" DESCR_="Документ: Поступление БСО" KIND_="ДОКУМЕНТ.ПОСТУПЛЕНИЕ_БСО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="374" PARENT_="3" ELEMENT_="1" CODE_="DOCT2501" DESCR_="Табличная часть: Поступление БСО" KIND_="ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_БСО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="375" PARENT_="2" ELEMENT_="1" CODE_="DOCH2206" DESCR_="Документ: ДИ КХ проект лимитов" KIND_="ДОКУМЕНТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="376" PARENT_="3" ELEMENT_="1" CODE_="DOCT2206" DESCR_="Табличная часть: ДИ КХ проект лимитов" KIND_="ДОК.ТАБЛИЦА.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="377" PARENT_="2" ELEMENT_="1" CODE_="DOCH2502" DESCR_="Документ: Перемещение БСО" KIND_="ДОКУМЕНТ.ПЕРЕМЕЩЕНИЕ_БСО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="378" PARENT_="3" ELEMENT_="1" CODE_="DOCT2502" DESCR_="Табличная часть: Перемещение БСО" KIND_="ДОК.ТАБЛИЦА.ПЕРЕМЕЩЕНИЕ_БСО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="379" PARENT_="2" ELEMENT_="1" CODE_="DOCH2207" DESCR_="Документ: ДИ КХ задолженность" KIND_="ДОКУМЕНТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="380" PARENT_="3" ELEMENT_="1" CODE_="DOCT2207" DESCR_="Табличная часть: ДИ КХ задолженность" KIND_="ДОК.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="381" PARENT_="2" ELEMENT_="1" CODE_="DOCH2503" DESCR_="Документ: Списание БСО" KIND_="ДОКУМЕНТ.СПИСАНИЕ_БСО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="382" PARENT_="3" ELEMENT_="1" CODE_="DOCT2503" DESCR_="Табличная часть: Списание БСО" KIND_="ДОК.ТАБЛИЦА.СПИСАНИЕ_БСО" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="383" PARENT_="2" ELEMENT_="1" CODE_="DOCH2208" DESCR_="Документ: ДИ ассигнования" KIND_="ДОКУМЕНТ.ДИ_АССИГНОВАНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="384" PARENT_="3" ELEMENT_="1" CODE_="DOCT2208" DESCR_="Табличная часть: ДИ ассигнования" KIND_="ДОК.ТАБЛИЦА.ДИ_АССИГНОВАНИЯ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="385" PARENT_="2" ELEMENT_="1" CODE_="DOCH2601" DESCR_="Документ: ФК уточнение вида" KIND_="ДОКУМЕНТ.ФК_УТОЧНЕНИЕ_ВИДА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="386" PARENT_="3" ELEMENT_="1" CODE_="DOCT2601" DESCR_="Табличная часть: ФК уточнение вида" KIND_="ДОК.ТАБЛИЦА.ФК_УТОЧНЕНИЕ_ВИДА" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="387" PARENT_="2" ELEMENT_="1" CODE_="DOCH2602" DESCR_="Документ: ФК аннулирование заявки" KIND_="ДОКУМЕНТ.ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="388" PARENT_="3" ELEMENT_="1" CODE_="DOCT2602" DESCR_="Табличная часть: ФК аннулирование заявки" KIND_="ДОК.ТАБЛИЦА.ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="389" PARENT_="2" ELEMENT_="1" CODE_="DOCH2603" DESCR_="Документ: ФК заявка на возврат" KIND_="ДОКУМЕНТ.ФК_ЗАЯВКА_НА_ВОЗВРАТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="390" PARENT_="3" ELEMENT_="1" CODE_="DOCT2603" DESCR_="Табличная часть: ФК заявка на возврат" KIND_="ДОК.ТАБЛИЦА.ФК_ЗАЯВКА_НА_ВОЗВРАТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="391" PARENT_="2" ELEMENT_="1" CODE_="DOCH9901" DESCR_="Документ: ВО декларации ЕСН и ПФР" KIND_="ДОКУМЕНТ.ВО_ДЕКЛАРАЦИИ_ЕСН_И_ПФР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="392" PARENT_="2" ELEMENT_="1" CODE_="DOCH9902" DESCR_="Документ: ВО расчет ПФР" KIND_="ДОКУМЕНТ.ВО_РАСЧЕТ_ПФР" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="393" PARENT_="2" ELEMENT_="1" CODE_="DOCH9903" DESCR_="Документ: ВО расчетная ведомость 4 ФСС" KIND_="ДОКУМЕНТ.ВО_РАСЧЕТНАЯ_ВЕДОМОСТЬ_4_ФСС" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="394" PARENT_="2" ELEMENT_="1" CODE_="DOCH9904" DESCR_="Документ: РН расчет нарядов 03" KIND_="ДОКУМЕНТ.РН_РАСЧЕТ_НАРЯДОВ_03" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="395" PARENT_="3" ELEMENT_="1" CODE_="DOCT9904" DESCR_="Табличная часть: РН расчет нарядов 03" KIND_="ДОК.ТАБЛИЦА.РН_РАСЧЕТ_НАРЯДОВ_03" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="396" PARENT_="3" ELEMENT_="1" CODE_="DOCO9904" DESCR_="Доп. таблица: РН расчет нарядов 03" KIND_="ДОК.ДОП.РН_РАСЧЕТ_НАРЯДОВ_03" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="397" PARENT_="3" ELEMENT_="1" CODE_="DOCP9905" DESCR_="Доп. таблица 2: РН расчет нарядов 05" KIND_="ДОК.ДОПДОП.РН_РАСЧЕТ_НАРЯДОВ_05" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="398" PARENT_="3" ELEMENT_="1" CODE_="DOCQ9906" DESCR_="Доп. таблица 3: РН расчет нарядов 19" KIND_="ДОК.ДОПДП.РН_РАСЧЕТ_НАРЯДОВ_19" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="399" PARENT_="6" ELEMENT_="1" CODE_="REPH0001" DESCR_="Параметры отчета: Оборотно-сальдовая ведомость" KIND_="ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="400" PARENT_="7" ELEMENT_="1" CODE_="REPT0001" DESCR_="Таблица отчета: Оборотно сальдовая ведомость" KIND_="ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="401" PARENT_="6" ELEMENT_="1" CODE_="REPH0002" DESCR_="Параметры отчета: Оборотно-сальдовая ведомость по счету" KIND_="ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="402" PARENT_="7" ELEMENT_="1" CODE_="REPT0002" DESCR_="Таблица отчета: Оборотно сальдовая ведомость по счету" KIND_="ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="403" PARENT_="6" ELEMENT_="1" CODE_="REPH0003" DESCR_="Параметры отчета: Сводные проводки" KIND_="ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="404" PARENT_="7" ELEMENT_="1" CODE_="REPT0003" DESCR_="Таблица отчета: Сводные проводки" KIND_="ОТЧ.ТАБЛИЦА.СВОДНЫЕ_ПРОВОДКИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="405" PARENT_="6" ELEMENT_="1" CODE_="REPH0004" DESCR_="Параметры отчета: Анализ счета" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="406" PARENT_="7" ELEMENT_="1" CODE_="REPT0004" DESCR_="Таблица отчета: Анализ счета" KIND_="ОТЧ.ТАБЛИЦА.АНАЛИЗ_СЧЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="407" PARENT_="6" ELEMENT_="1" CODE_="REPH0005" DESCR_="Параметры отчета: Журнал операций по счету касса" KIND_="ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="408" PARENT_="7" ELEMENT_="1" CODE_="REPT0005" DESCR_="Таблица отчета: Журнал операций по счету касса" KIND_="ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="409" PARENT_="6" ELEMENT_="1" CODE_="REPH0006" DESCR_="Параметры отчета: Журнал операций по лицевым счетам" KIND_="ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="410" PARENT_="7" ELEMENT_="1" CODE_="REPT0006" DESCR_="Таблица отчета: Журнал операций по лицевым счетам" KIND_="ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="411" PARENT_="6" ELEMENT_="1" CODE_="REPH0011" DESCR_="Параметры отчета: Журнал - ордер" KIND_="ОТЧЕТ.ЖУРНАЛ_ОРДЕР" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="412" PARENT_="7" ELEMENT_="1" CODE_="REPT0011" DESCR_="Таблица отчета: Журнал ордер" KIND_="ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОРДЕР" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="413" PARENT_="6" ELEMENT_="1" CODE_="REPH0012" DESCR_="Параметры отчета: Шахматка" KIND_="ОТЧЕТ.ШАХМАТКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="414" PARENT_="7" ELEMENT_="1" CODE_="REPT0012" DESCR_="Таблица отчета: Шахматка" KIND_="ОТЧ.ТАБЛИЦА.ШАХМАТКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="415" PARENT_="6" ELEMENT_="1" CODE_="REPH0013" DESCR_="Параметры отчета: Обороты счета" KIND_="ОТЧЕТ.ОБОРОТЫ_СЧЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="416" PARENT_="7" ELEMENT_="1" CODE_="REPT0013" DESCR_="Таблица отчета: Обороты счета" KIND_="ОТЧ.ТАБЛИЦА.ОБОРОТЫ_СЧЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="417" PARENT_="6" ELEMENT_="1" CODE_="REPH0014" DESCR_="Параметры отчета: Анализ счета по датам" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="418" PARENT_="7" ELEMENT_="1" CODE_="REPT0014" DESCR_="Таблица отчета: Анализ счета по датам" KIND_="ОТЧ.ТАБЛИЦА.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="419" PARENT_="6" ELEMENT_="1" CODE_="REPH0015" DESCR_="Параметры отчета: Анализ счета по аналитике" KIND_="ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="420" PARENT_="7" ELEMENT_="1" CODE_="REPT0015" DESCR_="Таблица отчета: Анализ счета по аналитике" KIND_="ОТЧ.ТАБЛИЦА.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="421" PARENT_="6" ELEMENT_="1" CODE_="REPH0016" DESCR_="Параметры отчета: Карточка учета средств и расчетов" KIND_="ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="422" PARENT_="7" ELEMENT_="1" CODE_="REPT0016" DESCR_="Таблица отчета: Учет средств расчетов" KIND_="ОТЧ.ТАБЛИЦА.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="423" PARENT_="6" ELEMENT_="1" CODE_="REPH0017" DESCR_="Параметры отчета: Карточка счета" KIND_="ОТЧЕТ.КАРТОЧКА_СЧЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="424" PARENT_="7" ELEMENT_="1" CODE_="REPT0017" DESCR_="Таблица отчета: Карточка счета" KIND_="ОТЧ.ТАБЛИЦА.КАРТОЧКА_СЧЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="425" PARENT_="6" ELEMENT_="1" CODE_="REPH0018" DESCR_="Параметры отчета: Карточка 0512026" KIND_="ОТЧЕТ.КАРТОЧКА_0512026" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="426" PARENT_="7" ELEMENT_="1" CODE_="REPT0018" DESCR_="Таблица отчета: Карточка 0512026" KIND_="ОТЧ.ТАБЛИЦА.КАРТОЧКА_0512026" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="427" PARENT_="6" ELEMENT_="1" CODE_="REPH0019" DESCR_="Параметры отчета: Карточка 0504054" KIND_="ОТЧЕТ.КАРТОЧКА_0504054" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="428" PARENT_="7" ELEMENT_="1" CODE_="REPT0019" DESCR_="Таблица отчета: Карточка 0504054" KIND_="ОТЧ.ТАБЛИЦА.КАРТОЧКА_0504054" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="429" PARENT_="6" ELEMENT_="1" CODE_="REPH0020" DESCR_="Параметры отчета: Книга покупок (продаж)" KIND_="ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="430" PARENT_="7" ELEMENT_="1" CODE_="REPT0020" DESCR_="Таблица отчета: Книга покупок продаж" KIND_="ОТЧ.ТАБЛИЦА.КНИГА_ПОКУПОК_ПРОДАЖ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="431" PARENT_="6" ELEMENT_="1" CODE_="REPH0021" DESCR_="Параметры отчета: ОСВ по счетам ЕПС" KIND_="ОТЧЕТ.ОСВ_ПО_ЕПС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="432" PARENT_="7" ELEMENT_="1" CODE_="REPT0021" DESCR_="Таблица отчета: ОСВ по ЕПС" KIND_="ОТЧ.ТАБЛИЦА.ОСВ_ПО_ЕПС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="433" PARENT_="6" ELEMENT_="1" CODE_="REPH0030" DESCR_="Параметры отчета: Ведомость остатков оборотов" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="434" PARENT_="7" ELEMENT_="1" CODE_="REPT0030" DESCR_="Таблица отчета: Ведомость остатков оборотов" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="435" PARENT_="6" ELEMENT_="1" CODE_="REPH0031" DESCR_="Параметры отчета: Складская карточка" KIND_="ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="436" PARENT_="7" ELEMENT_="1" CODE_="REPT0031" DESCR_="Таблица отчета: Складская карточка" KIND_="ОТЧ.ТАБЛИЦА.СКЛАДСКАЯ_КАРТОЧКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="437" PARENT_="6" ELEMENT_="1" CODE_="REPH0032" DESCR_="Параметры отчета: Прайс-лист" KIND_="ОТЧЕТ.ПРАЙС_ЛИСТ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="438" PARENT_="7" ELEMENT_="1" CODE_="REPT0032" DESCR_="Таблица отчета: Прайс лист" KIND_="ОТЧ.ТАБЛИЦА.ПРАЙС_ЛИСТ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="439" PARENT_="6" ELEMENT_="1" CODE_="REPH0033" DESCR_="Параметры отчета: Ведомость выдачи МПЗ" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="440" PARENT_="7" ELEMENT_="1" CODE_="REPT0033" DESCR_="Таблица отчета: Ведомость выдачи МПЗ" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="441" PARENT_="6" ELEMENT_="1" CODE_="REPH0035" DESCR_="Параметры отчета: Ведомость движения" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="442" PARENT_="7" ELEMENT_="1" CODE_="REPT0035" DESCR_="Таблица отчета: Ведомость движения" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ДВИЖЕНИЯ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="443" PARENT_="6" ELEMENT_="1" CODE_="REPH0036" DESCR_="Параметры отчета: Книга учета БСО" KIND_="ОТЧЕТ.КНИГА_УЧЕТА_БСО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="444" PARENT_="7" ELEMENT_="1" CODE_="REPT0036" DESCR_="Таблица отчета: Книга учета БСО" KIND_="ОТЧ.ТАБЛИЦА.КНИГА_УЧЕТА_БСО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="445" PARENT_="6" ELEMENT_="1" CODE_="REPH0037" DESCR_="Параметры отчета: Сверка оборотного регистра и проводок" KIND_="ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="446" PARENT_="7" ELEMENT_="1" CODE_="REPT0037" DESCR_="Таблица отчета: Сверка об РЕГ и проводок" KIND_="ОТЧ.ТАБЛИЦА.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="447" PARENT_="6" ELEMENT_="1" CODE_="REPH0038" DESCR_="Параметры отчета: Анализ списания материалов" KIND_="ОТЧЕТ.АНАЛИЗ_СПИСАНИЯ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="448" PARENT_="7" ELEMENT_="1" CODE_="REPT0038" DESCR_="Таблица отчета: Анализ списания" KIND_="ОТЧ.ТАБЛИЦА.АНАЛИЗ_СПИСАНИЯ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="449" PARENT_="6" ELEMENT_="1" CODE_="REPH0040" DESCR_="Параметры отчета: Главная книга" KIND_="ОТЧЕТ.ГЛАВНАЯ_КНИГА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="450" PARENT_="7" ELEMENT_="1" CODE_="REPT0040" DESCR_="Таблица отчета: Главная книга" KIND_="ОТЧ.ТАБЛИЦА.ГЛАВНАЯ_КНИГА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="451" PARENT_="6" ELEMENT_="1" CODE_="REPH0041" DESCR_="Параметры отчета: Журнал регистрации кассовых ордеров" KIND_="ОТЧЕТ.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="452" PARENT_="7" ELEMENT_="1" CODE_="REPT0041" DESCR_="Таблица отчета: Журнал кассовых ордеров" KIND_="ОТЧ.ТАБЛИЦА.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="453" PARENT_="6" ELEMENT_="1" CODE_="REPH0042" DESCR_="Параметры отчета: Реестр платежных поручений" KIND_="ОТЧЕТ.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="454" PARENT_="7" ELEMENT_="1" CODE_="REPT0042" DESCR_="Таблица отчета: Реестр платежных поручений" KIND_="ОТЧ.ТАБЛИЦА.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="455" PARENT_="6" ELEMENT_="1" CODE_="REPH0050" DESCR_="Параметры отчета: Исполнение ЛБО" KIND_="ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="456" PARENT_="7" ELEMENT_="1" CODE_="REPT0050" DESCR_="Таблица отчета: Исполнение ЛБО" KIND_="ОТЧ.ТАБЛИЦА.ИСПОЛНЕНИЕ_ЛБО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="457" PARENT_="6" ELEMENT_="1" CODE_="REPH0051" DESCR_="Параметры отчета: Журнал регистрации БО" KIND_="ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="458" PARENT_="7" ELEMENT_="1" CODE_="REPT0051" DESCR_="Таблица отчета: Журнал регистрации БО" KIND_="ОТЧ.ТАБЛИЦА.ЖУРНАЛ_РЕГИСТРАЦИИ_БО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="459" PARENT_="6" ELEMENT_="1" CODE_="REPH0052" DESCR_="Параметры отчета: Карточка учета ЛБО" KIND_="ОТЧЕТ.КАРТОЧКА_УЧЕТА_ЛБО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="460" PARENT_="7" ELEMENT_="1" CODE_="REPT0052" DESCR_="Таблица отчета: Карточка учета ЛБО" KIND_="ОТЧ.ТАБЛИЦА.КАРТОЧКА_УЧЕТА_ЛБО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="461" PARENT_="6" ELEMENT_="1" CODE_="REPH0053" DESCR_="Параметры отчета: Ведомость контроля БО" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="462" PARENT_="7" ELEMENT_="1" CODE_="REPT0053" DESCR_="Таблица отчета: Ведомость контроля БО" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_КОНТРОЛЯ_БО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="463" PARENT_="6" ELEMENT_="1" CODE_="REPH0054" DESCR_="Параметры отчета: Смета доходов и расходов" KIND_="ОТЧЕТ.СМЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="464" PARENT_="7" ELEMENT_="1" CODE_="REPT0054" DESCR_="Таблица отчета: Смета" KIND_="ОТЧ.ТАБЛИЦА.СМЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="465" PARENT_="6" ELEMENT_="1" CODE_="REPH0055" DESCR_="Параметры отчета: Отчет об исполнении сметы" KIND_="ОТЧЕТ.СМЕТА_ИСПОЛНЕНИЕ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="466" PARENT_="7" ELEMENT_="1" CODE_="REPT0055" DESCR_="Таблица отчета: Смета исполнение" KIND_="ОТЧ.ТАБЛИЦА.СМЕТА_ИСПОЛНЕНИЕ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="467" PARENT_="6" ELEMENT_="1" CODE_="REPH0060" DESCR_="Параметры отчета: Опись инвентарных карточек" KIND_="ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="468" PARENT_="7" ELEMENT_="1" CODE_="REPT0060" DESCR_="Таблица отчета: Опись инвентарных карточек" KIND_="ОТЧ.ТАБЛИЦА.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="469" PARENT_="6" ELEMENT_="1" CODE_="REPH0061" DESCR_="Параметры отчета: Ведомость движения ОС" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="470" PARENT_="7" ELEMENT_="1" CODE_="REPT0061" DESCR_="Таблица отчета: Ведомость движения ОС" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="471" PARENT_="6" ELEMENT_="1" CODE_="REPH0062" DESCR_="Параметры отчета: Оборотная ведомость ОС" KIND_="ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="472" PARENT_="7" ELEMENT_="1" CODE_="REPT0062" DESCR_="Таблица отчета: Оборотная ведомость ОС" KIND_="ОТЧ.ТАБЛИЦА.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="473" PARENT_="6" ELEMENT_="1" CODE_="REPH0063" DESCR_="Параметры отчета: Ведомость амортизации ОС" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="474" PARENT_="7" ELEMENT_="1" CODE_="REPT0063" DESCR_="Таблица отчета: Ведомость амортизации ОС" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="475" PARENT_="6" ELEMENT_="1" CODE_="REPH0064" DESCR_="Параметры отчета: Инвентаризация" KIND_="ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="476" PARENT_="7" ELEMENT_="1" CODE_="REPT0064" DESCR_="Таблица отчета: Инвентаризация" KIND_="ОТЧ.ТАБЛИЦА.ИНВЕНТАРИЗАЦИЯ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="477" PARENT_="6" ELEMENT_="1" CODE_="REPH0065" DESCR_="Параметры отчета: Инвентарная карточка" KIND_="ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="478" PARENT_="7" ELEMENT_="1" CODE_="REPT0065" DESCR_="Таблица отчета: Инвентарная карточка" KIND_="ОТЧ.ТАБЛИЦА.ИНВЕНТАРНАЯ_КАРТОЧКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="479" PARENT_="6" ELEMENT_="1" CODE_="REPH0066" DESCR_="Параметры отчета: Ведомость переоценки НФА" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="480" PARENT_="7" ELEMENT_="1" CODE_="REPT0066" DESCR_="Таблица отчета: Ведомость переоценки" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="481" PARENT_="6" ELEMENT_="1" CODE_="REPH0067" DESCR_="Параметры отчета: Акт переоценки НФА" KIND_="ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="482" PARENT_="7" ELEMENT_="1" CODE_="REPT0067" DESCR_="Таблица отчета: АКТ переоценки" KIND_="ОТЧ.ТАБЛИЦА.АКТ_ПЕРЕОЦЕНКИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="483" PARENT_="6" ELEMENT_="1" CODE_="REPH0068" DESCR_="Параметры отчета: Акт инвентаризации денежеых средств" KIND_="ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="484" PARENT_="7" ELEMENT_="1" CODE_="REPT0068" DESCR_="Таблица отчета: АКТ инвентаризации ДС" KIND_="ОТЧ.ТАБЛИЦА.АКТ_ИНВЕНТАРИЗАЦИИ_ДС" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="485" PARENT_="6" ELEMENT_="1" CODE_="REPH0070" DESCR_="Параметры отчета: Исполнение договоров" KIND_="ОТЧЕТ.ИСПОЛНЕНИЕ_ДОГОВОРОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="486" PARENT_="7" ELEMENT_="1" CODE_="REPT0070" DESCR_="Таблица отчета: Исполнение договоров" KIND_="ОТЧ.ТАБЛИЦА.ИСПОЛНЕНИЕ_ДОГОВОРОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="487" PARENT_="6" ELEMENT_="1" CODE_="REPH0071" DESCR_="Параметры отчета: Реестр закупок" KIND_="ОТЧЕТ.РЕЕСТР_ЗАКУПОК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="488" PARENT_="7" ELEMENT_="1" CODE_="REPT0071" DESCR_="Таблица отчета: Реестр закупок" KIND_="ОТЧ.ТАБЛИЦА.РЕЕСТР_ЗАКУПОК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="489" PARENT_="6" ELEMENT_="1" CODE_="REPH0080" DESCR_="Параметры отчета: Табель учета посещаемости детей" KIND_="ОТЧЕТ.ТАБЕЛЬ_УЧЕТА_ДЕТИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="490" PARENT_="7" ELEMENT_="1" CODE_="REPT0080" DESCR_="Таблица отчета: Табель учета дети" KIND_="ОТЧ.ТАБЛИЦА.ТАБЕЛЬ_УЧЕТА_ДЕТИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="491" PARENT_="6" ELEMENT_="1" CODE_="REPH0081" DESCR_="Параметры отчета: Ведомость по расчетам с родителями" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="492" PARENT_="7" ELEMENT_="1" CODE_="REPT0081" DESCR_="Таблица отчета: Ведомость расчетов дети" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="493" PARENT_="6" ELEMENT_="1" CODE_="REPH7001" DESCR_="Параметры отчета: НР хозоперации" KIND_="ОТЧЕТ.НР_ХОЗОПЕРАЦИИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="494" PARENT_="7" ELEMENT_="1" CODE_="REPT7001" DESCR_="Таблица отчета: НР хозоперации" KIND_="ОТЧ.ТАБЛИЦА.НР_ХОЗОПЕРАЦИИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="495" PARENT_="6" ELEMENT_="1" CODE_="REPH7002" DESCR_="Параметры отчета: НР промежуточные расчеты" KIND_="ОТЧЕТ.НР_ПРОМЕЖУТОЧНЫЕ_РАСЧЕТЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="496" PARENT_="7" ELEMENT_="1" CODE_="REPT7002" DESCR_="Таблица отчета: НР промежуточные расчеты" KIND_="ОТЧ.ТАБЛИЦА.НР_ПРОМЕЖУТОЧНЫЕ_РАСЧЕТЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="497" PARENT_="6" ELEMENT_="1" CODE_="REPH7003" DESCR_="Параметры отчета: НР состояние ЕД НУ" KIND_="ОТЧЕТ.НР_СОСТОЯНИЕ_ЕД_НУ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="498" PARENT_="7" ELEMENT_="1" CODE_="REPT7003" DESCR_="Таблица отчета: НР состояние ЕД НУ" KIND_="ОТЧ.ТАБЛИЦА.НР_СОСТОЯНИЕ_ЕД_НУ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="499" PARENT_="6" ELEMENT_="1" CODE_="REPH7004" DESCR_="Параметры отчета: НР отчетных данных" KIND_="ОТЧЕТ.НР_ОТЧЕТНЫХ_ДАННЫХ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="500" PARENT_="7" ELEMENT_="1" CODE_="REPT7004" DESCR_="Таблица отчета: НР отчетных данных" KIND_="ОТЧ.ТАБЛИЦА.НР_ОТЧЕТНЫХ_ДАННЫХ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="501" PARENT_="6" ELEMENT_="1" CODE_="REPH8000" DESCR_="Параметры отчета: КУДИР" KIND_="ОТЧЕТ.КУДИР" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="502" PARENT_="7" ELEMENT_="1" CODE_="REPT8000" DESCR_="Таблица отчета: КУДИР" KIND_="ОТЧ.ТАБЛИЦА.КУДИР" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="503" PARENT_="6" ELEMENT_="1" CODE_="REPH9001" DESCR_="Параметры отчета: ДИ платежные документы" KIND_="ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="504" PARENT_="7" ELEMENT_="1" CODE_="REPT9001" DESCR_="Таблица отчета: ДИ платежные документы" KIND_="ОТЧ.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="505" PARENT_="6" ELEMENT_="1" CODE_="REPH9002" DESCR_="Параметры отчета: ДИ лицевой счет справка" KIND_="ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="506" PARENT_="7" ELEMENT_="1" CODE_="REPT9002" DESCR_="Таблица отчета: ДИ лицевой счет справка" KIND_="ОТЧ.ТАБЛИЦА.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="507" PARENT_="6" ELEMENT_="1" CODE_="REPH9004" DESCR_="Параметры отчета: ДИ ФР смета" KIND_="ОТЧЕТ.ДИ_ФР_СМЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="508" PARENT_="7" ELEMENT_="1" CODE_="REPT9004" DESCR_="Таблица отчета: ДИ ФР смета" KIND_="ОТЧ.ТАБЛИЦА.ДИ_ФР_СМЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="509" PARENT_="6" ELEMENT_="1" CODE_="REPH9005" DESCR_="Параметры отчета: ДИ ДК задолженность" KIND_="ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="510" PARENT_="7" ELEMENT_="1" CODE_="REPT9005" DESCR_="Таблица отчета: ДИ ДК задолженность" KIND_="ОТЧ.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="511" PARENT_="6" ELEMENT_="1" CODE_="REPH9006" DESCR_="Параметры отчета: ДИ КХ проект лимитов" KIND_="ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="512" PARENT_="7" ELEMENT_="1" CODE_="REPT9006" DESCR_="Таблица отчета: ДИ КХ проект лимитов" KIND_="ОТЧ.ТАБЛИЦА.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="513" PARENT_="6" ELEMENT_="1" CODE_="REPH9007" DESCR_="Параметры отчета: ДИ КХ задолженность" KIND_="ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="514" PARENT_="7" ELEMENT_="1" CODE_="REPT9007" DESCR_="Таблица отчета: ДИ КХ задолженность" KIND_="ОТЧ.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="515" PARENT_="6" ELEMENT_="1" CODE_="REPH9062" DESCR_="Параметры отчета: ДИ КХ лимиты потребления ЭЭ ТЭ" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="516" PARENT_="7" ELEMENT_="1" CODE_="REPT9062" DESCR_="Таблица отчета: ДИ КХ лимиты потребления ЭЭ ТЭ" KIND_="ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="517" PARENT_="6" ELEMENT_="1" CODE_="REPH9063" DESCR_="Параметры отчета: ДИ КХ лимиты по поставщикам" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="518" PARENT_="7" ELEMENT_="1" CODE_="REPT9063" DESCR_="Таблица отчета: ДИ КХ лимиты по поставщикам" KIND_="ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="519" PARENT_="6" ELEMENT_="1" CODE_="REPH9064" DESCR_="Параметры отчета: ДИ КХ использование лимитов" KIND_="ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="520" PARENT_="7" ELEMENT_="1" CODE_="REPT9064" DESCR_="Таблица отчета: ДИ КХ использование лимитов" KIND_="ОТЧ.ТАБЛИЦА.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="521" PARENT_="6" ELEMENT_="1" CODE_="REPH9065" DESCR_="Параметры отчета: ДИ КХ лимиты по статьям" KIND_="ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="522" PARENT_="7" ELEMENT_="1" CODE_="REPT9065" DESCR_="Таблица отчета: ДИ КХ лимиты по статьям" KIND_="ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="523" PARENT_="6" ELEMENT_="1" CODE_="REPH9072" DESCR_="Параметры отчета: ДИ КХ задолженность УО" KIND_="ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="524" PARENT_="7" ELEMENT_="1" CODE_="REPT9072" DESCR_="Таблица отчета: ДИ КХ задолженность УО" KIND_="ОТЧ.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="525" PARENT_="6" ELEMENT_="1" CODE_="REPH9073" DESCR_="Параметры отчета: ДИ КХ расчет" KIND_="ОТЧЕТ.ДИ_КХ_РАСЧЕТ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="526" PARENT_="7" ELEMENT_="1" CODE_="REPT9073" DESCR_="Таблица отчета: ДИ КХ расчет" KIND_="ОТЧ.ТАБЛИЦА.ДИ_КХ_РАСЧЕТ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="527" PARENT_="6" ELEMENT_="1" CODE_="REPH9999" DESCR_="Параметры отчета: Анализ оплаты" KIND_="ОТЧЕТ.АНАЛИЗ_ОПЛАТЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="528" PARENT_="7" ELEMENT_="1" CODE_="REPT9999" DESCR_="Таблица отчета: Анализ оплаты" KIND_="ОТЧ.ТАБЛИЦА.АНАЛИЗ_ОПЛАТЫ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="529" PARENT_="6" ELEMENT_="1" CODE_="REPH9100" DESCR_="Параметры отчета: Проверка БК" KIND_="ОТЧЕТ.ПРОВЕРКА_БК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="530" PARENT_="7" ELEMENT_="1" CODE_="REPT9100" DESCR_="Таблица отчета: Проверка БК" KIND_="ОТЧ.ТАБЛИЦА.ПРОВЕРКА_БК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="531" PARENT_="6" ELEMENT_="1" CODE_="REPH9101" DESCR_="Параметры отчета: КР БТ КП" KIND_="ОТЧЕТ.КР_БТ_КП" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="532" PARENT_="7" ELEMENT_="1" CODE_="REPT9101" DESCR_="Таблица отчета: КР БТ КП" KIND_="ОТЧ.ТАБЛИЦА.КР_БТ_КП" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="533" PARENT_="6" ELEMENT_="1" CODE_="REPH9102" DESCR_="Параметры отчета: ДИ ВНО" KIND_="ОТЧЕТ.ДИ_ВНО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="534" PARENT_="7" ELEMENT_="1" CODE_="REPT9102" DESCR_="Таблица отчета: ДИ ВНО" KIND_="ОТЧ.ТАБЛИЦА.ДИ_ВНО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="535" PARENT_="8" ELEMENT_="1" CODE_="WORK0031" DESCR_="Рабочая таблица: Выбор КБК" KIND_="ВЫБОР_КБК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="536" PARENT_="8" ELEMENT_="1" CODE_="WORK0032" DESCR_="Рабочая таблица: Реестр задолженности" KIND_="ОТЧЕТ_СЧЕТА" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="537" PARENT_="8" ELEMENT_="1" CODE_="WORK0033" DESCR_="Рабочая таблица: Замена аналитик" KIND_="ЗАМЕНА_АНАЛИТИК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="538" PARENT_="6" ELEMENT_="1" CODE_="REPH9103" DESCR_="Параметры отчета: Журнал операций расчетов с контрагентами" KIND_="ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="539" PARENT_="7" ELEMENT_="1" CODE_="REPT9103" DESCR_="Таблица отчета: Журнал операций расчетов с контрагентами" KIND_="ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="540" PARENT_="6" ELEMENT_="1" CODE_="REPH9104" DESCR_="Параметры отчета: 83 РИК" KIND_="ОТЧЕТ.83_РИК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="541" PARENT_="6" ELEMENT_="1" CODE_="REPH9105" DESCR_="Параметры отчета: Анализ РЛ" KIND_="ОТЧЕТ.АНАЛИЗ_РЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="542" PARENT_="6" ELEMENT_="1" CODE_="REPH9106" DESCR_="Параметры отчета: Ведомость РЛ" KIND_="ОТЧЕТ.ВЕДОМОСТЬ_РЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="543" PARENT_="6" ELEMENT_="1" CODE_="REPH9107" DESCR_="Параметры отчета: Водители отчет ДТП" KIND_="ОТЧЕТ.ВОДИТЕЛИ_ОТЧЕТ_ДТП" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="544" PARENT_="6" ELEMENT_="1" CODE_="REPH9108" DESCR_="Параметры отчета: Водители справка ДТП" KIND_="ОТЧЕТ.ВОДИТЕЛИ_СПРАВКА_ДТП" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="545" PARENT_="6" ELEMENT_="1" CODE_="REPH9109" DESCR_="Параметры отчета: ЗП настраиваемый" KIND_="ОТЧЕТ.ЗП_НАСТРАИВАЕМЫЙ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="546" PARENT_="6" ELEMENT_="1" CODE_="REPH9110" DESCR_="Параметры отчета: ЗПО" KIND_="ОТЧЕТ.ЗПО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="547" PARENT_="6" ELEMENT_="1" CODE_="REPH9111" DESCR_="Параметры отчета: Кадры настраиваемые" KIND_="ОТЧЕТ.КАДРЫ_НАСТРАЕВАЕМЫЕ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="548" PARENT_="6" ELEMENT_="1" CODE_="REPH9112" DESCR_="Параметры отчета: Карточка ПНУ" KIND_="ОТЧЕТ.КАРТОЧКА_ПНУ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="549" PARENT_="6" ELEMENT_="1" CODE_="REPH9113" DESCR_="Параметры отчета: Карточка Т-2" KIND_="ОТЧЕТ.КАРТОЧКА_Т2" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="550" PARENT_="6" ELEMENT_="1" CODE_="REPH9114" DESCR_="Параметры отчета: Карточка Т-54" KIND_="ОТЧЕТ.КАРТОЧКА_Т54" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="551" PARENT_="6" ELEMENT_="1" CODE_="REPH9115" DESCR_="Параметры отчета: Расчет ФОТ" KIND_="ОТЧЕТ.РАСЧЕТ_ФОТ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="552" PARENT_="6" ELEMENT_="1" CODE_="REPH9116" DESCR_="Параметры отчета: Состав затрат" KIND_="ОТЧЕТ.СОСТАВ_ЗАТРАТ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="553" PARENT_="6" ELEMENT_="1" CODE_="REPH9117" DESCR_="Параметры отчета: Табель" KIND_="ОТЧЕТ.ТАБЕЛЬ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="554" PARENT_="6" ELEMENT_="1" CODE_="REPH9118" DESCR_="Параметры отчета: Форма 3-ОБ" KIND_="ОТЧЕТ.ФОРМА_3_ОБ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="555" PARENT_="6" ELEMENT_="1" CODE_="REPH9119" DESCR_="Параметры отчета: Расчетные листки" KIND_="ОТЧЕТ.РЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="556" PARENT_="7" ELEMENT_="1" CODE_="REPT9104" DESCR_="Таблица отчета: 83 РИК" KIND_="ОТЧ.ТАБЛИЦА.83_РИК" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="557" PARENT_="7" ELEMENT_="1" CODE_="REPT9105" DESCR_="Таблица отчета: Анализ РЛ" KIND_="ОТЧ.ТАБЛИЦА.АНАЛИЗ_РЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="558" PARENT_="7" ELEMENT_="1" CODE_="REPT9106" DESCR_="Таблица отчета: Ведомость РЛ" KIND_="ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_РЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="559" PARENT_="7" ELEMENT_="1" CODE_="REPT9107" DESCR_="Таблица отчета: Водители отчет ДТП" KIND_="ОТЧ.ТАБЛИЦА.ВОДИТЕЛИ_ОТЧЕТ_ДТП" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="560" PARENT_="7" ELEMENT_="1" CODE_="REPT9108" DESCR_="Таблица отчета: Водители справка ДТП" KIND_="ОТЧ.ТАБЛИЦА.ВОДИТЕЛИ_СПРАВКА_ДТП" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="561" PARENT_="7" ELEMENT_="1" CODE_="REPT9109" DESCR_="Таблица отчета: ЗП настраиваемый" KIND_="ОТЧ.ТАБЛИЦА.ЗП_НАСТРАИВАЕМЫЙ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="562" PARENT_="7" ELEMENT_="1" CODE_="REPT9110" DESCR_="Таблица отчета: ЗПО" KIND_="ОТЧ.ТАБЛИЦА.ЗПО" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="563" PARENT_="7" ELEMENT_="1" CODE_="REPT9111" DESCR_="Таблица отчета: Кадры настраиваемые" KIND_="ОТЧ.ТАБЛИЦА.КАДРЫ_НАСТРАЕВАЕМЫЕ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="564" PARENT_="7" ELEMENT_="1" CODE_="REPT9112" DESCR_="Таблица отчета: Карточка ПНУ" KIND_="ОТЧ.ТАБЛИЦА.КАРТОЧКА_ПНУ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="565" PARENT_="7" ELEMENT_="1" CODE_="REPT9113" DESCR_="Таблица отчета: Карточка Т-2" KIND_="ОТЧ.ТАБЛИЦА.КАРТОЧКА_Т2" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="566" PARENT_="7" ELEMENT_="1" CODE_="REPT9114" DESCR_="Таблица отчета: Карточка Т-54" KIND_="ОТЧ.ТАБЛИЦА.КАРТОЧКА_Т54" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="567" PARENT_="7" ELEMENT_="1" CODE_="REPT9115" DESCR_="Таблица отчета: Расчет ФОТ" KIND_="ОТЧ.ТАБЛИЦА.РАСЧЕТ_ФОТ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="568" PARENT_="7" ELEMENT_="1" CODE_="REPT9116" DESCR_="Таблица отчета: Состав затрат" KIND_="ОТЧ.ТАБЛИЦА.СОСТАВ_ЗАТРАТ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="569" PARENT_="7" ELEMENT_="1" CODE_="REPT9117" DESCR_="Таблица отчета: Табель" KIND_="ОТЧ.ТАБЛИЦА.ТАБЕЛЬ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="570" PARENT_="7" ELEMENT_="1" CODE_="REPT9118" DESCR_="Таблица отчета: Форма 3-ОБ" KIND_="ОТЧ.ТАБЛИЦА.ФОРМА_3_ОБ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="571" PARENT_="7" ELEMENT_="1" CODE_="REPT9119" DESCR_="Таблица отчета: Расчетные листки" KIND_="ОТЧ.ТАБЛИЦА.РЛ" TABLETYPE_="3" DEL_="0"/>
  <ROW ID_="572" PARENT_="3" ELEMENT_="1" CODE_="DOCO0504" DESCR_="Доп. таблица: База распределения косвенных затрат" KIND_="ДОК.ДОП.РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="573" PARENT_="3" ELEMENT_="1" CODE_="DOCP0504" DESCR_="Доп. таблица: Суммы к распределению косвенных затрат" KIND_="ДОК.ДОПДОП.РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="574" PARENT_="9" ELEMENT_="1" CODE_="TABL0004" DESCR_="Таблица идентификаторов перенесенных записей" KIND_="ТАБЛИЦА.ПЕРЕХОД_ИДЕНТИФИКАТОРЫ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="575" PARENT_="3" ELEMENT_="1" CODE_="DOCO0505" DESCR_="Доп. таблица: Расчет себестоимости готовой продукции" KIND_="ДОК.ДОП.СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ" TABLETYPE_="2" DEL_="0"/>
  <ROW ID_="576" PARENT_="3" ELEMENT_="1" CODE_="DOCP0505" DESCR_="Доп. таблица: Суммы к распределению прямых затрат" KIND_="ДОК.ДОПДОП.СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ" TABLETYPE_="2" DEL_="0"/>
</ROWDATA>
</DATAPACKET>
