/*
 * Passes requests to load, upload, report and check on to handlers installed at run time. Each
 * class keeps a handler in a static slot that its route method returns by reference; whoever
 * supplies the handler assigns it through that reference, and this must happen before the action
 * is called. With an empty slot the action tells the user that the object is not available and
 * returns false. The report class also prepares the named values for its print forms.
 */
#include "windows/journals/uInterchange.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"

#include "shell/mainwindow/uMDIFormFactory.h"

TLoadDocument::TLoadDocument(QObject* owner) : QObject(owner) {}

// The slot is a local static, created empty on the first call, so it can be assigned even while
// other statics are being initialised. All objects of the class share it.
TLoadDocument::TRoute& TLoadDocument::Route()
{
    static TRoute route;
    return route;
}

bool TLoadDocument::LoadFromFile(const QString& fileName, const QString& kind)
{
    if (!Route()) {
        ShowObjectNotAvailable(QStringLiteral("Загрузка документов обмена"));
        // Set here for the missing handler. Otherwise the handler decides the result and can reach
        // the flag through the object it receives.
        Cancelled = true;
        return false;
    }
    return Route()(*this, fileName, kind);
}

TUpLoadDocument::TUpLoadDocument(QObject* owner) : QObject(owner) {}

TUpLoadDocument::TRoute& TUpLoadDocument::Route()
{
    static TRoute route;
    return route;
}

bool TUpLoadDocument::Upload(TDocument* document)
{
    if (!Route()) {
        ShowObjectNotAvailable(QStringLiteral("Выгрузка документов обмена"));
        Cancelled = true;
        return false;
    }
    return Route()(*this, document);
}

TVNOReport::TVNOReport(QObject* owner, int journalRowId, int formId, const QString& reportName, const QString& tableKey)
    : TDnCustomAggregate(owner), JournalRowId(journalRowId), FormId(formId), ReportName(reportName)
{
    TableKey = tableKey;
    Valid = true;
}

// Built once, on the first call: 8 plain names and 4 patterns numbered 1 to 5, 28 in all.
// "Анл%1_Наименование" with 3 becomes "Анл3_Наименование".
const QStringList& TVNOReport::FixedPrintNames()
{
    static const QStringList names = [] {
        QStringList n = {QStringLiteral("Дата"),   QStringLiteral("Счет"),        QStringLiteral("КСчет"),
                         QStringLiteral("Период"), QStringLiteral("Источник"),    QStringLiteral("Бюджет"),
                         QStringLiteral("Исполнитель"), QStringLiteral("ИсполнительДолжность")};
        for (const char* prefix : {"Аналитика%1", "Анл%1_Наименование", "КАналитика%1", "КАнл%1_Наименование"})
            for (int i = 1; i <= 5; ++i)
                n << QString::fromUtf8(prefix).arg(i);
        return n;
    }();
    return names;
}

// Declares the fixed names first and the algorithm codes after them, then writes the total of each
// algorithm into its value. The form key has no influence.
void TVNOReport::DefinePrintValues(const QString& printFormKey)
{
    Q_UNUSED(printFormKey);
    if (OpenAlgorithmsFirst && !Algorithms) {
        auto* set = new TDnDataSet(this, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"), -1);
        if (set->IsReady)
            set->AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(FormId)));
        // Kept only if the set is ready and takes the condition. Otherwise Algorithms stays null,
        // the codes are left out, and the next call tries again.
        if (set->IsReady
            && set->AddFieldCondition(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")), QStringLiteral("="),
                                      QStringLiteral("and"), true))
            Algorithms = set;
        else
            delete set;
    }
    // The base declares "Исполнитель" and "ИсполнительДолжность" of reports itself.
    QStringList names;
    for (const QString& n : FixedPrintNames())
        if (!names.contains(n))
            names << n;
    QList<cds::Value> totals;
    if (Algorithms) {
        cds::ClientDataSet* rows = Algorithms->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString code = rows->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
            // A code equal to a fixed name or to an earlier code is dropped together with its
            // total, so the first one wins.
            if (code.isEmpty() || names.contains(code))
                continue;
            names << code;
            cds::Field* total = rows->FindField(QStringLiteral("ITOG_"));
            // Adds an empty value when there is no such field, because names and totals must grow
            // in step for the index below.
            totals << (total ? total->AsValue() : cds::Value());
        }
    }
    CreatePrintValues(names);
    // The totals belong to the last names of the list: with 28 fixed names and 3 codes, first is
    // 31 - 3 = 28, and the total at 0 goes to the name at 28.
    const int first = names.size() - totals.size();
    for (int i = 0; i < totals.size(); ++i)
        if (PrintValues->Locate(QStringLiteral("KIND"), {cds::Value(names.at(first + i))})) {
            PrintValues->Edit();
            PrintValues->FieldByName(QStringLiteral("VALUE"))->SetValue(totals.at(i));
            PrintValues->Post();
        }
}

TVNOReport::TRoute& TVNOReport::Route()
{
    static TRoute route;
    return route;
}

// A missing handler sets no flag here, unlike in loading and uploading; the caller sees just the
// false result.
bool TVNOReport::ShowForm(int mode)
{
    if (!Route()) {
        ShowObjectNotAvailable(QStringLiteral("Внешняя отчетность"));
        return false;
    }
    return Route()(*this, mode);
}

TVNOReport::TBuild9001& TVNOReport::Build9001Route()
{
    static TBuild9001 route;
    return route;
}

bool TVNOReport::Build9001(TDnDataSet* docJournal, TDnDataSet* docRows)
{
    if (!Build9001Route()) {
        ShowObjectNotAvailable(QStringLiteral("Сводный отчет подведомственных учреждений"));
        return false;
    }
    return Build9001Route()(*this, docJournal, docRows);
}

TVNOCheckForm::TRoute& TVNOCheckForm::Route()
{
    static TRoute route;
    return route;
}

// The message shows the caller's caption, and the handler gets the two arguments without this
// object.
bool TVNOCheckForm::Open(const QString& caption, int counterpartyId)
{
    if (!Route()) {
        ShowObjectNotAvailable(caption);
        return false;
    }
    return Route()(caption, counterpartyId);
}
