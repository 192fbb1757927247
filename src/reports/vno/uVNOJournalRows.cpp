/*
 * Creates and copies journal rows inside one write unit, and decides by parts of a form's code or
 * kind how the journal treats that form. Insert and Copy load the form first, so a code that makes
 * no plain file name stops them before anything is written. Both need the new row's id before they
 * can build its file name, so the row is edited again once the id is known. Copy touches the disk
 * only after the unit has finished, and Error and CopiedWorkbook are cleared at the start of
 * either call.
 */
#include "uVNOJournalRows.h"
#include "core/data/uWriteUnit.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "platform/cds/uClientDataSet.h"

#include <QFile>

namespace {

const QString kJournal = QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ");
const QString kFormData = QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ");

// Changes of a copy are written in batches of this size.
constexpr int kPendingRows = 70;

bool OpenEmpty(TDnDataSet& set)
{
    if (!set.IsReady)
        return false;
    // The condition matches nothing, so no journal rows are read and the set serves only to add
    // new ones.
    set.AddCondition(SqlText::Nothing(), true);
    return set.Open();
}

QString RefusedText(const TDnDataSet& set)
{
    // The text begins with a line break, so callers append it straight to their message; without
    // refused records it adds nothing.
    return set.RefusedRecords.isEmpty() ? QString() : QLatin1Char('\n') + set.RefusedRecords.join(QLatin1Char('\n'));
}

// The form of a new row, whose code must make a plain file name.
bool LoadNamedForm(int formId, TVNOFormRow& form, QString& error)
{
    if (!LoadVNOFormRow(formId, form, error))
        return false;
    // No row exists yet, so the id 1 takes part only to test whether the code fits a file name.
    if (!VNOJournalFileName(form.Code, 1).isEmpty())
        return true;
    error = QStringLiteral("Недопустимый код формы отчетности: ") + form.Code;
    return false;
}

}  // namespace

bool VNOCopiesFormData(const QString& fileName)
{
    // A file name "f125_40" matches in any letter case, while "F169_40" does not, because that key
    // includes the "R".
    for (const char* key : {"F125", "F725", "F169R"})
        if (fileName.contains(QLatin1String(key), Qt::CaseInsensitive))
            return true;
    return false;
}

bool VNOAsksBeforeRebuild(const QString& code)
{
    return !code.contains(QLatin1String("F125"), Qt::CaseInsensitive) &&
           !code.contains(QLatin1String("F169R"), Qt::CaseInsensitive);
}

bool VNOHandTableMode(const QString& code, bool handFilled)
{
    if (code.contains(QLatin1String("F769"), Qt::CaseInsensitive))
        return true;
    // Hand-filled "F725" forms do get this mode here, since VNOAsksBeforeRebuild excludes only
    // "F125" and "F169R".
    return handFilled && VNOAsksBeforeRebuild(code);
}

bool VNOHandTableModeOfKind(const QString& kind, bool handFilled)
{
    if (kind.startsWith(QLatin1String("769")))
        return true;
    static const QStringList own = {QStringLiteral("125R"), QStringLiteral("725R"), QStringLiteral("169R")};
    return handFilled && !own.contains(kind);
}

QString VNOJournalFileName(const QString& code, int rowId)
{
    // An empty code would give a name such as "_12", so the code is tested separately from the
    // joined name.
    const QString name = code.trimmed() + QLatin1Char('_') + QString::number(rowId);
    return IsPlainFileName(name) && !code.trimmed().isEmpty() ? name : QString();
}

void TVNOJournalRows::SetNewRowFields(TDnDataSet& rows) const
{
    // Only sets the fields: the caller must have the row in insert or edit state and posts it
    // afterwards.
    QDate begin, end;
    VNONewRowPeriod(Today, begin, end);
    rows.SetFieldValue(QStringLiteral("_FORMDATE_"), cds::Value(Today));
    rows.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(begin));
    rows.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(end));
    rows.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(qint64(LegalEntity)));
    rows.SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(qint64(Sector)));
}

