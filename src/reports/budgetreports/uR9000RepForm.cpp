/*
 * Runs a report over documents imported from subordinate institutions and serves two reports with
 * one form, told apart by the report key. FormCreate builds the filter panels over ParamRecord,
 * which carries the choices from the controls to the run. A run narrows in steps: journal records,
 * then the documents among them whose period fits, then the table rows of those documents; the
 * rows are gathered in memory and written to ReportTable only at the end. FPayments, fixed when
 * the form is made, and FSummary, set at each run, decide the columns, the summing and the title.
 */
#include "reports/budgetreports/uR9000RepForm.h"

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <array>
#include <vector>
#include <QVBoxLayout>

namespace {

// The classification columns of the imported rows, the books they refer to and the report's columns.
struct TKeyColumn
{
    // Names the id column of the imported rows; with a leading underscore the same name is the
    // filter's field in ParamRecord.
    const char* Row;
    const char* Book;
    const char* Report;
};
// The order here is the order of the first five key values of a line and of the report's first
// five columns. Both are built by walking this table, so an entry added here also needs the
// five-wide classification array in cmdGetReportExecute widened.
const TKeyColumn kClassification[] = {{"IDPPP_", "СПРАВОЧНИК.ППП", "CODEPPP_"},
                                      {"IDFKR_", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "CODEFKR_"},
                                      {"IDKCSR_", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "CODEKCSR_"},
                                      {"IDKVR_", "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "CODEKVR_"},
                                      {"IDEKR_", "СПРАВОЧНИК.КОСГУ", "CODEEKR_"}};

int RowId(TDnDataSet& set, const char* column)
{
    return RefIdOf(set.GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)));
}

// The names of the payees by id.
QHash<int, QString> PayeeNames()
{
    // An unreadable book gives an empty map; the payee names in the report then stay blank while
    // the sums are unaffected.
    QHash<int, QString> names;
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ"));
    if (book.IsReady && book.Open())
        for (book.First(); !book.ctClientDataSet1->Eof(); book.Next())
            names.insert(RefIdOf(book.GetFieldValue(QStringLiteral("_ID_"))), book.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed());
    return names;
}

}  // namespace

const QString TR9000RepForm::PaymentsKey = QStringLiteral("ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ");

const QStringList& TR9000RepForm::AccountKinds()
{
    // The position matters, not only the text: a run takes the index plus one as the last digit of
    // the account number, so "Текущий" at 1 selects accounts ending in 2 and "Кред. задолж." at 4
    // those ending in 5. Inserting a kind in the middle shifts the digits of the ones after it.
    static const QStringList kinds = {QString(), QStringLiteral("Текущий"), QStringLiteral("Внебюджет"), QStringLiteral("Субвенция"),
                                      QStringLiteral("Кред. задолж.")};
    return kinds;
}

TR9000RepForm::TR9000RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR9000RepForm::~TR9000RepForm() = default;

