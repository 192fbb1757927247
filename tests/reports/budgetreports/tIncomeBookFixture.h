#pragma once
// What the suites of the book of income and expenses under the simplified tax share: the tax-register
// suite with the simplified-tax accounts of the chart ("У01" .. "У07.02" and "НДС", made by whichever
// suite comes first) and the commercial accounts the documents post to, the book's form opened by its
// menu command over a legal entity with every part ticked, and the name of an account of the chart.

#include "tTaxRegisterFixture.h"

#include "reports/budgetreports/uR8000RepForm.h"

#include <QCheckBox>

namespace tIncomeBook {

template <typename B>
class TIncomeBookSuite : public tTaxForms::TTaxFormSuite<B::value>
{
protected:
    // The account of the code, made with the books of its analytics when the chart lacks it.
    int Account(const QString& code, const QString& first = QString(), const QString& second = QString(), const QStringList& more = {})
    {
        if (const int id = AccountIdByCode(code); id != 0)
            return id;
        return this->ChartAccount(code, false, 0, QString(), first, second, QStringLiteral("1"), more);
    }

    // The simplified-tax accounts and the commercial ones the documents of the suites post to.
    void SimplifiedChart()
    {
        const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
        for (const char* code : {"У01", "У02.02", "У03", "У05", "У07.01", "У07.03"})
            Account(QString::fromUtf8(code));
        Account(QStringLiteral("НДС"), parties, contracts);
        Account(QStringLiteral("У02.01"), QStringLiteral("СПРАВОЧНИК.ОС"));
        Account(QStringLiteral("У07.02"), parties, contracts, {QStringLiteral("СПРАВОЧНИК.ОС")});
        for (const char* code : {" 62.01", " 60.01"})
            Account(QString::fromUtf8(code), parties, contracts);
        Account(QStringLiteral(" 71.01"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"));
        for (const char* code : {" 68", " 20.01", " 50.01", " 51", " 41.01", " 10.01"})
            Account(QString::fromUtf8(code));
    }

    // A fixed asset's card in the register of the legal entity, accepted and put into use on the
    // dates, with its residual value, and its history: a copy at acceptance and one in use.
    int AssetCard(int entity, int asset, const QDate& accepted, const QDate& inUse, double residual)
    {
        const int id = this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС"), {{QStringLiteral("IDNOM_"), asset}, {QStringLiteral("IDURL_"), entity},
            {QStringLiteral("TYPENFA_"), QStringLiteral("ОС")}, {QStringLiteral("DOCDATE0_"), accepted}, {QStringLiteral("DOCDATE1_"), inUse},
            {QStringLiteral("CONDITION_"), QStringLiteral("1")}, {QStringLiteral("SUMNUOS_"), residual}});
        for (const QDate& at : {accepted, inUse})
            EXPECT_GT(this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), {{QStringLiteral("CONNECT_"), id}, {QStringLiteral("IDNOM_"), asset},
                {QStringLiteral("IDURL_"), entity}, {QStringLiteral("TYPENFA_"), QStringLiteral("ОС")}, {QStringLiteral("DOCDATE_"), at},
                {QStringLiteral("DOCTIME_"), QStringLiteral("10:00:00")}, {QStringLiteral("DOCDATE0_"), accepted},
                {QStringLiteral("DOCDATE1_"), at == inUse ? QVariant(inUse) : QVariant()}, {QStringLiteral("CONDITION_"), at == inUse ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("SUMNUOS_"), residual}}), 0);
        return id;
    }

public:
    // The form of the menu command over the legal entity, with the end of the period, the
    // from-the-start-of-the-year flag and every part of the book ticked.
    static TR8000RepForm* OpenIncomeBook(int entity, const QDate& end, bool fromYearStart)
    {
        RunReportByNumber(nullptr, 1416, 0, false);
        TR8000RepForm* form = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TR8000RepForm*>(w))
                form = f;
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->PeriodEndEdited();
        for (QCheckBox* b : {form->ctDBCheckBoxTityl, form->ctDBCheckBoxRazdel1, form->ctDBCheckBoxRazdel2, form->ctDBCheckBoxRazdel3,
                             form->ctDBCheckBoxRazdel4, form->ctDBCheckBoxIsRKOOSN})
            b->setChecked(b != form->ctDBCheckBoxIsRKOOSN);
        form->DBCheckBox1->setChecked(fromYearStart);
        return form;
    }
};

// The name of an account of the chart.
inline QString AccountNameOf(const char* code)
{
    TDnDataSet c(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    c.AddCondition(c.IdTerm(QStringLiteral("ID_"), AccountIdByCode(QString::fromUtf8(code))), true);
    if (!c.Open() || c.RecordCount() == 0)
        return {};
    c.First();
    return c.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
}

}  // namespace tIncomeBook
