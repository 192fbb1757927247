#pragma once
// The demo server's card history extended for the fixed-asset card and revaluation tests: records
// added as copies of its latest one with the columns given (removed again at the end of the test),
// the operations of the document kinds they name, and the year 2025 of modernisation, transfer,
// revaluation and partial write-off.

#include "tStockFormsFixture.h"

#include "shell/mainwindow/uShellServices.h"

namespace tStockForms {

const QString kHistory = QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ");

inline int ServerId() { return IdByCode(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("0001")); }

// An operation of a document kind, added once; its id.
inline int OperationOf(const QString& kind)
{
    TDnDataSet docs(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    int owner = 0;
    if (docs.Open())
        for (docs.First(); !docs.ctClientDataSet1->Eof(); docs.Next())
            if (docs.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == kind)
                owner = RefIdOf(docs.GetFieldValue(QStringLiteral("_ID_")));
    // Budget mode reads the operations of budget accounting alone: one of each mode.
    const bool budget = ShellServices()->BudgetMode();
    const QString descr = QStringLiteral("Карточка: ") + kind + (budget ? QStringLiteral(" (бюджет)") : QString());
    TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    if (!ops.Open())
        return 0;
    for (ops.First(); !ops.ctClientDataSet1->Eof(); ops.Next())
        if (ops.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == descr)
            return RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    ops.Insert();
    ops.SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(owner));
    ops.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(descr));
    ops.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
    if (budget)
        ops.SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(QStringLiteral("1")));
    ops.Post();
    ops.ApplyUpdates(false);
    return RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
}

// Records added to the server's card history, each a copy of its latest record with the columns
// given; removed again at the end of the test.
class TServerHistory
{
public:
    ~TServerHistory()
    {
        for (int id : FAdded) {
            TDnDataSet e(nullptr, kHistory);
            e.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
            if (e.Open() && e.RecordCount() == 1)
                e.DeleteSelection();
        }
    }
    void Add(const QDate& date, const QList<std::pair<QString, cds::Value>>& columns)
    {
        const int server = ServerId();
        TDnDataSet h(nullptr, kHistory);
        ASSERT_TRUE(h.Open());
        QHash<QString, cds::Value> last;
        QDate lastDate;
        for (h.First(); !h.ctClientDataSet1->Eof(); h.Next()) {
            if (RefIdOf(h.GetFieldValue(QStringLiteral("_IDNOM_"))) != server)
                continue;
            const QDate d = h.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
            if (lastDate.isValid() && d < lastDate)
                continue;
            lastDate = d;
            last.clear();
            for (int i = 0; i < h.ctClientDataSet1->FieldCount(); ++i) {
                const QString name = h.ctClientDataSet1->Fields(i)->FieldName();
                last.insert(name, h.GetFieldValue(QLatin1Char('_') + name));
            }
        }
        ASSERT_FALSE(last.isEmpty());
        h.Insert();
        for (auto it = last.cbegin(); it != last.cend(); ++it)
            if (it.key() != QStringLiteral("ID_"))
                h.SetFieldValue(QLatin1Char('_') + it.key(), it.value());
        h.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
        for (const auto& [key, value] : columns)
            h.SetFieldValue(key, value);
        h.Post();
        ASSERT_TRUE(h.ApplyUpdates(false));
        FAdded << RefIdOf(h.GetFieldValue(QStringLiteral("_ID_")));
    }

private:
    QList<int> FAdded;
};

// The year of the server's modernisation, transfer, revaluation and write-off; the person it goes to.
inline int AddServerYear(TServerHistory& history)
{
    const int belov = DemoPersons().second;
    const int modernisation = OperationOf(QStringLiteral("МОДЕРНИЗАЦИЯ_ОС"));
    const int revaluation = OperationOf(QStringLiteral("ПЕРЕОЦЕНКА_ОС"));
    const int writeOff = OperationOf(QStringLiteral("СПИСАНИЕ_ОС"));
    const int transfer = OperationOf(QStringLiteral("ПЕРЕМЕЩЕНИЕ_ОС"));
    auto v = [](double x) { return cds::Value(x); };
    auto t = [](const char* x) { return cds::Value(QString::fromUtf8(x)); };
    history.Add(QDate(2025, 4, 15), {{QStringLiteral("_SUMBS_"), v(200000)}, {QStringLiteral("_SROKPI_"), cds::Value(48)},
                                     {QStringLiteral("_IDHOPER_"), cds::Value(modernisation)}, {QStringLiteral("_DOCNUM_"), t("М-7")}});
    history.Add(QDate(2025, 6, 1), {{QStringLiteral("_IDMOL_"), cds::Value(belov)}, {QStringLiteral("_IDHOPER_"), cds::Value(transfer)},
                                    {QStringLiteral("_DOCNUM_"), t("П-3")}});
    history.Add(QDate(2025, 12, 20), {{QStringLiteral("_SUMBS_"), v(220000)}, {QStringLiteral("_SUMAM_"), v(12000)},
                                      {QStringLiteral("_IDHOPER_"), cds::Value(revaluation)}, {QStringLiteral("_DOCNUM_"), t("ПО-1")},
                                      {QStringLiteral("_MARKER_"), t("1")}, {QStringLiteral("_KOEFF1_"), v(1.1)}, {QStringLiteral("_KOEFF2_"), v(1)}});
    history.Add(QDate(2026, 1, 10), {{QStringLiteral("_SUMBS_"), v(210000)}, {QStringLiteral("_IDHOPER_"), cds::Value(writeOff)},
                                     {QStringLiteral("_DOCNUM_"), t("С-2")}});
    history.Add(QDate(2026, 1, 15), {{QStringLiteral("_SUMAM_"), v(13000)}, {QStringLiteral("_SROKPI_"), cds::Value(60)}});
    return belov;
}

}  // namespace tStockForms
