/*
 * Turns the marked journal rows into report files and a protocol, and reads the stored data that
 * feeds this work. Run fills in the callbacks that were not supplied, has CheckRequisites vet the
 * marked rows and count their keys, deletes the old output and passes the sorted rows to
 * ExportRow. That method loads a workbook into FBook, may write a tax return from it, then sends
 * the row to the open envelope set or to the text file of its legal entity. FText and FEnvelopes
 * stay open from row to row, so the sort order matters and both must be closed after the loop. A
 * refusal costs one row and sets Incomplete, while an exception that reaches Run fills Failure and
 * stops the walk.
 */
#include "reports/vno/uVNOUploadRun.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "reports/vno/uVNOFixedForms.h"
#include "reports/vno/uVNOFormValues.h"
#include "reports/vno/uXMLFormat5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// True for an empty text as well, so a caller that needs a value must test for emptiness
// separately. Only ASCII 0 to 9 pass; QChar::isDigit would also let digits of other scripts
// through.
bool AllDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Identifies a form for the duplicate check: entity 3, form 12 and IFIN "01" give "3_12_01". The
// separators keep ids 1 and 23 apart from 12 and 3.
QString FormKey(const TVNOUploadRow& row)
{
    return QString::number(row.UrlId) + QLatin1Char('_') + QString::number(row.FormId) + QLatin1Char('_') + row.Ifin.trimmed();
}

bool Marked(const TVNOUploadRow& row)
{
    return row.IsOut && !row.Deleted;
}

// Forms recognised by their workbook name take their lines from VNOFixedFormLines, so ExportRow
// lets them through without a workbook and without templates.
bool FixedForm(const QString& fileName)
{
    return fileName.contains(QLatin1String("F125")) || fileName.contains(QLatin1String("F169R"))
           || fileName.contains(QLatin1String("F725"));
}

}  // namespace

namespace {

// Callers pass the column without its leading underscore, which is added here: "INN_" reads the
// field "_INN_". Passing a name that already has one would ask for a different field.
QString Text(TDnDataSet& set, const char* column)
{
    return set.GetFieldValue(QLatin1Char('_') + QLatin1String(column)).toString().trimmed();
}

}  // namespace

TVNOLegalEntity VNOStoredLegalEntity(int id)
{
    TVNOLegalEntity e;
    const std::unique_ptr<TDnDataSet> row = VNOOpenRowById(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), id);
    // Found stays false when there is no such row, and CheckRequisites turns that into its "not
    // found" message before anything is exported.
    if (!row)
        return e;
    TDnDataSet& set = *row;
    e.Found = true;
    e.Inn = Text(set, "INN_");
    e.Kpp = Text(set, "KPP_");
    e.Okpo = Text(set, "OKPO_");
    e.CodeVso = Text(set, "CODEVSO_");
    e.MnsCode = Text(set, "MNSCODE_");
    e.Descr = Text(set, "DESCR_");
    e.AccountantName = Text(set, "FIOBUH_");
    e.AccountantPost = Text(set, "DLJBUH_");
    return e;
}

TVNOFormInfo VNOStoredForm(int id)
{
    TVNOFormInfo f;
    const std::unique_ptr<TDnDataSet> row = VNOOpenRowById(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), id);
    // There is no Found flag here: an unknown form yields empty texts and an invalid date, and the
    // run goes on with a protocol line that lacks the form name.
    if (!row)
        return f;
    TDnDataSet& set = *row;
    f.Descr = Text(set, "DESCR_");
    f.Code = Text(set, "CODE_");
    f.EditionDate = set.GetFieldValue(QStringLiteral("_FORMDATE_")).toDate();
    return f;
}

