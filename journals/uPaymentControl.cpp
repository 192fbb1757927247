/*
 * Marks journal documents as paid or unpaid, builds the journal's payment filter, and finds other
 * documents that moved the same fixed assets. RunPaymentControl walks the journal, computes a
 * settlement balance for each posted document and lets PaymentMark turn it into the text "0" or
 * "1" in _ISOPL_; the clause functions filter by that same field. AssetUsageDocuments collects
 * document numbers from the asset register, and AnalyseAssetUsageOf uses them for a warning or for
 * a list shown by ShowItogList. Long walks report their progress in the status line.
 */
#include "journals/uPaymentControl.h"

#include "accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "documents/uDocument.h"
#include "documents/uJournalDoc.h"
#include "platform/cds/uClientDataSet.h"

#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace uPaymentControl {

const QString kClause0 = QStringLiteral("(ISOPL_='0')");
const QString kClause1 = QStringLiteral("(ISOPL_='1')");

QString PcText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

void PcStatus(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

// "<prefix>N%" written when N changes.
void PcProgress(const QString& prefix, int i, int count, int& shown)
{
    // The percent is cut, not rounded: 2 of 3 gives 66. Callers start shown at -1, so the first
    // value is written even when it is 0, and a long walk updates the status about a hundred times
    // at most.
    const int percent = count > 0 ? int(double(i) / count * 100) : 100;
    if (percent != shown) {
        shown = percent;
        PcStatus(prefix + QString::number(percent) + QLatin1Char('%'));
    }
}

void PcSetMark(TDnDataSet* set, const QString& mark)
{
    // Edit and Post enclose the one field, so each mark becomes a change of the set that
    // ChangeCount sees and ApplyUpdates sends.
    set->Edit();
    set->SetFieldValue(QStringLiteral("_ISOPL_"), cds::Value(mark));
    set->Post();
}

}  // namespace uPaymentControl

using namespace uPaymentControl;

// The balance is debit minus credit. Zero counts as paid whatever the activity; otherwise the sign
// decides: activity "1" is paid when negative, "2" when positive, and any other activity is
// unpaid. For example, -50.00 gives "1" for activity "1" and "0" for activity "2".
QString PaymentMark(bool accountFound, const QString& activity, double balance)
{
    if (!accountFound)
        return QStringLiteral("0");
    // Comparing whole cents hides the rounding noise of summed doubles: 0.004 becomes 0 cents and
    // counts as settled.
    const qint64 cents = qint64(std::llround(balance * 100));
    if (cents == 0)
        return QStringLiteral("1");
    if (activity == QLatin1String("1") && cents < 0)
        return QStringLiteral("1");
    if (activity == QLatin1String("2") && cents > 0)
        return QStringLiteral("1");
    return QStringLiteral("0");
}

