#include "reports/budgetreports/uR7003RepForm.h"

#include "reports/budgetreports/uTaxClassification.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kAssetKey = QStringLiteral("ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС");
const QString kIntangibleKey = QStringLiteral("ОТЧЕТ.НР_ИНФОРМАЦИЯ_НМА");

double Coefficient(const cds::Value& v)
{
    QString text = v.toString().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}

}  // namespace

TR7003RepForm::TR7003RepForm(const TMDIFormParams& params, QWidget* parent) : TTaxRegisterForm(params, parent)
{
    FormCreate();
}

bool TR7003RepForm::KeyNotBuiltYet(const QString& reportKey)
{
    return reportKey == QStringLiteral("ОТЧЕТ.НР_ДВИЖЕНИЕ_МПЗ") || reportKey == QStringLiteral("ОТЧЕТ.НР_СПИСАННЫЕ_МПЗ")
           || reportKey == QStringLiteral("ОТЧЕТ.НР_РБП") || reportKey == QStringLiteral("ОТЧЕТ.НР_ДЕБ_КРЕД_ЗАДОЛЖЕННОСТЬ");
}

void TR7003RepForm::FormCreate()
{
    PrepareTaxForm();
    const QString key = ReportKey();
    ctRefChoiceFrameOSNMA = NewChoiceFrame(ctPanelOSNMA, "ctPanelOSNMA", "ctRefChoiceFrameOSNMA",
                                           key == kIntangibleKey ? QStringLiteral("НМА:") : QStringLiteral("ОС:"), QStringLiteral("IDNOM_"),
                                           QStringLiteral("СПРАВОЧНИК.ОС"));
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelOSNMA);
        main->addStretch(1);
    }
    ctPanelOSNMA->setVisible(key == kAssetKey || key == kIntangibleKey);
    if (!Account)
        Account = new TAccount(this);
}

void TR7003RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR7003RepForm::cmdGetReportExecute()
{
    const QString key = ReportKey();
    if (key != kAssetKey && key != kIntangibleKey)
        return;
    if (!StartRun())
        return;
    // The chosen object must be of the register's kind.
    const QString wanted = key == kAssetKey ? QStringLiteral("ОС") : QStringLiteral("НМА");
    QString kind;
    if (const int object = ParamId(QStringLiteral("_IDNOM_")); object != 0) {
        TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
        book.AddCondition(book.IdTerm(QStringLiteral("ID_"), object), true);
        if (book.Open() && book.RecordCount() > 0)
            kind = book.GetFieldValue(QStringLiteral("_TYPENFA_")).toString().trimmed().toUpper();
    }
    if (kind != wanted) {
        ShowMessageBox(key == kAssetKey ? QStringLiteral("Выберите основное средство: регистр строится по одному объекту вида \"ОС\".")
                                        : QStringLiteral("Выберите нематериальный актив: регистр строится по одному объекту вида \"НМА\"."),
                       QStringLiteral("Отчет"), MB_ICONWARNING);
        return;
    }
    if (key == kAssetKey)
        FillFixedAssetInfo();
    else
        FillIntangibleInfo();
    if (!Broken)
        ReportTable->SetIndexFields(QStringLiteral("_ROWTYPE_;DATE_"));
    FinishRun();
}

