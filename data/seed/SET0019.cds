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
  <FIELD attrname="IDDOC_" fieldtype="i8"/>
  <FIELD attrname="KIND_" fieldtype="string.uni" WIDTH="60"/>
  <FIELD attrname="ISBUDJET_" fieldtype="string.uni" WIDTH="1"/>
  <FIELD attrname="IDHOPER_" fieldtype="i8"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="1" CONNECT_="0" OWNER_="8" PARENT_="0" CODE_="0001" DESCR_="Авансовый отчет (123н)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="63" KIND_="АВАНСОВЫЙ_ОТЧЕТ_123Н" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="2" CONNECT_="0" OWNER_="9" PARENT_="0" CODE_="0002" DESCR_="Авансовый отчет (70н)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="63" KIND_="АВАНСОВЫЙ_ОТЧЕТ_70Н" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="3" CONNECT_="0" OWNER_="10" PARENT_="0" CODE_="0003" DESCR_="Акт о передаче лицензии" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="4" CONNECT_="0" OWNER_="10" PARENT_="0" CODE_="0004" DESCR_="Акт о передаче лицензии" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="5" CONNECT_="0" OWNER_="11" PARENT_="0" CODE_="0005" DESCR_="Акт о передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="АКТ_ПЕРЕДАЧИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="6" CONNECT_="0" OWNER_="11" PARENT_="0" CODE_="0006" DESCR_="Акт о передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="9" KIND_="АКТ_ПЕРЕДАЧИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="7" CONNECT_="0" OWNER_="12" PARENT_="0" CODE_="0007" DESCR_="Акт о передаче групп ОС (ОС-1б)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="АКТ_ПЕРЕДАЧИ_ГРУППОВОЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="8" CONNECT_="0" OWNER_="13" PARENT_="0" CODE_="0008" DESCR_="Акт о приеме-передаче ОС (ОС-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="АКТ_ПРИЕМА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="9" CONNECT_="0" OWNER_="14" PARENT_="0" CODE_="0009" DESCR_="Акт о приеме-передаче групп ОС (ОС-1б)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="АКТ_ПРИЕМА_ГРУППОВОЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="10" CONNECT_="0" OWNER_="15" PARENT_="0" CODE_="0010" DESCR_="Акт о списании материальных запасов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_СПИСАНИЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="11" CONNECT_="0" OWNER_="15" PARENT_="0" CODE_="0011" DESCR_="Акт о списании материальных запасов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_СПИСАНИЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="12" CONNECT_="0" OWNER_="16" PARENT_="0" CODE_="0012" DESCR_="Акт о списании объекта основных средств (ОС-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="9" KIND_="АКТ_СПИСАНИЯ_ОС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="13" CONNECT_="0" OWNER_="17" PARENT_="0" CODE_="0013" DESCR_="Акт о списании материальных запасов (по себестоимости)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="14" CONNECT_="0" OWNER_="17" PARENT_="0" CODE_="0014" DESCR_="Акт о списании материальных запасов (по себестоимости)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="15" CONNECT_="0" OWNER_="18" PARENT_="0" CODE_="0015" DESCR_="Акт об оказании услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="АКТ_ОБ_ОКАЗАНИИ_УСЛУГ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="16" CONNECT_="0" OWNER_="18" PARENT_="0" CODE_="0016" DESCR_="Акт об оказании услуг" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="АКТ_ОБ_ОКАЗАНИИ_УСЛУГ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="17" CONNECT_="0" OWNER_="19" PARENT_="0" CODE_="0017" DESCR_="Акцепт платежного требования" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="41" KIND_="АКЦЕПТ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="18" CONNECT_="0" OWNER_="23" PARENT_="0" CODE_="0018" DESCR_="Ведомость выдачи материальных ценностей (0504210)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ВЕДОМОСТЬ_ВЫДАЧИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="19" CONNECT_="0" OWNER_="23" PARENT_="0" CODE_="0019" DESCR_="Ведомость выдачи материальных ценностей (0504210)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="3" KIND_="ВЕДОМОСТЬ_ВЫДАЧИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="20" CONNECT_="0" OWNER_="24" PARENT_="0" CODE_="0020" DESCR_="Ведомость переоценки основных средств" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="15" KIND_="ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="21" CONNECT_="0" OWNER_="25" PARENT_="0" CODE_="0021" DESCR_="Ведомость по подотчетным лицам" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="22" CONNECT_="0" OWNER_="26" PARENT_="0" CODE_="0022" DESCR_="Доверенность (М-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="2" KIND_="ДОВЕРЕННОСТЬ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="23" CONNECT_="0" OWNER_="34" PARENT_="0" CODE_="0023" DESCR_="Заявка на кассовый расход (0531801)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ЗАЯВКА_КРС" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="24" CONNECT_="0" OWNER_="35" PARENT_="0" CODE_="0024" DESCR_="Заявка на кассовый расход в ОФК" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="53" KIND_="ЗАЯВКА_В_ОФК" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="25" CONNECT_="0" OWNER_="39" PARENT_="0" CODE_="0025" DESCR_="Лист кассовой книги (КО-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="61" KIND_="КАССОВАЯ_КНИГА" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="26" CONNECT_="0" OWNER_="40" PARENT_="0" CODE_="0026" DESCR_="Накладная на отпуск материалов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="27" CONNECT_="0" OWNER_="40" PARENT_="0" CODE_="0027" DESCR_="Накладная на отпуск материалов" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="28" CONNECT_="0" OWNER_="42" PARENT_="0" CODE_="0028" DESCR_="Объявление на взнос наличными" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="55" KIND_="ОБЪЯВЛЕНИЕ_В_БАНК" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="29" CONNECT_="0" OWNER_="43" PARENT_="0" CODE_="0029" DESCR_="Накладная на внутреннее перемещение ОС (ОС-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ОС-2" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="30" CONNECT_="0" OWNER_="46" PARENT_="0" CODE_="0030" DESCR_="Приходный кассовый ордер (КО-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="49" KIND_="ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="31" CONNECT_="0" OWNER_="46" PARENT_="0" CODE_="0031" DESCR_="Приходный кассовый ордер (КО-1)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="57" KIND_="ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="32" CONNECT_="0" OWNER_="47" PARENT_="0" CODE_="0032" DESCR_="Приходный кассовый ордер (КО-1, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="49" KIND_="ПКО_ШКОЛЫ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="33" CONNECT_="0" OWNER_="47" PARENT_="0" CODE_="0033" DESCR_="Приходный кассовый ордер (КО-1, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="57" KIND_="ПКО_ШКОЛЫ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="34" CONNECT_="0" OWNER_="48" PARENT_="0" CODE_="0034" DESCR_="Платежное поручение (0401060)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="35" CONNECT_="0" OWNER_="49" PARENT_="0" CODE_="0035" DESCR_="Платежное поручение (0401060) с расшифровкой" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="37" KIND_="ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="36" CONNECT_="0" OWNER_="50" PARENT_="0" CODE_="0036" DESCR_="Приходный ордер (М-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="19" KIND_="ПРИХОДНЫЙ_ОРДЕР_МПЗ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="37" CONNECT_="0" OWNER_="50" PARENT_="0" CODE_="0037" DESCR_="Приходный ордер (М-4)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="27" KIND_="ПРИХОДНЫЙ_ОРДЕР_МПЗ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="38" CONNECT_="0" OWNER_="51" PARENT_="0" CODE_="0038" DESCR_="Платежное требование (0401061)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="39" KIND_="ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="39" CONNECT_="0" OWNER_="52" PARENT_="0" CODE_="0039" DESCR_="Расходный кассовый ордер (КО-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="40" CONNECT_="0" OWNER_="52" PARENT_="0" CODE_="0040" DESCR_="Расходный кассовый ордер (КО-2)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="59" KIND_="РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="41" CONNECT_="0" OWNER_="53" PARENT_="0" CODE_="0041" DESCR_="Расходный кассовый ордер (КО-2, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="51" KIND_="РКО_ШКОЛЫ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="42" CONNECT_="0" OWNER_="53" PARENT_="0" CODE_="0042" DESCR_="Расходный кассовый ордер (КО-2, с КОСГУ)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="59" KIND_="РКО_ШКОЛЫ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="43" CONNECT_="0" OWNER_="57" PARENT_="0" CODE_="0043" DESCR_="Счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="32" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="44" CONNECT_="0" OWNER_="58" PARENT_="0" CODE_="0044" DESCR_="Корректировочный счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="32" KIND_="СФ_КОРРЕКТИРОВАЧНЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="45" CONNECT_="0" OWNER_="58" PARENT_="0" CODE_="0045" DESCR_="Корректировочный счет-фактура" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="30" KIND_="СФ_КОРРЕКТИРОВАЧНЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="46" CONNECT_="0" OWNER_="59" PARENT_="0" CODE_="0046" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="47" CONNECT_="0" OWNER_="59" PARENT_="0" CODE_="0047" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="48" CONNECT_="0" OWNER_="59" PARENT_="0" CODE_="0048" DESCR_="Счет-фактура по документу" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="СФ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="49" CONNECT_="0" OWNER_="60" PARENT_="0" CODE_="0049" DESCR_="Счет-фактура полученный" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="30" KIND_="СФ_ПОЛУЧЕННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="50" CONNECT_="0" OWNER_="61" PARENT_="0" CODE_="0050" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="24" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="51" CONNECT_="0" OWNER_="61" PARENT_="0" CODE_="0051" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="26" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="52" CONNECT_="0" OWNER_="61" PARENT_="0" CODE_="0052" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="53" CONNECT_="0" OWNER_="61" PARENT_="0" CODE_="0053" DESCR_="Счет на оплату" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="СЧЕТ_ВЫДАННЫЙ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="54" CONNECT_="0" OWNER_="62" PARENT_="0" CODE_="0054" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТОРГ_12" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="55" CONNECT_="0" OWNER_="62" PARENT_="0" CODE_="0055" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТОРГ_12" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="56" CONNECT_="0" OWNER_="62" PARENT_="0" CODE_="0056" DESCR_="Товарная накладная (ТОРГ-12)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="11" KIND_="ТОРГ_12" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="57" CONNECT_="0" OWNER_="63" PARENT_="0" CODE_="0057" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="58" CONNECT_="0" OWNER_="63" PARENT_="0" CODE_="0058" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="59" CONNECT_="0" OWNER_="63" PARENT_="0" CODE_="0059" DESCR_="Требование-накладная (М-11)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="5" KIND_="ТРЕБОВАНИЕ_НАКЛАДНАЯ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="60" CONNECT_="0" OWNER_="64" PARENT_="0" CODE_="0060" DESCR_="Товарно-транспортная накладная (1-Т)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="29" KIND_="ТТН" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="61" CONNECT_="0" OWNER_="64" PARENT_="0" CODE_="0061" DESCR_="Товарно-транспортная накладная (1-Т)" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="21" KIND_="ТТН" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="62" CONNECT_="0" OWNER_="66" PARENT_="0" CODE_="0062" DESCR_="Заявка на возврат" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="79" KIND_="ФК_ЗАЯВКА_НА_ВОЗВРАТ" ISBUDJET_="1" IDHOPER_="0"/>
  <ROW ID_="63" CONNECT_="0" OWNER_="67" PARENT_="0" CODE_="0063" DESCR_="Уведомление об уточнении вида и принадлежности платежа" ELEMENT_="1" DEL_="0" LVL_="1" IDDOC_="77" KIND_="ФК_УТОЧНЕНИЕ_ВИДА" ISBUDJET_="1" IDHOPER_="0"/>
</ROWDATA>
</DATAPACKET>