// Recomputes the mark of every document in the journal's set. Unposted documents get "0"; posted
// ones without an account, counterparty or contract keep the mark they have. A mark is written
// only when it differs, so an unchanged journal produces no updates.
void RunPaymentControl(TJournalDoc& journal)
{
    TDnDataSet* set = journal.MainDataSet;
    TDnDataContext* ctx = DnDataContext();
    const bool budget = ctx && ctx->BudgetMode();
    const int defaultCurrency = ctx ? ctx->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt() : 0;
    TBookkeepingTotals totals(nullptr, false, false);
    totals.Quiet = true;
    // Marks already computed in this run, by settlement key; a new run starts empty and so sees
    // new balances.
    QHash<QString, QString> marks;
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    // The walk moves the set's current record, so its id is kept to return to afterwards.
    const int position = set->GetCurrentId(false);
    set->SetControlsEnabled(false);
    // Runs on the normal way out and after an exception alike. Pending marks are saved first, then
    // the old record is found again, and the controls are enabled last, so they do not follow the
    // search.
    auto cleanUp = [&] {
        if (set->HasChanges())
            set->ApplyUpdates(false);
        if (position > 0)
            set->LocateRecord(QStringLiteral("_ID_"), cds::Value(position), true);
        set->SetControlsEnabled(true);
        PcStatus(QString());
    };
    try {
        const int count = rows->RecordCount();
        int shown = -1;
        int i = 0;
        rows->First();
        while (!rows->Eof()) {
            ++i;
            PcProgress(QStringLiteral("Выполнено - "), i, count, shown);
            const QString mark = PcText(set->GetFieldValue(QStringLiteral("_ISOPL_")));
            if (PcText(set->GetFieldValue(QStringLiteral("_ISPOST_"))) != QLatin1String("1")) {
                if (mark != QLatin1String("0"))
                    PcSetMark(set, QStringLiteral("0"));
            } else {
                const int account = RefIdOf(set->GetFieldValue(QStringLiteral("_IDACCKAG_")));
                const int party = RefIdOf(set->GetFieldValue(QStringLiteral("_IDKAG_")));
                const int contract = RefIdOf(set->GetFieldValue(QStringLiteral("_IDDOG_")));
                if (account != 0 && party != 0 && contract != 0) {
                    const QString source = PcText(set->GetFieldValue(QStringLiteral("_IFIN_")));
                    const int url = RefIdOf(set->GetFieldValue(QStringLiteral("_IDURL_")));
                    const int ua = RefIdOf(set->GetFieldValue(QStringLiteral("_IDUA_")));
                    const int currency = RefIdOf(set->GetFieldValue(QStringLiteral("_IDCUR_")));
                    // Documents of the same settlement (account, counterparty, contract, source,
                    // legal entity, sector, currency) share one totals query within the walk.
                    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                            .arg(account).arg(party).arg(contract).arg(source).arg(url).arg(ua).arg(currency);
                    QString newMark;
                    if (auto known = marks.constFind(key); known != marks.constEnd()) {
                        newMark = known.value();
                    } else {
                        totals.ClearParams();
                        totals.SetAccountById(account);
                        // Budget mode keeps the counterparty and contract in the third and fourth
                        // analytics; otherwise they are the first and second.
                        if (budget)
                            totals.SetAnalytics(0, 0, party, contract, 0);
                        else
                            totals.SetAnalytics(party, contract, 0, 0, 0);
                        totals.SetIFinFilter(source);
                        totals.LegalEntityId = url;
                        totals.SectorId = ua;
                        // A document without a currency is calculated in the default one. The key
                        // still holds its 0, so it does not share a result with documents that
                        // name the default currency.
                        totals.CurrencyId = currency != 0 ? currency : defaultCurrency;
                        totals.TotalsType = QStringLiteral("С");
                        // The period runs from the zero date to today, so the closing balance
                        // takes in the whole history of the settlement.
                        totals.PeriodStart = DnZeroDate;
                        totals.PeriodEnd = QDate::currentDate();
                        // The mark stays "0" when the chart lacks the account or the totals object
                        // did not take it over.
                        newMark = QStringLiteral("0");
                        const TTotalsChartAccount* acc = totals.Chart().Find(account);
                        if (acc && totals.Account->AccountId == account) {
                            totals.CalculateTotals(true, false);
                            const double balance = totals.SumSaldoEDt - totals.SumSaldoECt;
                            newMark = PaymentMark(true, QString::number(acc->Activity), balance);
                        }
                        // The fallback "0" is remembered too, so an account that cannot be
                        // calculated is tried once per settlement.
                        marks.insert(key, newMark);
                    }
                    if (mark != newMark)
                        PcSetMark(set, newMark);
                }
            }
            // Changes are sent in batches: the 31st pending mark triggers a save, and cleanUp
            // sends the remainder.
            if (set->ChangeCount() > 30)
                set->ApplyUpdates(false);
            rows->Next();
        }
    } catch (...) {
        // The controls must be enabled again before the error goes on to the caller.
        cleanUp();
        throw;
    }
    cleanUp();
}

