#include "tMonthCloseFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tMonthCloseFixture {

namespace {

int gEntities = 0;

QString Trimmed(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

}  // namespace

TMonth::TMonth(tDocumentsHost::TDocumentsHost& host, const QVariantMap& options)
    : TMonth(host, options.value(QStringLiteral("ISRNOENVD_")).toString() == QLatin1String("1"), options)
{
}

TMonth::TMonth(tDocumentsHost::TDocumentsHost& host, bool envd, const QVariantMap& options) : Host(host)
{
    const QString prefix = QStringLiteral("ЗМ%1").arg(++gEntities);
    QVariantMap row = {{QStringLiteral("CODE_"), prefix},
                       {QStringLiteral("DESCR_"), QStringLiteral("Организация ") + prefix},
                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                       {QStringLiteral("ISRNOENVD_"), envd ? QStringLiteral("1") : QStringLiteral("0")}};
    row.insert(options);
    LegalEntity = Host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), row);
    EXPECT_NE(LegalEntity, 0);
    FOperation = Host.AddRowEntryOperation(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("Проводки ") + prefix,
                                           QStringLiteral("ДОК.СУМ."));
    EXPECT_NE(FOperation, 0);
}

int TMonth::Element(const QString& label, const QString& tableKey, const QVariantMap& values)
{
    QVariantMap row = values;
    row.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
    if (!row.contains(QStringLiteral("DESCR_")))
        row.insert(QStringLiteral("DESCR_"), label);
    const int id = Host.AddRow(tableKey, row);
    EXPECT_NE(id, 0) << label.toStdString();
    Remember(label, tableKey, id);
    return id;
}

QString TMonth::Label(int account, int position, int id) const
{
    return FLabels.value(TDnDataSet::AnalyticsBookKey(account, position) + QLatin1Char('#') + QString::number(id),
                         QString::number(id));
}

bool TMonth::Post(const QDate& date, const QList<TLine>& lines)
{
    TScriptedMessageBoxes boxes;
    auto doc = tDocumentFixture::NewDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), date,
                                             QStringLiteral("П-%1-%2").arg(LegalEntity).arg(++FNumber), LegalEntity);
    if (!doc->Loaded) {
        ADD_FAILURE() << "the document does not open";
        return false;
    }
    tDocumentFixture::SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(FOperation));
    int npp = 0;
    for (const TLine& l : lines) {
        TDnDataSet* rows = doc->Rows;
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(l.Sum));
        rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Строка %1").arg(npp)));
        // A side's own kind (tax accounting: the debit's kind holds for both sides) or the row's
        // kinds by side.
        EXPECT_TRUE(l.Credit.Kind.isEmpty() || l.Credit.Kind == l.Debit.Kind) << "one kind for both sides of a row";
        const QString kindDt = l.Debit.Kind.isEmpty() ? l.KindDt : l.Debit.Kind;
        const QString kindCt = l.Debit.Kind.isEmpty() ? l.KindCt : l.Debit.Kind;
        rows->SetFieldValue(QStringLiteral("_VIDUCHBS_"), cds::Value(kindDt));
        rows->SetFieldValue(QStringLiteral("_VIDUCHKS_"), cds::Value(kindCt));
        // The rows of this kind keep one kind for the row, which posting takes for both sides
        // when the sides have none (an account that keeps no kinds drops it).
        if (rows->Columns.FindByName(QStringLiteral("VIDUCH_")))
            rows->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(kindDt.isEmpty() ? kindCt : kindDt));
        for (const auto& [side, suffix] : {std::pair{&l.Debit, QStringLiteral("BS_")}, std::pair{&l.Credit, QStringLiteral("KS_")}}) {
            // An empty side is left empty (a one-sided entry of an off-balance account); codes of
            // accounting begin with a digit and are stored behind a blank, tax-accounting ones
            // ("Н...") without.
            if (side->Code.isEmpty())
                continue;
            const int account = AccountIdByCode(side->Code.at(0).isDigit() ? QLatin1Char(' ') + side->Code : side->Code);
            EXPECT_NE(account, 0) << side->Code.toStdString();
            rows->SetFieldValue(QStringLiteral("_IDACC") + suffix, cds::Value(account));
            for (int i = 0; i < side->Analytics.size(); ++i)
                rows->SetFieldValue(QStringLiteral("_IDANL%1").arg(i + 1) + suffix, cds::Value(Id(side->Analytics.at(i))));
        }
        rows->Post();
    }
    doc->RecalcDocSumFromRows(false);
    if (!doc->ApplyDocument()) {
        ADD_FAILURE() << "the document of " << date.toString(Qt::ISODate).toStdString() << " is not written";
        return false;
    }
    // Posted as the journal opens it: read anew.
    const int id = doc->ConnectId;
    doc.reset();
    TDocument stored(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id);
    const bool posted = stored.Loaded && stored.Post(true);
    EXPECT_TRUE(posted) << "the document of " << date.toString(Qt::ISODate).toStdString() << " is not posted";
    return posted;
}

void TMonth::RememberItemOfKind(const QString& label, const QString& kind)
{
    const QString book = QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ");
    TDnDataSet items(nullptr, book);
    ASSERT_TRUE(items.Open());
    for (items.ctClientDataSet1->First(); !items.ctClientDataSet1->Eof(); items.ctClientDataSet1->Next())
        if (items.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == kind)
            Remember(label, book, RefIdOf(items.GetFieldValue(QStringLiteral("_ID_"))));
}

std::unique_ptr<TDocument> TMonth::CloseDocument(const QDate& date)
{
    auto doc = tDocumentFixture::NewDocument(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), date,
                                             QStringLiteral("ЗМ-%1-%2").arg(LegalEntity).arg(++FNumber), LegalEntity);
    EXPECT_TRUE(doc->Loaded);
    return doc;
}