QString VNOStoredElementCode(const QString& column, int id)
{
    if (id <= 0)
        return QString();
    // Any column other than IDPRP_ and IDKVF_ falls through to the last enumeration, so a new
    // journal column needs its own branch here.
    const QString key = column == QLatin1String("IDPRP_")   ? QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВНО_ПРП")
                        : column == QLatin1String("IDKVF_") ? QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ")
                                                             : QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВНО_ТПО");
    cds::Value code;
    LookupReferenceField(key, QStringLiteral("_CODE_"), QStringLiteral("_ID_"), id, true, code);
    return code.toString().trimmed();
}

QList<TVNOUploadRow> VNOUploadRowsOf(TDnDataSet& journal)
{
    QList<TVNOUploadRow> rows;
    // This walks the caller's data set itself, so its cursor stands past the last row afterwards.
    for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.Next()) {
        TVNOUploadRow r;
        r.Id = journal.GetFieldValue(QStringLiteral("_ID_")).toInt();
        // The flag is compared as text in both spellings, "1" and "true"; any other text, an empty
        // one included, counts as not set.
        r.IsOut = Text(journal, "ISOUT_") == QLatin1String("1") || Text(journal, "ISOUT_") == QLatin1String("true");
        r.Deleted = Text(journal, "DEL_") == QLatin1String("1") || Text(journal, "DEL_") == QLatin1String("true");
        r.UrlId = journal.GetFieldValue(QStringLiteral("_IDURL_")).toInt();
        r.FormId = journal.GetFieldValue(QStringLiteral("_IDFORM_")).toInt();
        r.Ifin = Text(journal, "IFIN_");
        r.FileName = Text(journal, "FILENAME_");
        r.BDate = journal.GetFieldValue(QStringLiteral("_BDATE_")).toDate();
        r.EDate = journal.GetFieldValue(QStringLiteral("_EDATE_")).toDate();
        r.FormDate = journal.GetFieldValue(QStringLiteral("_FORMDATE_")).toDate();
        r.FormTime = Text(journal, "FORMTIME_");
        r.PrpId = journal.GetFieldValue(QStringLiteral("_IDPRP_")).toInt();
        r.KvfId = journal.GetFieldValue(QStringLiteral("_IDKVF_")).toInt();
        r.TpoId = journal.GetFieldValue(QStringLiteral("_IDTPO_")).toInt();
        rows << r;
    }
    return rows;
}

// For "A_F125_2" the underscores are at 1 and 6, so four characters from position 2 give "F125".
// With one underscore both searches find the same position and the result is empty, as it is with
// none.
QString VNOFormCodeOfFileName(const QString& fileName)
{
    const int first = int(fileName.indexOf(QLatin1Char('_')));
    const int last = int(fileName.lastIndexOf(QLatin1Char('_')));
    return first >= 0 && last > first ? fileName.mid(first + 1, last - first - 1) : QString();
}

QList<TVNOUploadRow> TVNOUploadRun::OrderedRows() const
{
    QList<TVNOUploadRow> rows = Rows;
    // Rows of one legal entity must be adjacent because SwitchTextFile keeps a single file open
    // and closes it when the name changes. The stable sort leaves rows with equal entity and form
    // in journal order, so the output order is repeatable.
    std::stable_sort(rows.begin(), rows.end(), [](const TVNOUploadRow& a, const TVNOUploadRow& b) {
        return a.UrlId != b.UrlId ? a.UrlId < b.UrlId : a.FormId < b.FormId;
    });
    return rows;
}

QString TVNOUploadRun::TextFileName(const TVNOLegalEntity& entity) const
{
    return QDir(OutputFolder).filePath(entity.Okpo.trimmed() + QLatin1Char('.') + entity.CodeVso.trimmed());
}

