<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA>
<FIELDS>
  <FIELD attrname="ID_" fieldtype="i8"/>
  <FIELD attrname="CONNECT_" fieldtype="i8"/>
  <FIELD attrname="OWNER_" fieldtype="i8"/>
  <FIELD attrname="PARENT_" fieldtype="i8"/>
  <FIELD attrname="CODE_" fieldtype="string.uni" WIDTH="20"/>
  <FIELD attrname="DESCR_" fieldtype="string.uni" WIDTH="150"/>
  <FIELD attrname="ELEMENT_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="DEL_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="LVL_" fieldtype="i8"/>
  <FIELD attrname="KIND_" fieldtype="string.uni" WIDTH="60"/>
  <FIELD attrname="IDOBJECT_" fieldtype="i8"/>
  <FIELD attrname="SKIND_" fieldtype="string.uni" WIDTH="60"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="796" DESCR_="шт" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="2" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="166" DESCR_="кг" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="3" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="163" DESCR_="г" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="4" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="168" DESCR_="т" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="5" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="006" DESCR_="м" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="6" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="055" DESCR_="м2" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="7" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="113" DESCR_="м3" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="8" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="112" DESCR_="л" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="9" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="839" DESCR_="компл" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="10" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="778" DESCR_="упак" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="11" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="715" DESCR_="пар" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="12" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="704" DESCR_="набор" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="13" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="736" DESCR_="рул" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="14" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="625" DESCR_="лист" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="15" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="018" DESCR_="пог. м" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="16" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="245" DESCR_="кВт.ч" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="17" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="356" DESCR_="ч" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="18" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="359" DESCR_="сут" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="19" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="362" DESCR_="мес" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="20" CONNECT_="151" OWNER_="0" PARENT_="0" CODE_="876" DESCR_="усл. ед" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"/>
  <ROW ID_="21" CONNECT_="152" OWNER_="0" PARENT_="0" CODE_="1" DESCR_="Поступление" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА"/>
  <ROW ID_="22" CONNECT_="152" OWNER_="0" PARENT_="0" CODE_="2" DESCR_="Выбытие" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА"/>
  <ROW ID_="23" CONNECT_="152" OWNER_="0" PARENT_="0" CODE_="3" DESCR_="Внутреннее перемещение" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА"/>
  <ROW ID_="24" CONNECT_="153" OWNER_="0" PARENT_="0" CODE_="01" DESCR_="Налог (взнос)" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ"/>
  <ROW ID_="25" CONNECT_="153" OWNER_="0" PARENT_="0" CODE_="02" DESCR_="Пени" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ"/>
  <ROW ID_="26" CONNECT_="153" OWNER_="0" PARENT_="0" CODE_="03" DESCR_="Штраф" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ"/>
  <ROW ID_="27" CONNECT_="154" OWNER_="0" PARENT_="0" CODE_="1" DESCR_="Строительно-монтажные работы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ЗАТРАТ_ДЛЯ_КАП_ВЛОЖ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ЗАТРАТ_ДЛЯ_КАП_ВЛОЖ"/>
  <ROW ID_="28" CONNECT_="154" OWNER_="0" PARENT_="0" CODE_="2" DESCR_="Приобретение оборудования" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ЗАТРАТ_ДЛЯ_КАП_ВЛОЖ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ЗАТРАТ_ДЛЯ_КАП_ВЛОЖ"/>
  <ROW ID_="29" CONNECT_="154" OWNER_="0" PARENT_="0" CODE_="3" DESCR_="Прочие затраты" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ЗАТРАТ_ДЛЯ_КАП_ВЛОЖ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ЗАТРАТ_ДЛЯ_КАП_ВЛОЖ"/>
  <ROW ID_="30" CONNECT_="156" OWNER_="0" PARENT_="0" CODE_="1" DESCR_="Закупочная" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН"/>
  <ROW ID_="31" CONNECT_="156" OWNER_="0" PARENT_="0" CODE_="2" DESCR_="Оптовая" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН"/>
  <ROW ID_="32" CONNECT_="156" OWNER_="0" PARENT_="0" CODE_="3" DESCR_="Розничная" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН"/>
  <ROW ID_="33" CONNECT_="160" OWNER_="0" PARENT_="0" CODE_="МС" DESCR_="Месячный платеж" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП"/>
  <ROW ID_="34" CONNECT_="160" OWNER_="0" PARENT_="0" CODE_="КВ" DESCR_="Квартальный платеж" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП"/>
  <ROW ID_="35" CONNECT_="160" OWNER_="0" PARENT_="0" CODE_="ПЛ" DESCR_="Полугодовой платеж" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП"/>
  <ROW ID_="36" CONNECT_="160" OWNER_="0" PARENT_="0" CODE_="ГД" DESCR_="Годовой платеж" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП"/>
  <ROW ID_="37" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="01" DESCR_="Основные средства" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="38" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="02" DESCR_="Доходные вложения в материальные ценности" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="39" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="03" DESCR_="Нематериальные активы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="40" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="04" DESCR_="Оборудование к установке" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="41" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="05" DESCR_="Вложения во внеоборотные активы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="42" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="06" DESCR_="Материалы" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="43" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="07" DESCR_="Незавершенное производство" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="44" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="08" DESCR_="Готовая продукция" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="45" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="09" DESCR_="Полуфабрикаты собственного производства" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="46" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="10" DESCR_="Расходы будущих периодов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="47" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="11" DESCR_="Товары" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="48" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="12" DESCR_="Товары отгруженные" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="49" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="13" DESCR_="Расходы на продажу" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="50" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="14" DESCR_="Расчеты с дебиторами и кредиторами" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="51" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="15" DESCR_="Финансовые вложения" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="52" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="16" DESCR_="Резервы по сомнительным долгам" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="53" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="17" DESCR_="Резервы предстоящих расходов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="54" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="18" DESCR_="Доходы будущих периодов" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="55" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="19" DESCR_="Убытки прошлых лет" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="56" CONNECT_="162" OWNER_="0" PARENT_="0" CODE_="20" DESCR_="Прибыли и убытки" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"/>
  <ROW ID_="57" CONNECT_="168" OWNER_="0" PARENT_="0" CODE_="БЮДЖЕТ" DESCR_="Бюджетная деятельность" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ"/>
  <ROW ID_="58" CONNECT_="168" OWNER_="0" PARENT_="0" CODE_="ВНЕБЮДЖЕТ" DESCR_="Внебюджетная деятельность" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ"/>
  <ROW ID_="59" CONNECT_="168" OWNER_="0" PARENT_="0" CODE_="ВРЕМ" DESCR_="Средства во временном распоряжении" ELEMENT_="1" DEL_="0" LVL_="1" KIND_="ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ" IDOBJECT_="0" SKIND_="ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ"/>
</ROWDATA>
</DATAPACKET>
