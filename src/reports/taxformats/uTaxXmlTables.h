#pragma once
// The parts of the format tables that several formats share (see TFormat in uTaxXmlModel.h for
// the table's lines): the title of the 5.0x returns, the transport-tax 4.01 tree and the land-tax
// tree. Each format unit puts its own table together from them and from its own classes.

#include <QString>

namespace TaxXml {

// The title of a 5.0x return: "Файл", "Документ" (with the body child of the format), "СвНП"
// with "НПЮЛ" (and "НПФЛ" where the format has it), "Подписант" with "ФИО" and "СвПред".
struct TTitleNames
{
    QString RootClass;       // TXMLFile, TXMLFileImuD
    QString DocumentClass;   // TXMLDocument, TXMLDocyment
    QString FioClass;        // TXMLFIO, TXMLFIOTip
    bool WithNPFL = true;
    QString BodyName;        // "НДС", "ИмущНД", ...
    QString BodyClass;
};
QString TitleTable(const TTitleNames& names);

// The transport-tax 4.01 tree; the two classes that differ between the return and the advance
// calculation are given whole.
QString TransportTable(const QString& opisPerSvedClass, const QString& sumNalUplClass);

// The land-tax tree with its title, under the body element of "Документ" ("ЗемНалНД" of the
// return, "ЗемНалАв" of the advance calculation); "СумНалИсчисл" carries the tax or the advance:
// its attribute lines between "К2" and "СумАвУплат" are given.
QString LandTable(const QString& bodyName, const QString& bodyClass, const QString& taxAttributes);

// A format told as the changes of another: the base table with the change lines applied in order.
// "rename TXMLOld TXMLNew" renames a class wherever the table names it (its block, the children and
// items of that class, a list class), "remove TXMLName" drops a class's block, and a class block
// replaces the base's block of that class whole or, when the base has none, is added at the end.
// "edit TXMLName" changes a class's members in place: under it "drop Name" drops a member, "first",
// "last" and "after Name" say where the member lines that follow go, one after another (at the
// end until told otherwise).
QString ChangedTable(const QString& base, const QString& changes);

}  // namespace TaxXml