// Stops at the first fault, so keys may then hold just the rows that passed before it; use them
// only when the result is empty. Rows that are not marked are neither checked nor counted, so they
// cannot make a marked form look like a duplicate.
QString TVNOUploadRun::CheckRequisites(QStringList* keys) const
{
    const QString prefix = QStringLiteral("У юридического лица ");
    for (const TVNOUploadRow& row : OrderedRows()) {
        if (!Marked(row))
            continue;
        // Without a callback the blank entity has Found false and the check refuses the row. Run
        // therefore sets its defaults before calling this.
        const TVNOLegalEntity e = LegalEntity ? LegalEntity(row.UrlId) : TVNOLegalEntity();
        if (!e.Found)
            return QStringLiteral("Не найдено юридическое лицо!");
        const QString inn = e.Inn.trimmed(), kpp = e.Kpp.trimmed(), okpo = e.Okpo.trimmed(), vso = e.CodeVso.trimmed();
        // The numbers become file names: only digits are taken.
        if (inn.isEmpty())
            return prefix + QStringLiteral("не заполнен ИНН!");
        if (kpp.isEmpty())
            return prefix + QStringLiteral("не заполнен КПП!");
        // A tax return's file name carries the INN (10 or 12 digits), the KPP (9) and the tax office (4).
        const bool tax = TaxFormat == QLatin1String("5");
        // Outside tax format "5" any digit string of at least 10 passes, an 11-digit one included;
        // with "5" the length must be exactly 10 or 12.
        if (inn.size() < 10 || !AllDigits(inn) || (tax && inn.size() != 10 && inn.size() != 12))
            return prefix + QStringLiteral("не верно заполнен ИНН!");
        // The length of the KPP depends on the INN: a 10-digit INN needs at least 9 digits, while
        // a 12-digit one accepts a shorter KPP outside tax format "5". With that format it must be
        // exactly 9.
        if ((inn.size() == 10 && kpp.size() < 9) || !AllDigits(kpp) || (tax && kpp.size() != 9))
            return prefix + QStringLiteral("не верно заполнен КПП!");
        if (okpo.isEmpty())
            return prefix + QStringLiteral("не заполнен код ОКПО!");
        if (!AllDigits(okpo))
            return prefix + QStringLiteral("не верно заполнен код ОКПО!");
        if (TaxFormat != QLatin1String("5") && BudgetFormat != QLatin1String("2.00") && vso.isEmpty())
            return prefix + QStringLiteral("не заполнен код, присвоенный вышестоящим органом для сдачи отчетности");
        // An empty code gets this far only with tax format "5" or budget format "2.00", and it
        // passes here because AllDigits accepts an empty text.
        if (!AllDigits(vso))
            return prefix + QStringLiteral("не верно заполнен код, присвоенный вышестоящим органом для сдачи отчетности");
        if (tax && (e.MnsCode.trimmed().size() != 4 || !AllDigits(e.MnsCode.trimmed())))
            return prefix + QStringLiteral("не верно заполнен код налогового органа для сдачи отчетности");
        if (keys)
            *keys << FormKey(row);
    }
    return QString();
}