bool TR7003RepForm::OpenAssetRegister(std::vector<TAssetCardDates>& cards, std::vector<TAssetTaxState>& history)
{
    const int object = ParamId(QStringLiteral("_IDNOM_"));
    const int entity = ParamId(QStringLiteral("_IDURL_"));
    if (object == 0 || entity == 0)
        return false;
    TDnDataSet c(nullptr, QStringLiteral("РЕГИСТР.ОС"));
    if (!c.IsValid())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС не открывается."));
    c.AddCondition(c.IdTerm(QStringLiteral("IDNOM_"), object));
    c.AddCondition(c.IdTerm(QStringLiteral("IDURL_"), entity));
    if (!c.Open())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС не открывается."));
    c.SetIndexFields(QStringLiteral("_ID_"));
    QList<int> ids;
    for (c.First(); !c.ctClientDataSet1->Eof(); c.ctClientDataSet1->Next()) {
        TAssetCardDates card;
        card.Id = RefIdOf(c.GetFieldValue(QStringLiteral("_ID_")));
        card.Accepted = DateOf(c, QStringLiteral("_DOCDATE0_"));
        card.InUse = DateOf(c, QStringLiteral("_DOCDATE1_"));
        card.Disposed = DateOf(c, QStringLiteral("_DOCDATE5_"));
        card.Condition = c.GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed();
        card.DisposalDoc = c.GetFieldValue(QStringLiteral("_DOCCODE5_")).toString().trimmed();
        cards.push_back(card);
        ids.append(card.Id);
    }
    if (cards.empty())
        return false;
    TDnDataSet h(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    h.AddCondition(IdInCondition(QStringLiteral("CONNECT_"), ids));
    if (const QDate end = ParamDate(QStringLiteral("_EDATE_")); end.isValid())
        h.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(end), QStringLiteral("<="));
    if (!h.Open())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС_ОБОРОТЫ не открывается."));
    h.ctClientDataSet1->SetLogChanges(false);
    h.SetIndexFields(QStringLiteral("_CONNECT_;DOCDATE_;DOCTIME_;ID_"));
    ProgressCount = 0;
    ProgressTotal = h.RecordCount();
    for (h.First(); !h.ctClientDataSet1->Eof(); h.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return false;
        TAssetTaxState s;
        s.Card = RefIdOf(h.GetFieldValue(QStringLiteral("_CONNECT_")));
        s.Date = DateOf(h, QStringLiteral("_DOCDATE_"));
        s.DocNum = h.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed();
        s.DocId = RefIdOf(h.GetFieldValue(QStringLiteral("_IDDOC_")));
        s.BookValue = h.GetFieldValue(QStringLiteral("_SUMNUBS_")).toDouble();
        s.Depreciation = h.GetFieldValue(QStringLiteral("_SUMNUAM_")).toDouble();
        s.Coefficient = Coefficient(h.GetFieldValue(QStringLiteral("_NSPECKF_")));
        s.Excluded = h.GetFieldValue(QStringLiteral("_ISNONAMOR_")).toString().trimmed() == QStringLiteral("1");
        s.ExpenseAccount = RefIdOf(h.GetFieldValue(QStringLiteral("_IDACCNZT_")));
        for (int p = 1; p <= 5; ++p)
            s.Analytics[size_t(p - 1)] = RefIdOf(h.GetFieldValue(QStringLiteral("_IDANL%1NZT_").arg(p)));
        history.push_back(s);
    }
    return !history.empty();
}

QString TR7003RepForm::DescribeAccount(int account, const std::array<int, 5>& analytics)
{
    QString text = AccountCodeById(account).trimmed();
    for (int p = 1; p <= 5; ++p) {
        const QString book = AnalyticBook(account, p);
        if (book.isEmpty())
            continue;
        text += QStringLiteral(", \"") + BookNames(book).value(analytics[size_t(p - 1)]) + QLatin1Char('"');
    }
    return text;
}

void TR7003RepForm::FillFixedAssetInfo()
{
    std::vector<TAssetCardDates> cards;
    std::vector<TAssetTaxState> history;
    if (!OpenAssetRegister(cards, history))
        return;
    const QList<int> direct = ChartIdsByCodes(CodeList({"Н20.01", "Н23.01", "Н25.01", "Н29.01"}));
    const QList<int> indirect = ChartIdsByCodes(CodeList({"Н20", "Н23", "Н25", "Н26", "Н29", "Н44"}));
    WriteRows(FixedAssetInfoRows(cards, history, ParamDate(QStringLiteral("_BDATE_")), direct, indirect,
                                 [this](int account, const std::array<int, 5>& analytics) { return DescribeAccount(account, analytics); }));
}

void TR7003RepForm::FillIntangibleInfo()
{
    std::vector<TAssetCardDates> cards;
    std::vector<TAssetTaxState> history;
    if (!OpenAssetRegister(cards, history))
        return;
    WriteRows(IntangibleInfoRows(cards, history, ParamDate(QStringLiteral("_BDATE_"))));
}

void TR7003RepForm::WriteRows(const std::vector<TTaxInfoRow>& rows)
{
    TDnDataSet& t = *ReportTable;
    auto set = [&t](const QString& key, const cds::Value& value) { t.SetFieldValue(key, value, true); };
    for (const TTaxInfoRow& r : rows) {
        if (Broken)
            return;
        t.Insert();
        set(QStringLiteral("_ROWTYPE_"), cds::Value(QString::number(r.Kind)));
        if (r.Date.isValid())
            set(QStringLiteral("_DATE_"), cds::Value(r.Date));
        if (r.DopDate.isValid())
            set(QStringLiteral("_DOPDATE_"), cds::Value(r.DopDate));
        WriteClippedText(t, QStringLiteral("_REASON_"), r.Reason);
        WriteClippedText(t, QStringLiteral("_DESCR_"), r.Descr);
        if (r.Sum)
            set(QStringLiteral("_SUM_"), cds::Value(*r.Sum));
        for (int n = 1; n <= 4; ++n)
            if (r.Sums[size_t(n - 1)] != 0)
                set(QStringLiteral("_SUM%1_").arg(n), cds::Value(r.Sums[size_t(n - 1)]));
        if (r.Col)
            set(QStringLiteral("_COL_"), cds::Value(*r.Col));
        if (r.DocId) {
            set(QStringLiteral("_FORMPARAM_"), cds::Value(QStringLiteral("IDDOC")));
            set(QStringLiteral("_FORMVALUE_"), cds::Value(*r.DocId));
        }
        t.Post();
    }
}
