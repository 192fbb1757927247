<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA>
<FIELDS>
  <FIELD attrname="ID_" fieldtype="i8"/>
  <FIELD attrname="CODE_" fieldtype="string.uni" WIDTH="10"/>
  <FIELD attrname="SUM_" fieldtype="r8"/>
  <FIELD attrname="DOCDATE_" fieldtype="date"/>
  <FIELD attrname="STAMP_" fieldtype="dateTime"/>
  <FIELD attrname="ACTIVE_" fieldtype="boolean"/>
  <FIELD attrname="NOTE_" fieldtype="bin.hex" SUBTYPE="Text"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
  <ROW ID_="4.4e65" CODE_="01 &amp; &lt;a&gt;" SUM_="12.5" DOCDATE_="20080131" STAMP_="20080131T10:30:01005" ACTIVE_="TRUE" NOTE_="Ёлка&#13;&#10;вторая"/>
  <ROW ID_="-3" SUM_="-0.01" ACTIVE_="FALSE"/>
</ROWDATA>
</DATAPACKET>