void TR9000RepForm::FormCreate()
{
    FPayments = Report && Report->ReportKey == PaymentsKey;
    ctBitBtnConditions->hide();
    ctPanelIFin->hide();
    cmdClose->setShortcut(QKeySequence(Qt::Key_Escape));
    // Hiding the sector panel also switches its filter off: a run reads _IDUA_ only while the
    // panel is shown.
    ctPanelUA->setVisible(ShellServices()->GeneralOption(QStringLiteral("_ISUA_")).trimmed() == QStringLiteral("1"));

    ctPanelLSType = new QFrame(ctPanelMain);
    ctPanelLSType->setObjectName(QStringLiteral("ctPanelLSType"));
    auto* row = new QHBoxLayout(ctPanelLSType);
    row->setContentsMargins(0, 0, 0, 0);
    ctEnumChoiceFrameLSType = new TEnumChoiceFrame(ctPanelLSType);
    ctEnumChoiceFrameLSType->setObjectName(QStringLiteral("ctEnumChoiceFrameLSType"));
    ctEnumChoiceFrameLSType->ctLabel->setText(QStringLiteral("Л/С:"));
    ctEnumChoiceFrameLSType->ctDBComboBox->addItems(AccountKinds());
    // A stored text that is not in the list gives -1 and falls back to the empty kind. The index
    // is set before the signal is connected, so loading the form does not write to the record.
    const int kind = AccountKinds().indexOf(ParamText(ParamRecord, QStringLiteral("_LSTYPE_")));
    ctEnumChoiceFrameLSType->ctDBComboBox->setCurrentIndex(kind < 0 ? 0 : kind);
    connect(ctEnumChoiceFrameLSType->ctDBComboBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!ParamRecordReady(ParamRecord))
            return;
        WriteParam(ParamRecord, QStringLiteral("_LSTYPE_"), text);
        ParamRecord->Post();
    });
    row->addWidget(ctEnumChoiceFrameLSType);

    auto frame = [this](QFrame*& panel, const char* panelName, const char* frameName, const QString& caption, const char* field,
                        const char* book, bool groups = false) {
        return NewPanelChoiceFrame(*this, panel, panelName, frameName, caption, QString::fromLatin1(field), QString::fromUtf8(book), groups);
    };
    ctRefChoiceFrameKAG = frame(ctPanelKAG, "ctPanelKAG", "ctRefChoiceFrameKAG", QStringLiteral("Подв. Уч.:"), "IDPODVUCH_",
                                "СПРАВОЧНИК.КОНТРАГЕНТЫ");
    if (FPayments)
        ctRefChoiceFramePoluch = frame(ctPanelPoluch, "ctPanelPoluch", "ctRefChoiceFramePoluch", QStringLiteral("Получатель:"),
                                       "IDPOLUCH_", "СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ");
    ctRefChoiceFramePPP = frame(ctPanelPPP, "ctPanelPPP", "ctRefChoiceFramePPP", QStringLiteral("ППП:"), "IDPPP_", "СПРАВОЧНИК.ППП");
    ctRefChoiceFrameFKR = frame(ctPanelFKR, "ctPanelFKR", "ctRefChoiceFrameFKR", QStringLiteral("ФКР:"), "IDFKR_", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ");
    ctRefChoiceFrameKCSR = frame(ctPanelKCSR, "ctPanelKCSR", "ctRefChoiceFrameKCSR", QStringLiteral("КЦСР:"), "IDKCSR_",
                                 "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ");
    ctRefChoiceFrameKVR = frame(ctPanelKVR, "ctPanelKVR", "ctRefChoiceFrameKVR", QStringLiteral("КВР:"), "IDKVR_", "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ");
    ctRefChoiceFrameEKR = frame(ctPanelEKR, "ctPanelEKR", "ctRefChoiceFrameEKR", QStringLiteral("ЭКР:"), "IDEKR_", "СПРАВОЧНИК.КОСГУ", true);
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctPanelLSType, ctPanelKAG, ctPanelPoluch, ctPanelPPP, ctPanelFKR, ctPanelKCSR,
                                                         ctPanelKVR, ctPanelEKR})
            if (w)
                main->addWidget(w);
        main->addStretch(1);
    }

    // A record without a period proposes the current month.
    if (ParamRecordReady(ParamRecord)) {
        const QDate today = QDate::currentDate();
        // Each date is proposed by itself: a record with a start but no end keeps its start and
        // gets only the last day of the current month, the 29th in a leap February.
        for (const auto& [key, date, edit] : {std::tuple{QStringLiteral("_BDATE_"), QDate(today.year(), today.month(), 1), ctDBEditBDate},
                                              std::tuple{QStringLiteral("_EDATE_"),
                                                         QDate(today.year(), today.month(), today.daysInMonth()), ctDBEditEDate}}) {
            if (ParamRecord->GetFieldValue(key).toDate().isValid())
                continue;
            ParamRecord->Edit();
            ParamRecord->SetFieldValue(key, cds::Value(date));
            ParamRecord->Post();
            ParamRecord->ApplyUpdates();
            edit->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
}

void TR9000RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

QString TR9000RepForm::ReportTitle(const QString& lastAccount)
{
    // Needs FSummary from the current run. With an institution chosen and the kind "Текущий" the
    // statements are titled "Отчет по лицевому счету (Текущий)"; with neither, "Сводный отчет по
    // лицевым счетам".
    const QString kind = ParamText(ParamRecord, QStringLiteral("_LSTYPE_"));
    QString title = FSummary ? QStringLiteral("Сводный отчет") : QStringLiteral("Отчет");
    if (!FPayments)
        title += kind.isEmpty() ? QStringLiteral(" по лицевым счетам") : QStringLiteral(" по лицевому счету (") + kind + QLatin1Char(')');
    else
        title += kind.isEmpty() ? QStringLiteral(" по платежным документам") : QStringLiteral(" по платежным документам (") + kind + QLatin1Char(')');
    if (ParamRecordReady(ParamRecord)) {
        // Storing _LS_ is a side effect of asking for the title, so the call belongs after the
        // rows are read and before the sheet is built.
        WriteParam(ParamRecord, QStringLiteral("_LS_"), lastAccount);
        ParamRecord->Post();
    }
    return title;
}

void TR9000RepForm::cmdGetReportExecute()
{
    // A period that ends before it begins selects no document: said, not run.
    if (!StartBudgetRun(*this, true, false))
        return;
    TDnDataSet& p = *ParamRecord;
    p.ApplyUpdates();
    const int entity = RefIdOf(p.GetFieldValue(QStringLiteral("_IDURL_")));
    // isVisibleTo asks whether the panel would show within this form, whatever the state of the
    // window. A value of _IDUA_ left in the record behind a hidden panel is thus not applied.
    const int sector = ctPanelUA->isVisibleTo(this) ? RefIdOf(p.GetFieldValue(QStringLiteral("_IDUA_"))) : 0;
    const int institution = RefIdOf(p.GetFieldValue(QStringLiteral("_IDPODVUCH_")));
    FSummary = institution == 0;
    const QDate begin = p.GetFieldValue(QStringLiteral("_BDATE_")).toDate(), end = p.GetFieldValue(QStringLiteral("_EDATE_")).toDate();

    // The report's columns: the classification, then the payee (with the payment's date and
    // number when the documents of one institution are listed).
    QStringList columns;
    // The order of columns must match line.Key further down, because the values are written back
    // by index. One institution's payments take eight: five codes, date, number and payee; summed
    // payments take six and statements five.
    for (const TKeyColumn& k : kClassification)
        columns << QString::fromLatin1(k.Report);
    if (FPayments) {
        if (!FSummary)
            columns << QStringLiteral("PDATE_") << QStringLiteral("PNUM_");
        columns << QStringLiteral("IDPOLUCH_");
    }
    if (!OpenReportTableAfresh(*ReportTable, QLatin1Char('_') + columns.join(QLatin1Char(';'))))
        return;

    // The journal records of the legal entity, sector and institution, not deleted.
    QSet<int> records;
    {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        if (!journal.IsReady)
            return;
        journal.AddCondition(QStringLiteral("(DEL_ <> '1')"), true);
        if (entity != 0)
            journal.AddCondition(journal.IdTerm(QStringLiteral("IDURL_"), entity));
        if (sector != 0)
            journal.AddCondition(journal.IdTerm(QStringLiteral("IDUA_"), sector));
        if (institution != 0)
            journal.AddCondition(journal.IdTerm(QStringLiteral("IDKAG_"), institution));
        // If the journal does not open, records stays empty, no document passes the next step and
        // the report is built without rows.
        if (journal.Open())
            for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.Next())
                records.insert(RowId(journal, "ID_"));
    }
    // The documents whose own period lies within the report's.
    QString suffix = Report->ReportKey;
    // The report, the headers and the rows share one ending: "ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ" leads
    // to "ДОКУМЕНТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ" and "ДОК.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ".
    suffix.replace(QStringLiteral("ОТЧЕТ."), QString());
    QSet<int> documents;
    {
        TDnDataSet headers(nullptr, QStringLiteral("ДОКУМЕНТ.") + suffix);
        if (headers.IsReady && headers.Open())
            for (headers.First(); !headers.ctClientDataSet1->Eof(); headers.Next()) {
                const int record = RowId(headers, "CONNECT_");
                const QDate from = headers.GetFieldValue(QStringLiteral("_BDATE_")).toDate();
                const QDate to = headers.GetFieldValue(QStringLiteral("_EDATE_")).toDate();
                // A document counts only whole: for a report from January to March, one running
                // from 15 March to 15 April is left out. A missing document date fails against a
                // bound that is set, and a bound missing from the report is not checked.
                if (!records.contains(record) || (begin.isValid() && !(from.isValid() && from >= begin))
                    || (end.isValid() && !(to.isValid() && to <= end)))
                    continue;
                documents.insert(record);
            }
    }
    // The КОСГУ chosen stands for itself and everything below it.
    QSet<int> kosgu;
    TBookCodes codes;
    if (const int chosen = RefIdOf(p.GetFieldValue(QStringLiteral("_IDEKR_"))); chosen != 0) {
        TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.КОСГУ"));
        QHash<int, QList<int>> children;
        if (book.IsReady && book.Open())
            for (book.First(); !book.ctClientDataSet1->Eof(); book.Next())
                children[RowId(book, "PARENT_")] << RowId(book, "ID_");
        // The parents were turned into child lists, which are walked here without recursion. The
        // check for an id already taken ends the walk even if the book's parents form a circle; if
        // the book cannot be read, the chosen id alone remains.
        QList<int> todo{chosen};
        while (!todo.isEmpty()) {
            const int id = todo.takeLast();
            if (kosgu.contains(id))
                continue;
            kosgu.insert(id);
            todo << children.value(id);
        }
    }
    const int kindNumber = AccountKinds().indexOf(ParamText(ParamRecord, QStringLiteral("_LSTYPE_")));
    const QString kindDigit = kindNumber > 0 ? QString::number(kindNumber + 1) : QString();
    const int payee = FPayments ? RefIdOf(p.GetFieldValue(QStringLiteral("_IDPOLUCH_"))) : 0;

    TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + suffix);
    if (!rows.IsReady)
        return;
    // IDEKR_ is left out because a condition on a single id would lose the rows of the codes below
    // the chosen one; it is tested row by row against kosgu instead.
    for (const TKeyColumn& k : kClassification)
        if (qstrcmp(k.Row, "IDEKR_") != 0)
            if (const int id = RefIdOf(p.GetFieldValue(QLatin1Char('_') + QString::fromLatin1(k.Row))); id != 0)
                rows.AddCondition(rows.IdTerm(QString::fromLatin1(k.Row), id));
    if (payee != 0)
        rows.AddCondition(rows.IdTerm(QStringLiteral("IDPOLUCH_"), payee));
    QString lastAccount;
    const QHash<int, QString> payees = FPayments ? PayeeNames() : QHash<int, QString>();
    // The report's lines gathered in memory first (one per key when summed), then written.
    struct TLine
    {
        std::vector<cds::Value> Key;
        // The non-empty codes joined by spaces, for display; it takes no part in the grouping.
        QString Classification;
        // Stays 0 for the statements, so it has no effect on their grouping.
        int Payee = 0;
        std::array<double, 5> Sums{};   // plan or payment, obligations, cash, restored cash, financing
    };
    std::vector<TLine> lines;
    QHash<QString, size_t> places;
    const bool summed = FSummary || !FPayments;
    if (!documents.isEmpty() && rows.Open()) {
        // The order decides two results: the sequence in which lines first appear, and which row
        // comes last and so gives the account stored for the sheet.
        rows.SetIndexFields(QStringLiteral("_CONNECT_;NPP_;ID_"));
        cds::ClientDataSet* r = rows.ctClientDataSet1;
        auto field = [r](const char* name) { return r->FindField(QString::fromLatin1(name)); };
        const cds::Field *connect = field("CONNECT_"), *ekr = field("IDEKR_"), *ls = field("LS_"), *payee = field("IDPOLUCH_");
        const cds::Field *date = field("PDATE_"), *number = field("PNUM_");
        std::array<const cds::Field*, 5> classification{}, amounts{};
        for (size_t k = 0; k < classification.size(); ++k)
            classification[k] = field(kClassification[k].Row);
        // The places match the statement columns written at the end; SUM_ in the first place
        // becomes either the plan or the payment amount.
        const std::array<const char*, 5> amountColumns{"SUM_", "SUMPRINBO_", "SUMKR_", "SUMKRVOST_", "SUMFIN_"};
        for (size_t k = 0; k < amounts.size(); ++k)
            amounts[k] = field(amountColumns[k]);
        auto id = [](const cds::Field* f) { return f ? TotalsFields::Int(f) : 0; };
        for (r->First(); !r->Eof(); r->Next()) {
            if (!documents.contains(id(connect)) || (!kosgu.isEmpty() && !kosgu.contains(id(ekr))))
                continue;
            const QString account = ls ? TotalsFields::Text(ls).trimmed() : QString();
            if (!kindDigit.isEmpty() && !account.endsWith(kindDigit))
                continue;
            lastAccount = account;
            TLine line;
            QStringList texts;
            for (size_t k = 0; k < classification.size(); ++k) {
                const QString code = codes.Code(QString::fromUtf8(kClassification[k].Book), id(classification[k]));
                line.Key.emplace_back(code);
                texts << code;
            }
            if (FPayments) {
                if (!FSummary) {
                    line.Key.push_back(date ? date->AsValue() : cds::Value());
                    line.Key.emplace_back(number ? TotalsFields::Text(number).trimmed() : QString());
                }
                line.Payee = id(payee);
                line.Key.emplace_back(line.Payee);
            }
            for (size_t k = 0; k < amounts.size(); ++k)
                line.Sums[k] = amounts[k] ? MoneyToDouble(TotalsFields::Money(amounts[k])) : 0.0;
            // Empty codes keep their place between the bars, so that A, empty, B and A, B, empty
            // make different texts, A||B and A|B|; without the bars they would fold together.
            const QString text = texts.join(QLatin1Char('|')) + QLatin1Char('|') + QString::number(line.Payee);
            // The statements are always summed; the payments unless one institution's are listed.
            if (summed) {
                if (auto found = places.constFind(text); found != places.cend()) {
                    for (size_t k = 0; k < line.Sums.size(); ++k)
                        lines[*found].Sums[k] += line.Sums[k];
                    continue;
                }
                // Taken before the line is appended, so the size is the index the line is about to
                // get.
                places.insert(text, lines.size());
            }
            // Must come after the grouping text is made, since it removes the empty codes that
            // hold their places there.
            texts.removeAll(QString());
            line.Classification = texts.join(QLatin1Char(' '));
            lines.push_back(std::move(line));
        }
    }
    TDnDataSet& t = *ReportTable;
    for (const TLine& line : lines) {
        t.Insert();
        for (int i = 0; i < columns.size(); ++i)
            t.SetFieldValue(QLatin1Char('_') + columns[i], line.Key[size_t(i)]);
        t.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(line.Classification));
        if (FPayments)
            t.SetFieldValue(QStringLiteral("_CODEPOLUCH_"), cds::Value(payees.value(line.Payee)));
        const std::array<const char*, 5> statement{"_SUMPLAN_", "_SUMPRINBO_", "_SUMKR_", "_SUMKRVOST_", "_SUMFIN_"};
        // The amounts go to one side only: a payment line has zeros in the statement columns and
        // its amount in _PSUM_, a statement line the reverse. Rounding waits until here so that it
        // is applied once to each finished sum.
        for (size_t k = 0; k < statement.size(); ++k)
            t.SetFieldValue(QString::fromLatin1(statement[k]), cds::Value(FPayments ? 0.0 : KopeckRounded(line.Sums[k])));
        t.SetFieldValue(QStringLiteral("_PSUM_"), cds::Value(FPayments ? KopeckRounded(line.Sums[0]) : 0.0));
        t.Post();
    }
    // Also reached when no document fitted: the sheet is then built without rows and the stored
    // account is blank.
    Report->ReportText1 = ReportTitle(lastAccount);
    Report->BuildReport(true);
}