// A true result means that no fault ended the run, not that every form was exported: refused rows
// show only in Incomplete and the protocol. The output fields are reset first, so one object can
// run again. Default callbacks set here stay in place for later runs.
bool TVNOUploadRun::Run()
{
    Protocol.clear();
    Files.clear();
    Incomplete = false;
    Exported = false;
    Failure.clear();
    auto say = [this](const QString& caption, const QString& text) {
        if (Message)
            Message(caption, text);
    };
    if (!LegalEntity)
        LegalEntity = VNOStoredLegalEntity;
    if (!Form)
        Form = VNOStoredForm;
    if (!ElementCode)
        ElementCode = VNOStoredElementCode;
    if (!EnvelopeEntity)
        EnvelopeEntity = VNOStoredEnvelopeEntity;
    QStringList keys;
    const QString fault = CheckRequisites(&keys);
    if (!fault.isEmpty()) {
        say(QStringLiteral("Ошибка"), fault);
        return false;
    }
    if (keys.isEmpty()) {
        say(QStringLiteral("Контроль"), QStringLiteral("Ни одна форма не помечена для выгрузки.\n"
                                                       "Выберите нужные формы в журнале регламентированной отчетности"));
        return false;
    }
    // Keys are counted over the whole selection before the first export, so that ExportRow can
    // refuse the first copy of a duplicated form as well as the later ones.
    QHash<QString, int> counts;
    for (const QString& key : keys)
        ++counts[key];
    const QList<TVNOUploadRow> rows = OrderedRows();
    // The files of an earlier run of these legal entities go first.
    const bool envelopes = BudgetFormat == QLatin1String("2.00");
    // Deletion is a separate pass after the checks. A refused run thus leaves the earlier files
    // alone, and a file shared by several rows is not removed after one of them has written to it.
    for (const TVNOUploadRow& row : rows)
        if (Marked(row))
            QFile::remove(envelopes ? EnvelopeFileName(row) : TextFileName(LegalEntity(row.UrlId)));
    // Numbers the tax-text files; restarting it makes the first such number of a run independent
    // of earlier runs.
    FExportedFormCount = 0;
    if (envelopes) {
        // A non-null FEnvelopes is what later sends rows to the envelope path instead of the text
        // file.
        FEnvelopes = std::make_unique<TVNOBudgetEnvelopes>();
        FEnvelopes->Now = QDateTime(Today, QTime::currentTime());
        FEnvelopes->Services.Message = Message;
    }
    try {
        for (const TVNOUploadRow& row : rows)
            ExportRow(row, counts);
        CloseTextFile();
    } catch (const EVNOExportError& e) {
        Failure = e.Text;
    } catch (const std::exception& e) {
        Failure = QString::fromLocal8Bit(e.what());
    }
    // Runs after a fault too, and before Failure is tested, because closing the envelopes can
    // itself set Failure.
    CloseEnvelopes();
    if (!Failure.isEmpty()) {
        // A fault may leave the text file half written; abandoning it keeps the incomplete file
        // from taking its final name. Files closed earlier for other legal entities remain and
        // stay listed.
        FText.Abandon();
        Incomplete = true;
        Protocol << QStringLiteral("ОШИБКА - ") + Failure;
        say(QStringLiteral("Ошибка"), Failure);
    }
    FBook.reset();
    if (FormStarted)
        FormStarted(QString());
    if (Incomplete)
        say(QStringLiteral("Сообщение"), QStringLiteral("Не все формы были выгружены"));
    else
        say(QStringLiteral("Сообщение"), QStringLiteral("Выгрузка завершена!"));
    return Failure.isEmpty();
}

void TVNOUploadRun::CloseTextFile()
{
    if (!FText.IsOpen())
        return;
    const QString name = FText.FileName();
    // Close returns false when no form marked the file as written, so a file that got nothing but
    // its header is dropped and not listed.
    if (FText.Close())
        Files << name;
}

// Makes the text file of this entity the open one. Consecutive rows with the same file name
// continue it without a second header, which is why the header's report date is that of the row
// that opened the file.
void TVNOUploadRun::SwitchTextFile(const TVNOLegalEntity& entity, const TVNOUploadRow& row)
{
    const QString name = TextFileName(entity);
    if (FText.IsOpen() && FText.FileName() == name)
        return;
    CloseTextFile();
    FText.Open(name);
    TVNOTextHeader header;
    header.InfoDate = Today.toString(QStringLiteral("dd.MM.yyyy"));
    header.ReportDate = DateText(row);
    header.Okpo = entity.Okpo.trimmed();
    header.CodeVso = entity.CodeVso.trimmed();
    header.Version = BudgetFormat;
    FText.WriteLines(VNOTextHeaderLines(FormsDir, header), QStringLiteral("заголовок файла ") + name);
}