// Takes either payment clause out together with one neighbouring " and ", so the remaining filter
// stays well formed. Both "(ISOPL_='0') and (A=1)" and "(A=1) and (ISOPL_='0')" become "(A=1)".
QString WithoutPaymentClause(const QString& filter)
{
    QString f = filter;
    for (const QString& clause : {kClause0, kClause1}) {
        // The order matters: the bare clause goes last, since removing it first would leave a
        // dangling " and ".
        f.replace(clause + QStringLiteral(" and "), QString());
        f.replace(QStringLiteral(" and ") + clause, QString());
        f.replace(clause, QString());
    }
    return f.trimmed();
}

// Steps the filter through a cycle: no clause gives unpaid, unpaid gives paid, and paid gives an
// empty string, which means no payment filter.
QString NextPaymentClause(const QString& filter)
{
    if (!filter.contains(QStringLiteral("(ISOPL_=")))
        return kClause0;
    if (filter.contains(kClause0))
        return kClause1;
    return QString();
}

QString KindCaptionText(int kindId)
{
    // Moves the current record of the document kinds set. An unknown kind gives an empty string,
    // so the caller can append the result as it is.
    TDnDataSet* kinds = DocumentKinds();
    if (!kinds || kindId <= 0 || !kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), true))
        return QString();
    return QStringLiteral(" (") + PcText(kinds->GetFieldValue(QStringLiteral("_DESCR_"))) + QStringLiteral(") ");
}

namespace uPaymentControl {

// Strictly later: the same date and time give false. Times are compared as text, which follows the
// clock for zero-padded values, such as 09:05 before 10:00.
bool PcIsLater(const QDate& date, const QString& time, const QDate& d, const QString& t)
{
    return date > d || (date == d && time.trimmed() > t.trimmed());
}

}  // namespace uPaymentControl

// Returns the sorted, zero-padded ids of the other documents that moved the assets of documentId.
// laterExists may be null; otherwise it tells whether any of them is later than the given date and
// time. A register that is not ready gives an empty list and false.
QStringList AssetUsageDocuments(int documentId, const QDate& date, const QString& time, bool* laterExists)
{
    bool later = false;
    QStringList documents;
    TDnDataSet turnovers(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    if (!turnovers.IsReady) {
        if (laterExists)
            *laterExists = false;
        return documents;
    }
    // First pass: the assets the document moved.
    QList<int> assets;
    // An asset can stand in several register rows; the set keeps the second pass to one query per
    // asset.
    QSet<int> seen;
    turnovers.AddFieldCondition(QStringLiteral("_IDDOC_"), cds::Value(documentId), QStringLiteral("="),
                                QStringLiteral("and"), true);
    int shown = -1, i = 0;
    const int count = turnovers.RecordCount();
    turnovers.First();
    while (turnovers.Fetch()) {
        PcProgress(QStringLiteral("Первый проход - "), ++i, count, shown);
        const int asset = RefIdOf(turnovers.GetFieldValue(QStringLiteral("_CONNECT_")));
        if (!seen.contains(asset)) {
            seen.insert(asset);
            assets << asset;
        }
    }
    // Second pass: the other documents that moved them.
    shown = -1;
    QSet<QString> listed;
    for (int a = 0; a < assets.size(); ++a) {
        PcProgress(QStringLiteral("Второй проход - "), a + 1, int(assets.size()), shown);
        turnovers.AddCondition(QString(), true);
        turnovers.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(assets[a]), QStringLiteral("="),
                                    QStringLiteral("and"), true);
        turnovers.First();
        while (turnovers.Fetch()) {
            const int doc = RefIdOf(turnovers.GetFieldValue(QStringLiteral("_IDDOC_")));
            // Rows without a document and rows of the document itself are no foreign use.
            if (doc == 0 || doc == documentId)
                continue;
            if (PcIsLater(turnovers.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(),
                        PcText(turnovers.GetFieldValue(QStringLiteral("_DOCTIME_"))), date, time))
                later = true;
            // Nine digits make the text sort follow the numbers: 000000042 comes before 000000123,
            // while plain "42" would come after "123".
            const QString padded = QStringLiteral("%1").arg(doc, 9, 10, QLatin1Char('0'));
            if (!listed.contains(padded)) {
                listed.insert(padded);
                documents << padded;
            }
        }
    }
    documents.sort();
    if (laterExists)
        *laterExists = later;
    return documents;
}