bool TMonth::PostClose(TDocument& doc)
{
    TScriptedMessageBoxes boxes;
    const int kind = Host.KindId(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
    int operation = 0;
    {
        TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        EXPECT_TRUE(ops.Open());
        for (ops.ctClientDataSet1->First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
            if (RefIdOf(ops.GetFieldValue(QStringLiteral("_OWNER_"))) == kind
                && Trimmed(ops.GetFieldValue(QStringLiteral("_DESCR_"))) == QStringLiteral("Закрытие месяца"))
                operation = RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    }
    EXPECT_NE(operation, 0) << "the seeded operation of the month close";
    tDocumentFixture::SetValue(doc.JournalRecord, "_IDHOPER_", cds::Value(operation));
    doc.RecalcDocSumFromRows(false);
    if (!doc.ApplyDocument()) {
        ADD_FAILURE() << "the month close is not written";
        return false;
    }
    TDocument stored(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), doc.ConnectId);
    const bool posted = stored.Loaded && stored.Post(true);
    EXPECT_TRUE(posted) << "the month close is not posted";
    return posted;
}

QString TMonth::Line(const TSide& debit, const TSide& credit, double sum, const QString& text)
{
    auto side = [](const TSide& s) {
        QString text = s.Analytics.isEmpty() ? s.Code : s.Code + QLatin1Char('(') + s.Analytics.join(QLatin1Char(',')) + QLatin1Char(')');
        return s.Kind.isEmpty() ? text : text + QLatin1Char('[') + s.Kind + QLatin1Char(']');
    };
    return QStringLiteral("Dt %1 Kt %2 %3 %4").arg(side(debit), side(credit), QString::number(sum, 'f', 2), text);
}

QStringList TMonth::Rows(TDocument& doc) const
{
    QStringList result;
    TDnDataSet* rows = doc.Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    std::map<int, QString> byNpp;
    for (c->First(); !c->Eof(); c->Next()) {
        TSide sides[2];
        const QString suffixes[2] = {QStringLiteral("BS_"), QStringLiteral("KS_")};
        for (int s = 0; s < 2; ++s) {
            const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC") + suffixes[s]));
            sides[s].Code = account == 0 ? QStringLiteral("-") : AccountCodeById(account).trimmed();
            for (int i = 1; i <= 5; ++i) {
                const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1").arg(i) + suffixes[s]));
                if (id != 0)
                    sides[s].Analytics << Label(account, i, id);
            }
            sides[s].Kind = Trimmed(rows->GetFieldValue(QStringLiteral("_VIDUCH") + suffixes[s]));
        }
        const int npp = rows->GetFieldValue(QStringLiteral("_NPP_")).toInt();
        byNpp[npp] = Line(sides[0], sides[1], rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(),
                          Trimmed(rows->GetFieldValue(QStringLiteral("_DESCR_"))));
    }
    int expected = 0;
    for (const auto& [npp, line] : byNpp) {
        EXPECT_EQ(npp, ++expected) << "rows are numbered one after another";
        result << line;
    }
    return result;
}

QStringList WithoutKinds(const QStringList& rows)
{
    QStringList result;
    static const QRegularExpression kind(QStringLiteral("\\[[^\\]]*\\]"));
    for (QString row : rows)
        result << row.remove(kind);
    return result;
}

std::unique_ptr<TMonth> SimplifiedTaxEntity(tDocumentsHost::TDocumentsHost& host, const char* usnType, const QDate& transition,
                                            const QVariantMap& options)
{
    QVariantMap all = {{QStringLiteral("ISRNOUSN_"), QStringLiteral("1")},
                       {QStringLiteral("USNTYPE_"), QString::fromLatin1(usnType)},
                       {QStringLiteral("USNDATEP_"), transition}};
    all.insert(options);
    return std::make_unique<TMonth>(host, true, all);
}

TMessages::TMessages(TAppConsole& console) : FConsole(console), FPrevious(console.MonitorHook)
{
    console.MonitorHook = [this](const QString& line) { Lines << line; };
}

TMessages::~TMessages()
{
    FConsole.MonitorHook = FPrevious;
}

TGeneralOptionForAWhile::TGeneralOptionForAWhile(TAppConsole& console, const QString& key, const QString& value)
    : FOptions(console.DataSetByName(QStringLiteral("OptionsDataSet"))), FKey(key)
{
    if (!FOptions || FOptions->RecordCount() == 0)
        return;
    FOld = FOptions->GetFieldValue(key);
    FOptions->Edit();
    FOptions->SetFieldValue(key, cds::Value(value));
    FOptions->Post();
    Ok = FOptions->ApplyUpdates() && console.GeneralOption(key) == value;
}

TGeneralOptionForAWhile::~TGeneralOptionForAWhile()
{
    if (!FOptions || FOptions->RecordCount() == 0)
        return;
    FOptions->Edit();
    FOptions->SetFieldValue(FKey, FOld);
    FOptions->Post();
    FOptions->ApplyUpdates();
}

TAccountCodeForAWhile::TAccountCodeForAWhile(const QString& code, const QString& other)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (!chart || !chart->MainDataSet
        || !chart->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), false, cds::LocateDefault))
        return;
    FChart = chart->MainDataSet;
    FChart->Edit();
    FChart->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(other));
    FChart->Post();
    Ok = AccountIdByCode(code) == 0;
}

TAccountCodeForAWhile::~TAccountCodeForAWhile()
{
    if (FChart)
        FChart->ctClientDataSet1->CancelUpdates();
}

}  // namespace tMonthCloseFixture