// Takes one row through its checks, workbook, optional tax return and budget output. Expected
// obstacles go through refuse and return, so the next row still runs; exceptions thrown here end
// the whole walk in Run.
void TVNOUploadRun::ExportRow(const TVNOUploadRow& row, const QHash<QString, int>& keyCounts)
{
    if (!Marked(row))
        return;
    const TVNOLegalEntity entity = LegalEntity(row.UrlId);
    const TVNOFormInfo form = Form ? Form(row.FormId) : TVNOFormInfo();
    const QString head = DateText(row) + QStringLiteral(" - ") + form.Descr.trimmed();
    auto refuse = [&](const QString& why) {
        Protocol << QStringLiteral("ОШИБКА - ") + head + why;
        Incomplete = true;
    };
    // If two marked rows share entity, form and IFIN, the count is 2 and both are refused, since
    // nothing tells which one is meant. Forms with "725" in their code may repeat.
    if (!form.Code.contains(QLatin1String("725")) && keyCounts.value(FormKey(row)) != 1) {
        refuse(QStringLiteral(" - не выгружена, т.к. в выгрузке присутствует такая же форма"));
        return;
    }
    if (FormStarted)
        FormStarted(form.Descr.trimmed());
    const QString fileName = row.FileName.trimmed();
    const bool fixed = FixedForm(fileName);
    const QString path = VNOWorkbookPath(FormsOutDir, fileName);
    const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
    if (!exists && !fixed) {
        refuse(QStringLiteral(" - не выгружена т.к. не найден файл отчета"));
        return;
    }
    if (exists) {
        if (CheckSheetFile && !CheckSheetFile(path)) {
            refuse(QStringLiteral(" - не выгружена - ошибка открытия файла"));
            return;
        }
        if (!fixed) {
            // The book of the previous form is freed before the next one is read.
            FBook.reset();
            // The book is read into a local and moved to FBook only on success, so after a failed
            // read FBook stays empty and does not hold a partly loaded workbook.
            auto book = std::make_unique<TF1Book61>();
            book->InitializeControl();
            book->SetSeparators(DecimalSeparator == u',' ? TF1Separators::Russian() : TF1Separators::C());
            try {
                int type = 0;
                book->ReadEx(path, type);
            } catch (const EF1Error&) {
                refuse(QStringLiteral(" - не выгружена - ошибка открытия файла"));
                return;
            }
            FBook = std::move(book);
            // The tax return is written while the book is loaded and before the budget format is
            // considered, so it can accompany either the envelope or the text path.
            if (TaxFormat == QLatin1String("5"))
                ExportTaxReturn(row, entity, form, head);
        }
    }
    if (FEnvelopes) {
        // The flag says whether FBook belongs to this row. A fixed form does not reload or clear
        // FBook, so it may still hold the workbook of an earlier row, whose values must not be
        // used here.
        ExportEnvelopeRow(row, head, exists && !fixed);
        return;
    }
    // The file is opened before it is known whether the form will give lines. If every form of the
    // entity is then refused, Written stays false and closing drops the file.
    SwitchTextFile(entity, row);
    if (fixed) {
        TVNOFixedFormHeader fh;
        fh.JournalId = row.Id;
        fh.ReportDate = row.EDate;
        fh.EditionDate = form.EditionDate;
        fh.TpoCode = ElementCode(QStringLiteral("IDTPO_"), row.TpoId);
        fh.KvfCode = ElementCode(QStringLiteral("IDKVF_"), row.KvfId);
        fh.PrpCode = ElementCode(QStringLiteral("IDPRP_"), row.PrpId);
        fh.Version = BudgetFormat;
        // FixedForm has admitted just three name patterns, so what is neither F125 nor F725 is
        // F169R. A pattern added there needs a branch here, or it would be exported as "169".
        const QString kind = fileName.contains(QLatin1String("F125"))   ? QStringLiteral("125")
                             : fileName.contains(QLatin1String("F725")) ? QStringLiteral("725")
                                                                         : QStringLiteral("169");
        // Set before the lines are written, so the file is kept even when the form contributes
        // none.
        FText.Written = true;
        FText.WriteLines(VNOFixedFormLines(kind, fh), QStringLiteral("форма ") + form.Descr.trimmed());
        Protocol << QStringLiteral("ОК - ") + head;
        Exported = true;
        return;
    }
    const QString code = VNOFormCodeOfFileName(fileName);
    if (code.isEmpty())
        return;
    if (TaxFormat == QLatin1String("5")) {
        // With the tax format the budget templates are not looked for.
        Protocol << QStringLiteral("ОК - ") + head;
        Exported = true;
        return;
    }
    const QStringList templates = FindVNOTemplates(FormsDir, code, BudgetFormat);
    if (templates.isEmpty()) {
        refuse(QStringLiteral(" - не выгружена, не найдены файлы шаблонов выгрузки"));
        return;
    }
    // One template whose first line holds "НАЛОГ" switches the whole form to tax-text output,
    // since the workbook values are collected once, in one mode, for all its templates.
    bool templateMode = true;
    for (const QString& t : templates)
        if (ReadVNOTemplateHead(t, 1).value(0).contains(QStringLiteral("НАЛОГ"))) {
            templateMode = false;
            break;
        }
    std::unique_ptr<TDnDataSet> table = OpenVNOValueTable();
    if (!table)
        throw EVNOExportError(QStringLiteral("Не удалось открыть таблицу РАБОЧАЯ.ВЫГРУЗКА"));
    TVNOExportHeader header;
    header.EDate = row.EDate;
    header.FormDate = row.FormDate;
    header.FormTime = row.FormTime;
    header.Ifin = row.Ifin;
    if (ElementCode) {
        header.PrpCode = ElementCode(QStringLiteral("IDPRP_"), row.PrpId);
        header.KvfCode = ElementCode(QStringLiteral("IDKVF_"), row.KvfId);
        header.TpoCode = ElementCode(QStringLiteral("IDTPO_"), row.TpoId);
    }
    // FBook is set at this point: a missing or unreadable workbook was refused above, and fixed
    // forms have returned. The sheet names and row counts filled here are what TemplateOutput uses
    // to walk table rows.
    CollectWorkbookValues(*FBook, 0, templateMode, header, DecimalSeparator, *table, FSheetNames, FSheetRowCounts,
                          RowStarted);
    const TVNOValueIndex values = TVNOValueIndex::FromTable(*table);
    // Counts the form itself; further tax-text templates raise it again below. If the first form
    // has two such templates they get 000001 and 000002, and the next form starts at 000003, so
    // names do not collide within a run.
    ++FExportedFormCount;
    bool firstTax = true;
    for (const QString& t : templates) {
        const QString context = QStringLiteral("форма ") + form.Descr.trimmed() + QStringLiteral(", шаблон ") + t;
        if (templateMode) {
            FText.Written = true;
            FText.WriteLines(TemplateOutput(ReadVNOTemplate(t), values, FSheetNames, FSheetRowCounts), context);
        } else {
            // Each tax-text template gives a file of its own.
            if (!firstTax)
                ++FExportedFormCount;
            firstTax = false;
            const QString file = QDir(OutputFolder).filePath(
                VNOTaxTextFileName(entity.Inn.trimmed(), entity.Kpp.trimmed(), row.EDate, FExportedFormCount));
            WriteVNOTaxTextFile(file, VNOTaxTextLines(t, values), context);
            Files << file;
        }
    }
    Protocol << QStringLiteral("ОК - ") + head;
    Exported = true;
}

