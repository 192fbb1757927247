// The checks a document passes before it is posted: requisites, sum, business operation, the
// analytics of every account side the operation's entry templates take from the document, stock
// rows with their warehouse and responsible person, and the rules of a few kinds.

#include "engine/documents/uDocument.h"
#include "engine/documents/uDocumentPosting.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"

#include <QDate>
#include <array>
#include <memory>

namespace uDocumentChecks {

// Step 2 of CheckBeforePost consults this list only when the journal sum is 0. БАНКОВСКАЯ_ВЫПИСКА
// is absent because that step judges it by two header sums instead. The list is built on the first
// call, so it does not depend on the initialization order of other statics.
const QStringList& ZeroSumAllowed()
{
    static const QStringList kinds = {
        QStringLiteral("ДОВЕРЕННОСТЬ"), QStringLiteral("КАССОВАЯ_КНИГА"), QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"),
        QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
        QStringLiteral("ПОСТУПЛЕНИЕ_ОС"), QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
        QStringLiteral("НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО"), QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"),
        QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), QStringLiteral("СПИСАНИЕ_ОС"), QStringLiteral("АМОРТИЗАЦИЯ_ОС"),
        QStringLiteral("РЕАЛИЗАЦИЯ_ОС"), QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"),
        QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), QStringLiteral("ГОСКОНТРАКТ_РЕГИСТРАЦИЯ"),
        QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"), QStringLiteral("ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ"),
        QStringLiteral("ПОЛУЧЕННЫЕ_АССИГНОВАНИЯ"), QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), QStringLiteral("СФ_ВЫДАННЫЙ"),
        QStringLiteral("ДИ_ВНО"), QStringLiteral("ДИ_ФР_СМЕТА"), QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ"),
        QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"), QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("ДИ_АССИГНОВАНИЯ")};
    return kinds;
}

// The Treasury's refund and annulment requests have no business operation (their form offers
// none), nor has a payment clarification notice (the configuration gives its kind none); yet they
// are posted to be sent to the Treasury: they post without entries.
const QStringList& NoOperationNeeded()
{
    // The list only excuses an empty operation: a document of these kinds that does name one still
    // has its templates read in step 5. It is independent of ZeroSumAllowed; АКЦЕПТ, for example,
    // may lack an operation but still needs a nonzero sum.
    static const QStringList kinds = {
        QStringLiteral("АКЦЕПТ"), QStringLiteral("ОПЕРАЦИЯ"), QStringLiteral("ДОВЕРЕННОСТЬ"), QStringLiteral("КАССОВАЯ_КНИГА"),
        QStringLiteral("ГОСКОНТРАКТ_РЕГИСТРАЦИЯ"), QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"),
        QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ"), QStringLiteral("ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ"), QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"),
        QStringLiteral("ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"), QStringLiteral("ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"), QStringLiteral("ДИ_ВНО"),
        QStringLiteral("ДИ_ФР_СМЕТА"), QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"),
        QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("ДИ_АССИГНОВАНИЯ")};
    return kinds;
}

// These kinds may have one posted document per month for a legal entity and counterparty. They
// also stand in both lists above, so a zero sum or an empty operation does not stop them before
// the monthly check.
const QStringList kMonthly = {QStringLiteral("ДИ_ФР_СМЕТА"), QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ"),
                              QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"), QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ")};
