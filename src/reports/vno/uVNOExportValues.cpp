/*
 * Fills the export work table from a form's workbook. CollectWorkbookValues writes the header rows
 * in mode 0, records each sheet's name and size, then runs the cell-tag reader with options
 * derived from the mode. Header rows and cell values both reach the table through
 * AppendVNOExportValue, and the index is set once all rows are in.
 */
#include "reports/vno/uVNOExportValues.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "reports/vno/uVNOCellTags.h"

QString VNOSourceKindCode(const QString& kvfCode, const QString& ifin)
{
    // A code given wins; the source of finance is consulted only when the code is blank.
    if (!kvfCode.trimmed().isEmpty())
        return kvfCode.trimmed();
    const QString f = ifin.trimmed();
    if (f == QStringLiteral("БТ"))
        return QStringLiteral("БЮДЖЕТ");
    if (f == QStringLiteral("ВБ"))
        return QStringLiteral("ВНЕБЮДЖЕТ");
    if (f == QStringLiteral("ВР"))
        return QStringLiteral("ВРЕМ");
    return QString();
}

QList<QPair<QString, QString>> VNOExportHeaderRows(const TVNOExportHeader& header)
{
    // 5 March 2024 gives "20" + "240305" = "20240305"; an invalid date gives an empty text.
    const QString taxDate = header.FormDate.isValid()
                                ? QStringLiteral("20") + header.FormDate.toString(QStringLiteral("yyMMdd"))
                                : QString();
    // "14:30:15" becomes "143015".
    QString time = header.FormTime;
    time.remove(QLatin1Char(':'));
    return {
        {QStringLiteral("ДатаОтчета"), header.EDate.isValid() ? header.EDate.toString(QStringLiteral("dd.MM.yyyy")) : QString()},
        {QStringLiteral("ДатаОтчетаНалог"), taxDate},
        {QStringLiteral("ВремяОтчетаНалог"), time.trimmed()},
        {QStringLiteral("ПРП"), header.PrpCode.trimmed()},
        {QStringLiteral("КВФ"), VNOSourceKindCode(header.KvfCode, header.Ifin)},
        {QStringLiteral("ТПО"), header.TpoCode.trimmed()},
    };
}

void AppendVNOExportValue(TDnDataSet& table, const QString& name, int row, const QString& value)
{
    cds::ClientDataSet* rows = table.ctClientDataSet1;
    cds::Field* numRow = rows->FindField(QStringLiteral("NUMROW_"));
    cds::Field* kind = rows->FindField(QStringLiteral("KIND_"));
    cds::Field* text = rows->FindField(QStringLiteral("VALUE_"));
    // Checked before Append, so a table lacking one of the columns is left without a half-filled
    // row.
    if (!numRow || !kind || !text)
        return;
    rows->Append();
    numRow->SetValue(cds::Value(row > 0 ? QString::number(row) : QString()));
    // Texts are cut to the column's size; a size of 0 is taken as no limit.
    kind->SetValue(cds::Value(kind->Size() > 0 ? name.left(kind->Size()) : name));
    text->SetValue(cds::Value(text->Size() > 0 ? value.left(text->Size()) : value));
    rows->Post();
}

void CollectWorkbookValues(const TF1Book61& book, int mode, bool templateMode, const TVNOExportHeader& header,
                           QChar decimalSeparator, TDnDataSet& table, QStringList& sheetNames,
                           QStringList& sheetRowCounts, const std::function<void(int, int, int)>& onRow)
{
    if (mode == 0) {
        for (const auto& [name, value] : VNOExportHeaderRows(header))
            AppendVNOExportValue(table, name, 0, value);
    }
    // The two lists run in parallel: entry i of both belongs to sheet i + 1.
    sheetNames.clear();
    sheetRowCounts.clear();
    for (int s = 1; s <= book.NumSheets(); ++s) {
        sheetNames << book.SheetName(s);
        sheetRowCounts << QString::number(book.SheetData(s).LastRow());
    }
    TVNOTagReadOptions options;
    options.KeepEmpty = mode == 1;
    options.CutWholeCents = true;
    // Only template exports in mode 0 put the sheet's name before the cell's name; in other cases
    // equal names on different sheets share one KIND_.
    options.QualifyBySheet = mode == 0 && templateMode;
    options.OnRow = onRow;
    for (const TVNOCellValue& v : ReadTaggedCellValues(book, decimalSeparator, options))
        AppendVNOExportValue(table, v.Kind, v.Row, v.Value);
    table.SetIndexFields(QStringLiteral("_KIND_;NUMROW_"));
}