// The period is part of the name, so rows of one legal entity with different periods go to
// different envelopes.
QString TVNOUploadRun::EnvelopeFileName(const TVNOUploadRow& row) const
{
    return VNOEnvelopeFileName(OutputFolder, LegalEntity(row.UrlId).Descr, row.BDate, row.EDate);
}

void TVNOUploadRun::ExportEnvelopeRow(const TVNOUploadRow& row, const QString& head, bool workbookRead)
{
    TVNOEnvelopeForm form;
    form.JournalId = row.Id;
    form.BDate = row.BDate;
    form.EDate = row.EDate;
    form.Ifin = row.Ifin.trimmed();
    form.FileName = row.FileName.trimmed();
    // A fault in the form's data ends only this form: what it wrote is dropped, the envelope
    // stays whole.
    try {
        // Switching lies inside the try as well, so an envelope fault of this type refuses only
        // this row. Other exception types pass on to Run and end the walk.
        FEnvelopes->Switch(EnvelopeFileName(row), EnvelopeEntity(row.UrlId), form);
        TVNOEnvelopeValues values;
        // Without a workbook of its own, and for F725, the form goes to WriteBody with empty
        // values.
        if (workbookRead && FBook && !form.FileName.contains(QLatin1String("F725"))) {
            std::unique_ptr<TDnDataSet> table = OpenVNOValueTable();
            if (!table)
                throw EVNOExportError(QStringLiteral("Не удалось открыть таблицу РАБОЧАЯ.ВЫГРУЗКА"));
            CollectWorkbookValues(*FBook, 1, true, TVNOExportHeader(), DecimalSeparator, *table, FSheetNames, FSheetRowCounts,
                                  RowStarted);
            values = TVNOEnvelopeValues::FromTable(*table);
        }
        if (FEnvelopes->WriteBody(form, values)) {
            Protocol << QStringLiteral("ОК - ") + head;
            Exported = true;
        }
    } catch (const EVNOExportError& e) {
        Protocol << QStringLiteral("ОШИБКА - ") + head + QStringLiteral(" - ") + e.Text;
        Incomplete = true;
    }
}