// Each row of these kinds must name a counterparty that the catalogue contains; ДИ_ФР_СМЕТА is
// monthly too but has no such row rule.
const QStringList kCounterpartyPerRow = {QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"),
                                         QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ")};
// Rows of these kinds must carry their own warehouse and person when the header has both fields
// and both are empty. One filled header field turns the row rule off.
const QStringList kWarehousePerRow = {QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_МПЗ"),
                                      QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")};
// For these kinds the header analytics are skipped altogether; their rows are still checked.
const QStringList kHeaderAccountsNotUsed = {QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"),
                                            QStringLiteral("СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ")};

// The side codes of entry templates by index (0 the empty code).
const QStringList kSideCodes = {QString(), QStringLiteral("СчЗЧ"), QStringLiteral("КСчЗЧ"), QStringLiteral("ДСчЗЧ"),
                                QStringLiteral("НСчЗЧ"), QStringLiteral("НуСчЗЧ"), QStringLiteral("СчТЧ"),
                                QStringLiteral("КСчТЧ"), QStringLiteral("ДСчТЧ"), QStringLiteral("НСчТЧ"),
                                QStringLiteral("НуСчТЧ"), QStringLiteral("ЗСчТЧ"), QStringLiteral("ЗНуСчТЧ"),
                                QStringLiteral("СчДЧ"), QStringLiteral("КСчДЧ"), QStringLiteral("ДСчДЧ")};

// The side-code index of an account column of the header (1..5) or the rows (6..12); 0 for none.
int SideIndex(const QString& column, bool header)
{
    // The order of both lists is part of the logic: the position is turned into an index of
    // kSideCodes, so a column may not be moved without moving its code. IDACCXS_ stands before
    // IDACCNS_ here and pairs with НСчЗЧ, while IDACCNS_ pairs with НуСчЗЧ.
    static const QStringList headerColumns = {QStringLiteral("IDACCBS_"), QStringLiteral("IDACCKS_"),
                                              QStringLiteral("IDACCDS_"), QStringLiteral("IDACCXS_"),
                                              QStringLiteral("IDACCNS_")};
    static const QStringList rowColumns = {QStringLiteral("IDACCBS_"), QStringLiteral("IDACCKS_"), QStringLiteral("IDACCDS_"),
                                           QStringLiteral("IDACCXS_"), QStringLiteral("IDACCNS_"), QStringLiteral("IDACCZT_"),
                                           QStringLiteral("IDACCNZT_")};
    // The comparison is case-sensitive, so the caller passes the name in upper case. IDACCZT_ and
    // IDACCNZT_ are unknown to the header list and give 0 there.
    const int i = header ? headerColumns.indexOf(column) : rowColumns.indexOf(column);
    if (i < 0)
        return 0;
    // IDACCDS_ is at position 2 in both lists: it becomes 3 (ДСчЗЧ) for the header and 8 (ДСчТЧ)
    // for the rows.
    return header ? i + 1 : i + 6;
}

using TMarked = std::array<bool, 16>;

// Trimming makes a value of blanks count as empty, which the document number check relies on.
QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

const char* const kTitle = "Режим проведения";

// The result is constantly false, so a failing check can report and leave in one return statement.
// The user therefore sees one message per attempt, that of the first failed check.
bool Refuse(const QString& text)
{
    ShowMessageBox(text, QString::fromUtf8(kTitle), MB_ICONERROR);
    return false;
}

}  // namespace uDocumentChecks

using namespace uDocumentChecks;

namespace {

// The analytics of the account sides of the header or of the current row; false with the text of
// the failing column.
bool CheckSideAnalytics(TDocument& doc, TDnDataSet* set, bool header, const TMarked& marked, bool haveTemplates,
                        QString& columnText)
{
    // Other columns that begin with IDACC are passed over, whatever the templates say.
    static const QStringList checked = {QStringLiteral("IDACCBS_"), QStringLiteral("IDACCKS_"), QStringLiteral("IDACCDS_"),
                                        QStringLiteral("IDACCNS_"), QStringLiteral("IDACCXS_"), QStringLiteral("IDACCZT_"),
                                        QStringLiteral("IDACCNZT_")};
    columnText.clear();
    if (header && kHeaderAccountsNotUsed.contains(doc.Kind))
        return true;
    // The maps are rebuilt on each call because the switches belong to the document. A column
    // missing from the map in use is skipped, as IDACCXS_ is for rows. By default the header
    // switches are on and the row switches off, so rows are examined only where someone has turned
    // a switch on.
    const std::map<QString, bool> headerSwitches = {
        {QStringLiteral("IDACCBS_"), doc.CheckHeaderBS}, {QStringLiteral("IDACCKS_"), doc.CheckHeaderKS},
        {QStringLiteral("IDACCDS_"), doc.CheckHeaderDS}, {QStringLiteral("IDACCNS_"), doc.CheckHeaderNS},
        {QStringLiteral("IDACCXS_"), doc.CheckHeaderXS}};
    const std::map<QString, bool> rowSwitches = {
        {QStringLiteral("IDACCBS_"), doc.CheckRowsBS}, {QStringLiteral("IDACCKS_"), doc.CheckRowsKS},
        {QStringLiteral("IDACCDS_"), doc.CheckRowsDS}, {QStringLiteral("IDACCNS_"), doc.CheckRowsNS},
        {QStringLiteral("IDACCZT_"), doc.CheckRowsZT}, {QStringLiteral("IDACCNZT_"), doc.CheckRowsNZT}};
    TAccount account;
    for (const TStructureTableCollectionItem& column : set->Columns) {
        const QString name = column.Field_Name.toUpper();
        if (!name.startsWith(QLatin1String("IDACC")) || !checked.contains(name))
            continue;
        // With templates, only the sides they take from the document are checked. Without them no
        // side is known to be used, so every column whose switch is on is checked.
        if (haveTemplates) {
            const int index = SideIndex(name, header);
            // Slot 0 means a column without a side code and is never marked.
            if (index == 0 || !marked[std::size_t(index)])
                continue;
        }
        const auto& switches = header ? headerSwitches : rowSwitches;
        const auto sw = switches.find(name);
        if (sw == switches.end() || !sw->second)
            continue;
        // Dropping the five letters of IDACC leaves the ending shared with the analytics columns:
        // IDACCBS_ gives BS_, and level 2 is then looked up as IDANL2BS_.
        const QString suffix = name.mid(5);
        const QString label = column.Column.trimmed().isEmpty() ? name : column.Column.trimmed();
        columnText = label;
        // Values are read under the column name with a leading underscore, while
        // Columns.FindByName below takes the bare name.
        const int accountId = RefIdOf(set->GetFieldValue(QLatin1Char('_') + name));
        // An empty account passes: this check concerns only the analytics of accounts that are
        // filled in.
        if (accountId == 0)
            continue;
        account.SetAccountId(accountId);
        // A level without a kind is skipped rather than ending the loop, so a gap does not hide
        // the levels after it.
        for (int level = 1; level <= 5; ++level) {
            if (account.GetSubcontoKind(level) == 0)
                continue;
            const QString analytic = QStringLiteral("IDANL%1").arg(level) + suffix;
            // A level fails only if the set has a column for it and that column is empty. A level
            // the account keeps but the set cannot store does not block posting.
            if (set->Columns.FindByName(analytic) && RefIdOf(set->GetFieldValue(QLatin1Char('_') + analytic)) == 0) {
                columnText = label + QStringLiteral(" Аналитика ") + QString::number(level);
                return false;
            }
        }
    }
    // The loop leaves the label of the last column it examined here, so it is cleared to keep the
    // text empty on success.
    columnText.clear();
    return true;
}

}  // namespace

// Only posted documents count, and the document's own id is excluded, so it is never its own
// duplicate. The text is left empty when the result is true. A journal that is not ready or does
// not open gives true as well.
bool TDocument::CheckMonthlyDuplicate(QString& text)
{
    text.clear();
    const QDate date = JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const int party = RefIdOf(JournalValue(QStringLiteral("_IDKAG_")));
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    if (!journal.IsReady)
        return true;
    // The bounds need a valid date, which CheckBeforePost ensures in its first step. For
    // 15.02.2024 they are 01.02.2024 and 29.02.2024, both included; going through the first of the
    // next month handles months of any length.
    const QDate first(date.year(), date.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // Every value enters the condition through the data layer's quoting.
    journal.AddCondition(QStringLiteral("(IDURL_ = %1) and (IDCODE_ = %2) and (IDKAG_ = %3) and (DOCDATE_ >= %4) and "
                                        "(DOCDATE_ <= %5) and (ID_ <> %6) and (ISPOST_ = '1')")
                             .arg(RefIdOf(JournalValue(QStringLiteral("_IDURL_"))))
                             .arg(RefIdOf(JournalValue(QStringLiteral("_IDCODE_"))))
                             .arg(party)
                             .arg(SqlText::Value(cds::Value(first)), SqlText::Value(cds::Value(last)))
                             .arg(RefIdOf(JournalValue(QStringLiteral("_ID_")))),
                         true);
    if (!journal.Open() || journal.RecordCount() == 0)
        return true;
    TDnDataContext* ctx = DnDataContext();
    // The counterparty line is optional: without the catalogue or the record, the message starts
    // with the document found.
    if (TDnDataSet* parties = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")) : nullptr)
        if (parties->LocateRecord(QStringLiteral("_ID_"), cds::Value(party), false, cds::LocateDefault))
            text = QStringLiteral("По подведомственному учреждению \"") + Text(parties->GetFieldValue(QStringLiteral("_DESCR_")))
                   + QStringLiteral("\"\r\n");
    // Appended, not assigned, to keep the counterparty line. If several documents match, only the
    // journal's current record is named.
    text += QStringLiteral("За данный месяц проведен документ № \"") + Text(journal.GetFieldValue(QStringLiteral("_DOCNUM_")))
            + QStringLiteral("\" от ") + journal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return false;
}

// The checks run in a fixed order and stop at the first failure. A document that is not loaded is
// refused without a message. The walk in step 7 moves the current row, and a refusal there leaves
// it on the failing row.
bool TDocument::CheckBeforePost()
{
    if (!Loaded)
        return false;
    // 1. Requisites.
    const QDate date = JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // This comes first because the monthly check and the 2009 rule below compare the date and need
    // it valid.
    if (Text(JournalValue(QStringLiteral("_DOCNUM_"))).isEmpty() || !date.isValid()
        || RefIdOf(JournalValue(QStringLiteral("_IDURL_"))) == 0)
        return Refuse(QStringLiteral("Неверно заполнены реквизиты документа!"));
    // 2. Sum.
    if (JournalValue(QStringLiteral("_DOCSUM_")).toDouble() == 0 && !ZeroSumAllowed().contains(Kind)) {
        // A bank statement may have a zero total as long as one of its two header sums is not
        // zero: 500 and 500 with a total of 0 passes, 0 and 0 is refused.
        const bool bank = Kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА");
        if (!bank || (HeaderValue(QStringLiteral("_DTSUM_")).toDouble() == 0 && HeaderValue(QStringLiteral("_CTSUM_")).toDouble() == 0))
            return Refuse(QStringLiteral("Сумма документа не должна быть равной 0!"));
    }
    // 3. Business operation.
    const int operationId = RefIdOf(JournalValue(QStringLiteral("_IDHOPER_")));
    if (operationId == 0 && !NoOperationNeeded().contains(Kind))
        return Refuse(QStringLiteral("У документа не выбрана хоз.операция!"));
    // 4. One posted document per month and counterparty.
    if (kMonthly.contains(Kind)) {
        QString text;
        if (!CheckMonthlyDuplicate(text))
            return Refuse(text);
    }
    // 5. The sides the operation's entry templates take from the document.
    TMarked marked{};
    // Kept apart from the marks because templates may exist and yet mark nothing; then no side is
    // checked, whereas without templates all switched-on sides are.
    bool haveTemplates = false;
    bool operationFound = false;
    bool service = false;
    TDnDataContext* ctx = DnDataContext();
    TDnDataSet* operations = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ")) : nullptr;
    if (operations && operationId != 0
        && operations->LocateRecord(QStringLiteral("_ID_"), cds::Value(operationId), false, cds::LocateDefault)) {
        operationFound = true;
        service = Text(operations->GetFieldValue(QStringLiteral("_ISUSLUGA_"))) == QLatin1String("1");
        // An operation that refers to another one through _IDENTOP_ uses that one's templates:
        // operation 40 with 7 there reads the templates of 7. The service flag above still comes
        // from the document's own operation.
        const int typical = RefIdOf(operations->GetFieldValue(QStringLiteral("_IDENTOP_")));
        std::vector<TEntryRecord> templates;
        if (EntryTemplateRows(typical != 0 ? typical : operationId, templates)) {
            const bool hasRows = Rows && Rows->RecordCount() > 0;
            for (const TEntryRecord& t : templates) {
                // Set before the skip below, so a template that is passed over still counts.
                // Otherwise a document with only such templates would have all its switched-on
                // sides checked.
                haveTemplates = true;
                // A template with ISNOTGRID_ set to 1 takes part only while the document has no
                // rows.
                if (hasRows && t.Text(QStringLiteral("ISNOTGRID_")) == QLatin1String("1"))
                    continue;
                for (const char* side : {"SHACCDT_", "SHACCCT_"}) {
                    // An unknown code gives -1 and an empty one 0; neither marks anything. КСчТЧ
                    // gives 7, the index SideIndex returns for IDACCKS_ of the rows. Codes 13 to
                    // 15 are marked too, but no column checked here maps to them.
                    const int index = kSideCodes.indexOf(t.Text(QString::fromLatin1(side)));
                    if (index > 0)
                        marked[std::size_t(index)] = true;
                }
            }
        }
    }
    // 6. Header.
    QString columnText;
    if (!CheckSideAnalytics(*this, Header, true, marked, haveTemplates, columnText)) {
        QString text = QStringLiteral("Не заполнена аналитика в заголовочной части документа!");
        if (!columnText.isEmpty())
            text += QStringLiteral("\r\n") + columnText;
        return Refuse(text);
    }
    // 7. Rows.
    if (Rows) {
        // Only the kinds whose header has a warehouse and person may leave them to the rows (a
        // header without them, as of the amortization of materials, is not read for them).
        const bool warehouseRule = operationFound && !service && kWarehousePerRow.contains(Kind)
                                   && Rows->Columns.FindByName(QStringLiteral("IDMOL_"))
                                   && Rows->Columns.FindByName(QStringLiteral("IDSCLAD_")) && HeaderHas(QStringLiteral("IDMOL_"))
                                   && HeaderHas(QStringLiteral("IDSCLAD_")) && RefIdOf(HeaderValue(QStringLiteral("_IDMOL_"))) == 0
                                   && RefIdOf(HeaderValue(QStringLiteral("_IDSCLAD_"))) == 0;
        const bool partyRule = kCounterpartyPerRow.contains(Kind);
        // Fetched once before the walk and only for kinds with the counterparty rule. If the
        // catalogue is not available, the first row of such a document is refused.
        TDnDataSet* parties = partyRule && ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")) : nullptr;
        cds::ClientDataSet* c = Rows->ctClientDataSet1;
        // The set's own First keeps the bound views still through the walk.
        for (Rows->First(); !c->Eof(); c->Next()) {
            // Read before the checks, since each row message quotes it to lead the user to the
            // row.
            const QString npp = Text(Rows->GetFieldValue(QStringLiteral("_NPP_")));
            if (!CheckSideAnalytics(*this, Rows, false, marked, haveTemplates, columnText)) {
                QString text = QStringLiteral("Не заполнена аналитика в табличной части документа!");
                if (!columnText.isEmpty())
                    text += QStringLiteral("\r\n(") + columnText + QStringLiteral(" № п/п ") + npp + QLatin1Char(')');
                return Refuse(text);
            }
            QString missing;
            // One missing requisite is reported per row, the warehouse before the person. The
            // warehouse and counterparty rules cover different kinds, so they never compete for a
            // row.
            if (warehouseRule && RefIdOf(Rows->GetFieldValue(QStringLiteral("_IDSCLAD_"))) == 0)
                missing = QStringLiteral("cклад! (№ п/п ") + npp + QLatin1Char(')');   // the first letter is the Latin c
            else if (warehouseRule && RefIdOf(Rows->GetFieldValue(QStringLiteral("_IDMOL_"))) == 0)
                missing = QStringLiteral("МОЛ! (№ п/п ") + npp + QLatin1Char(')');
            else if (partyRule) {
                const int party = RefIdOf(Rows->GetFieldValue(QStringLiteral("_IDKAG_")));
                // A reference whose record is not in the catalogue is treated like an empty one.
                if (party == 0 || !parties
                    || !parties->LocateRecord(QStringLiteral("_ID_"), cds::Value(party), false, cds::LocateDefault))
                    missing = QStringLiteral("Контрагент! (№ п/п ") + npp + QLatin1Char(')');
            }
            if (!missing.isEmpty())
                return Refuse(QStringLiteral("Не заполнен реквизит ") + missing);
        }
    }
    // 8. A budget obligation before 2009 names its obligation.
    if (Kind == QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО") && date < QDate(2009, 1, 1)
        && RefIdOf(HeaderValue(QStringLiteral("_IDBO_"))) == 0)
        return Refuse(QStringLiteral("Не заполнен реквизит 'Бюджетное обязательство'!"));
    // A document without rows also gets here, as the row checks have nothing to walk. The limit of
    // the rule above is strict: a budget obligation of 31.12.2008 without _IDBO_ is refused, one
    // of 01.01.2009 passes.
    return true;
}
