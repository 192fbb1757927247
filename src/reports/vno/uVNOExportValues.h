#pragma once
// The values a form carries to its export: the work table "РАБОЧАЯ.ВЫГРУЗКА" (KIND_, NUMROW_,
// VALUE_) filled from the form's filled workbook through the cell-tag reader.
//
// Mode 0 (the text export) puts six header rows first and leaves empty cells out; mode 1 (the XML
// envelope) gives a row for every named cell, an empty one too. With budget-report templates
// (mode 0) a workbook of several sheets names its "[name]" cells "<sheet>!<name>".

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TDnDataSet;
class TF1Book61;

struct TVNOExportHeader
{
    QDate EDate;          // the journal row's end of period
    QDate FormDate;       // FORMDATE_
    QString FormTime;     // FORMTIME_
    QString PrpCode;      // the code of the IDPRP_ element
    QString KvfCode;      // the code of the IDKVF_ element
    QString Ifin;         // the source of finance of the row
    QString TpoCode;      // the code of the IDTPO_ element
};

// "КВФ": the element's code, else by the source of finance "БТ" "БЮДЖЕТ", "ВБ" "ВНЕБЮДЖЕТ",
// "ВР" "ВРЕМ", anything else empty.
QString VNOSourceKindCode(const QString& kvfCode, const QString& ifin);

// The header rows of mode 0 in their order (name, value): "ДатаОтчета", "ДатаОтчетаНалог",
// "ВремяОтчетаНалог", "ПРП", "КВФ", "ТПО".
QList<QPair<QString, QString>> VNOExportHeaderRows(const TVNOExportHeader& header);

// Appends one row (name, row; row 0 leaves NUMROW_ empty) to the work table.
void AppendVNOExportValue(TDnDataSet& table, const QString& name, int row, const QString& value);

// Fills the (emptied by the caller) work table from the book and indexes it by name and row.
// sheetNames and sheetRowCounts receive, per sheet, its name and its last used row.
void CollectWorkbookValues(const TF1Book61& book, int mode, bool templateMode, const TVNOExportHeader& header,
                           QChar decimalSeparator, TDnDataSet& table, QStringList& sheetNames,
                           QStringList& sheetRowCounts,
                           const std::function<void(int sheet, int row, int percent)>& onRow = {});