int TVNOJournalRows::Insert(int formId)
{
    Error.clear();
    CopiedWorkbook.clear();
    TVNOFormRow form;
    if (!LoadNamedForm(formId, form, Error))
        return 0;
    TWriteUnit unit;
    TDnDataSet rows(nullptr, kJournal);
    int id = 0;
    bool ok = !unit.Failed() && OpenEmpty(rows) && rows.Insert();
    if (ok) {
        rows.SetFieldValue(QStringLiteral("_IDFORM_"), cds::Value(qint64(formId)));
        rows.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
        SetNewRowFields(rows);
        ok = rows.Post();
        // The id is read back after the first post; the second edit then stores the file name
        // built from it, and ApplyUpdates sends the row with both.
        id = ok ? rows.GetFieldValue(QStringLiteral("_ID_")).toInt() : 0;
        ok = ok && id > 0 && rows.Edit() &&
             rows.SetFieldValue(QStringLiteral("_FILENAME_"), cds::Value(VNOJournalFileName(form.Code, id))) &&
             rows.Post() && rows.ApplyUpdates(false);
    }
    // Finish is called after a failure too, and its own result decides whether the row counts as
    // written.
    if (!unit.Finish(ok)) {
        Error = QStringLiteral("Новая строка журнала не записана") + RefusedText(rows);
        return 0;
    }
    return id;
}

int TVNOJournalRows::Copy(int sourceRowId)
{
    Error.clear();
    CopiedWorkbook.clear();
    TDnDataSet source(nullptr, kJournal);
    if (!source.IsReady)
        return 0;
    source.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(sourceRowId)));
    if (!source.Open() || source.ctClientDataSet1->RecordCount() == 0) {
        Error = QStringLiteral("Ошибка доступа к отчету!\rОбновите выборку!");
        return 0;
    }
    source.ctClientDataSet1->First();
    const int formId = source.GetFieldValue(QStringLiteral("_IDFORM_")).toInt();
    // The source's file name decides both whether the form data rows follow and which workbook is
    // copied.
    const QString sourceFile = source.GetFieldValue(QStringLiteral("_FILENAME_")).toString().trimmed();
    TVNOFormRow form;
    if (!LoadNamedForm(formId, form, Error))
        return 0;

    TWriteUnit unit;
    TDnDataSet rows(nullptr, kJournal);
    int id = 0;
    bool ok = !unit.Failed() && OpenEmpty(rows) && rows.CopyRecordFrom(&source);
    if (ok) {
        id = rows.GetFieldValue(QStringLiteral("_ID_")).toInt();
        ok = id > 0 && rows.Edit();
        if (ok) {
            rows.SetFieldValue(QStringLiteral("_FORMNUM_"), cds::Value(QString()));
            SetNewRowFields(rows);
            rows.SetFieldValue(QStringLiteral("_FILENAME_"), cds::Value(VNOJournalFileName(form.Code, id)));
            ok = rows.Post() && rows.ApplyUpdates(false);
        }
    }
    // Declared outside the block so that its refused records can still be added to the error
    // message below.
    TDnDataSet data(nullptr, kFormData);
    if (ok && VNOCopiesFormData(sourceFile)) {
        TDnDataSet from(nullptr, kFormData);
        ok = from.IsReady && data.IsReady;
        if (ok) {
            from.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(qint64(sourceRowId)));
            data.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(qint64(id)));
            ok = from.Open() && data.Open();
        }
        int pending = 0;
        cds::ClientDataSet* src = from.ctClientDataSet1;
        if (ok)
            src->First();
        while (ok && !src->Eof()) {
            // Each copied row is tied to the new journal row by "_CONNECT_" before it is posted.
            ok = data.CopyRecordFrom(&from) && data.Edit() &&
                 data.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(qint64(id))) && data.Post();
            // The count has to exceed 70, so 150 rows are written after the 71st and the 142nd,
            // and the last 8 by the call after the loop.
            if (ok && ++pending > kPendingRows) {
                ok = data.ApplyUpdates(false);
                pending = 0;
            }
            src->Next();
        }
        ok = ok && data.ApplyUpdates(false);
    }
    if (ok && BeforeCommit)
        ok = BeforeCommit();
    if (!unit.Finish(ok)) {
        Error = QStringLiteral("Копия формы отчетности не записана") + RefusedText(rows) + RefusedText(data);
        return 0;
    }
    // The filled workbook goes with the copy, under the new row's name.
    if (!sourceFile.isEmpty() && IsPlainFileName(sourceFile) && !OutputDir.isEmpty()) {
        const QString from = OutputDir + sourceFile + QStringLiteral(".VTS");
        const QString to = OutputDir + VNOJournalFileName(form.Code, id) + QStringLiteral(".VTS");
        // The row is already committed here, so a failed file copy does not undo it:
        // CopiedWorkbook just stays empty. An existing target file is left as it is.
        if (QFile::exists(from) && !QFile::exists(to) && QFile::copy(from, to))
            CopiedWorkbook = from;
    }
    return id;
}