// In warn mode the result tells whether the operation may go on: true without later documents, the
// user's answer with full rights, false otherwise. Outside warn mode the documents are listed and
// the result is true.
bool AnalyseAssetUsageOf(TJournalDoc& journal, bool warnMode)
{
    TDnDataSet* set = journal.MainDataSet;
    const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    const QDate date = set->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    const QString time = PcText(set->GetFieldValue(QStringLiteral("_DOCTIME_")));
    bool later = false;
    const QStringList documents = AssetUsageDocuments(id, date, time, &later);
    if (warnMode) {
        // The two passes left their last percentage in the status line.
        PcStatus(QString());
        if (!later)
            return true;
        const QString text =
            QStringLiteral("Внимание! Имеются документы с более поздней датой (временем) проведения\rв которых "
                           "используются ОС текущего документа. При изменении состояний таких\rОС в текущем "
                           "документе, необходимо будет изменить более поздние документы!\rСписок таких документов "
                           "доступен по горячей клавише F8.") +
            QStringLiteral("\r");
        if (ReferenceServices()->HasFullRights())
            return ShowMessageBox(text + QStringLiteral("Продолжить операцию несмотря на это?"),
                                  QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) == IDYES;
        ShowMessageBox(text + QStringLiteral("Распроведение документа доступно только Администратору!"),
                       QStringLiteral("Контроль"), MB_ICONERROR);
        return false;
    }
    // Third pass: a line per listed document.
    QStringList lines;
    TDnDataSet records(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    int shown = -1;
    for (int i = 0; i < documents.size() && records.IsReady; ++i) {
        PcProgress(QStringLiteral("Третий проход - "), i + 1, int(documents.size()), shown);
        records.AddCondition(QString(), true);
        // toInt drops the padding again: 000000042 looks up id 42.
        records.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(documents[i].toInt()), QStringLiteral("="),
                                  QStringLiteral("and"), true);
        if (records.RecordCount() == 0)
            continue;
        const QDate d = records.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        const QString t = PcText(records.GetFieldValue(QStringLiteral("_DOCTIME_")));
        // Each line is "left=right", the form ShowItogList splits into its two columns.
        lines << PcText(records.GetFieldValue(QStringLiteral("_DOCNUM_"))) +
                     KindCaptionText(RefIdOf(records.GetFieldValue(QStringLiteral("_IDCODE_")))) +
                     (PcIsLater(d, t, date, time) ? QStringLiteral("- проведен позднее!") : QString()) + QLatin1Char('=') +
                     d.toString(DnShortDateFormat);
    }
    PcStatus(QString());
    if (!lines.isEmpty())
        ShowItogList(lines, QStringLiteral("Документы использования ОС"), QStringLiteral("Номер документа"),
                     QStringLiteral("Дата документа"), 300);
    else
        ShowMessageBox(QStringLiteral("ОС документа не числяться в других документах!"), QStringLiteral("Контроль"),
                       MB_ICONWARNING);
    return true;
}

void ShowItogList(const QStringList& lines, const QString& caption, const QString& title1, const QString& title2,
                  int extraWidth)
{
    // The dialog is shown without blocking and deletes itself on closing, so the function returns
    // while it is still open.
    auto* dialog = new QDialog(qobject_cast<QWidget*>(ReferenceServices()->MainWindow()));
    dialog->setObjectName(QStringLiteral("ItogListDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QTreeWidget(dialog);
    list->setObjectName(QStringLiteral("ctItogList"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({title1, title2});
    for (const QString& line : lines) {
        // The last "=" separates the columns, so a document number or kind that contains one stays
        // whole in the first column.
        const int eq = line.lastIndexOf(QLatin1Char('='));
        list->addTopLevelItem(new QTreeWidgetItem({eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1)}));
    }
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(list);
    dialog->resize(400 + extraWidth, 300);
    dialog->show();
}
