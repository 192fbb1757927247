/*
 * Gathers the cell values of the selected reporting forms into one in-memory table. For a journal
 * row it builds the workbook path, makes sure the file exists, lets the caller's checker look at
 * it and only then reads the tagged cells. A cell becomes one table row that also carries the form
 * id and _IFIN_ value of its journal row. The caller opens the table first and passes it in, and
 * the first file that fails ends the run.
 */
#include "reports/vno/uVNOFormValues.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/fill/uCounterpartyRegisters.h"
#include "reports/vno/uVNOCellTags.h"

#include <QDir>
#include <QFileInfo>

std::unique_ptr<TDnDataSet> OpenVNOValueTable()
{
    return OpenRowsInMemory(QStringLiteral("РАБОЧАЯ.ВЫГРУЗКА"));
}

QString VNOWorkbookPath(const QString& outputDir, const QString& fileName)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String(".."))
        || name.contains(u':') || QDir::isAbsolutePath(name))
        return QString();
    // A missing trailing separator is added here, so "out" and "out/" both turn "form1" into
    // "out/form1.VTS". An empty folder stays empty and leaves a relative name.
    QString folder = outputDir;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + name + QStringLiteral(".VTS");
}

bool LoadCheckedFormValues(TDnDataSet& values, const TVNOFormValueSource& source, QString& error)
{
    // Cleared first because several failures below return false without a text, and an old message
    // must not be taken for theirs.
    error.clear();
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), -1);
    if (!journal.IsReady)
        return false;
    // The null test is needed because in SQL a comparison with null is not true, so rows with an
    // empty DEL_ would drop out.
    journal.AddCondition(QStringLiteral("(ISCHECK_='1')and((DEL_<>'1')or(DEL_ is null))"), true);
    journal.SetIndexFields(QStringLiteral("_ID_"));
    if (!journal.Open())
        return false;
    if (journal.RecordCount() == 0) {
        error = QStringLiteral("Не выбраны формы для контроля");
        return false;
    }
    cds::ClientDataSet* rows = values.ctClientDataSet1;
    cds::Field* numRow = rows->FindField(QStringLiteral("NUMROW_"));
    cds::Field* kind = rows->FindField(QStringLiteral("KIND_"));
    cds::Field* value = rows->FindField(QStringLiteral("VALUE_"));
    cds::Field* form = rows->FindField(QStringLiteral("IDFORM_"));
    cds::Field* ifin = rows->FindField(QStringLiteral("IFIN_"));
    if (!numRow || !kind || !value || !form || !ifin)
        return false;
    // Cuts a text to the field's size: with size 3, "ABCDE" is stored as "ABC". A size of 0 counts
    // as no limit.
    auto fit = [](const cds::Field* f, const QString& text) { return f->Size() > 0 ? text.left(f->Size()) : text; };
    for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.Next()) {
        const QString fileName = journal.GetFieldValue(QStringLiteral("_FILENAME_")).toString().trimmed();
        const QString path = VNOWorkbookPath(source.OutputDir, fileName);
        if (path.isEmpty()) {
            error = fileName.isEmpty() ? QStringLiteral("Файл ") + source.OutputDir + QStringLiteral(".VTS не существует!")
                                       : QStringLiteral("Недопустимое имя файла отчета: ") + fileName;
            return false;
        }
        if (!QFileInfo::exists(path)) {
            error = QStringLiteral("Файл ") + path + QStringLiteral(" не существует!");
            return false;
        }
        if (source.CheckSheetFile && !source.CheckSheetFile(path))
            return false;
        QList<TVNOCellValue> cells;
        if (!ReadTaggedCellFile(path, source.DecimalSeparator, cells, error))
            return false;
        // Read once per journal row, since they are the same for all cells of its workbook.
        const qint64 formId = journal.GetFieldValue(QStringLiteral("_IDFORM_")).toInt();
        const QString source_ = journal.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed();
        for (const TVNOCellValue& c : cells) {
            rows->Append();
            numRow->SetValue(cds::Value(QString::number(c.NumRow())));
            kind->SetValue(cds::Value(fit(kind, c.Kind)));
            value->SetValue(cds::Value(fit(value, c.Value)));
            form->SetValue(cds::Value(formId));
            ifin->SetValue(cds::Value(source_));
            rows->Post();
        }
    }
    values.SetIndexFields(QStringLiteral("_IDFORM_;NUMROW_"));
    return true;
}