// Ends the envelope set whether or not the rows succeeded. A fault raised by a row is kept in
// preference to one raised while closing, because the earlier one is the likelier cause. Resetting
// the pointer also returns the next run to the text path unless it asks for "2.00".
void TVNOUploadRun::CloseEnvelopes()
{
    if (!FEnvelopes)
        return;
    try {
        Files << FEnvelopes->Close();
    } catch (const EVNOExportError& e) {
        if (Failure.isEmpty())
            Failure = e.Text;
    }
    FEnvelopes.reset();
}

// Returns quietly when the workbook's code is not one the writer handles or when the writer
// reports false; the row then simply continues with its budget output.
void TVNOUploadRun::ExportTaxReturn(const TVNOUploadRow& row, const TVNOLegalEntity& entity, const TVNOFormInfo& form, const QString& head)
{
    const QString code = TaxFormatCodeOfWorkbook(row.FileName.trimmed(), form.EditionDate);
    if (!TTaxReturnWriter::Writes(code))
        return;
    TTaxReturnWriter writer;
    // The writer only borrows the book: FBook keeps ownership and outlives the local writer, and
    // the budget export reads the same book afterwards.
    writer.TaxBook = FBook.get();
    writer.TaxINN = entity.Inn.trimmed();
    writer.TaxKPP = entity.Kpp.trimmed();
    writer.TaxOfficeCode = entity.MnsCode.trimmed();
    writer.TaxOutputFolder = OutputFolder;
    writer.TaxAccountantName = entity.AccountantName.trimmed();
    writer.TaxAccountantPost = entity.AccountantPost.trimmed();
    writer.DecimalSeparator = DecimalSeparator;
    writer.Today = Today;
    try {
        if (!writer.ExportTaxReturnXML(code))
            return;
    } catch (const EDnError& e) {
        // The data-layer error is rethrown with the form's name in it, because Run reports only
        // the text of the fault and would otherwise not show which form ended the run.
        throw EVNOExportError(QStringLiteral("Форма «%1» не выгружена: %2").arg(form.Descr.trimmed(), e.Message()));
    }
    Protocol << QStringLiteral("ОК - ") + head;
    for (const QString& note : writer.Notes)
        Protocol << QStringLiteral("ПРИМЕЧАНИЕ - ") + head + QStringLiteral(" - ") + note;
    Files << writer.FilePath;
    Exported = true;
}
