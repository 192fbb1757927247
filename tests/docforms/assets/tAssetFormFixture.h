#pragma once
// What the fixed-asset form tests share: a suite over the documents configuration (or over a suite
// built on it) with the asset forms registered, assets of the fixed-asset book, register cards with
// the history record of their acceptance, business operations, a new document's form, "Заполнить"
// answered and the rows of a data set as text.

#include "docforms/assets/uAssetFormsRegistration.h"
#include "docforms/assets/uD0102DocForm.h"

#include "tCashFormsFixture.h"

#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

namespace tAssetFormFixture {

using namespace tDocumentFixture;

template <bool Dbf, typename Base = tCashFormsFixture::TCashFormsSuite<Dbf>>
class AssetForm : public tCashFormsFixture::TCashFormsSuite<Dbf, Base>
{
protected:
    void SetUp() override
    {
        tCashFormsFixture::TCashFormsSuite<Dbf, Base>::SetUp();
        RegisterAssetForms();
    }

public:
    // An asset of the fixed-asset book with its depreciation methods.
    int Asset(const QString& code, const char* am, const char* nam, int depreciationAccount, const QVariantMap& more = {})
    {
        QVariantMap v{{QStringLiteral("CODE_"), code},
                      {QStringLiteral("DESCR_"), QStringLiteral("Станок ") + code},
                      {QStringLiteral("AMSPOSOB_"), QString::fromLatin1(am)},
                      {QStringLiteral("NAMSPOSOB_"), QString::fromLatin1(nam)},
                      {QStringLiteral("IDACCAM_"), depreciationAccount},
                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                      {QStringLiteral("DEL_"), QStringLiteral("0")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            v.insert(it.key(), it.value());
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), Known(QStringLiteral("СПРАВОЧНИК.ОС"), v));
    }
    // A register card and the history record of its acceptance on the day: the card's state from then on.
    int Card(int entity, int asset, int account, const QDate& day, const QVariantMap& state)
    {
        QVariantMap v{{QStringLiteral("IDURL_"), entity},        {QStringLiteral("IDNOM_"), asset},
                      {QStringLiteral("IDACC_"), account},       {QStringLiteral("CONDITION_"), QStringLiteral("1")},
                      {QStringLiteral("DOCDATE0_"), day},        {QStringLiteral("DOCDATE1_"), day},
                      {QStringLiteral("ECOL_"), 1.0},            {QStringLiteral("ISNOAMOR_"), QStringLiteral("0")},
                      {QStringLiteral("ISNONAMOR_"), QStringLiteral("0")}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                      {QStringLiteral("IFIN_"), QString()}};
        for (auto it = state.cbegin(); it != state.cend(); ++it)
            v.insert(it.key(), it.value());
        const int card = this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС"), Known(QStringLiteral("РЕГИСТР.ОС"), v));
        v.insert(QStringLiteral("CONNECT_"), card);
        v.insert(QStringLiteral("DOCDATE_"), day);
        this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), Known(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), v));
        return card;
    }
    // A legal entity of its own for each run of a test.
    int RunEntity(const QString& prefix)
    {
        static QHash<QString, int> runs;
        return this->Entity(prefix + QString::number(++runs[prefix]));
    }
    static int Fixed() { return AccountIdByCode(QStringLiteral(" 01")); }
    static int Depreciation() { return AccountIdByCode(QStringLiteral(" 02")); }
    // A business operation of the kind.
    int Operation(const QString& kind, const QVariantMap& more)
    {
        QVariantMap v{{QStringLiteral("OWNER_"), this->Host().KindId(kind)},
                      {QStringLiteral("DESCR_"), kind},
                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                      {QStringLiteral("DEL_"), QStringLiteral("0")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            v.insert(it.key(), it.value());
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), v);
    }
    // An entry template of the operation: each side a fixed account (an id) or a row's account
    // shortcut (a text such as "СчТЧ").
    void Entry(int operation, const QString& descr, const QVariant& debit, const QVariant& credit, const QString& algorithm)
    {
        QVariantMap v{{QStringLiteral("OWNER_"), operation},          {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                      {QStringLiteral("DEL_"), QStringLiteral("0")},     {QStringLiteral("DESCR_"), descr},
                      {QStringLiteral("ISLOCAL_"), QStringLiteral("1")}, {QStringLiteral("ALGORITM_"), algorithm}};
        v.insert(debit.typeId() == QMetaType::QString ? QStringLiteral("SHACCDT_") : QStringLiteral("IDACCDT_"), debit);
        v.insert(credit.typeId() == QMetaType::QString ? QStringLiteral("SHACCCT_") : QStringLiteral("IDACCCT_"), credit);
        this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), v);
    }
    // The depreciation operation that moves the fixed-asset register and makes one entry of the
    // rows' sums: the rows' cost account debited, the credit account given.
    int DepreciationOperation(int credit)
    {
        const int operation = Operation(QStringLiteral("АМОРТИЗАЦИЯ_ОС"), {{QStringLiteral("REGSCLAD_"), QStringLiteral("ОС")}});
        Entry(operation, QStringLiteral("Амортизация"), QStringLiteral("ЗСчТЧ"), credit, QStringLiteral("ДОК.СУМ."));
        return operation;
    }
    // A new document's form with its date, number and operation.
    QPointer<TD0102DocForm> Form(const QString& kind, int entity, const QDate& date, const QString& number, int operation = 0)
    {
        QPointer<TD0102DocForm> form = this->template NewForm<TD0102DocForm>(kind, entity);
        if (!form)
            return form;
        TDnDataSet* journal = form->Document->JournalRecord;
        SetValue(journal, "_DOCDATE_", cds::Value(date));
        SetValue(journal, "_DOCNUM_", cds::Value(number));
        if (operation)
            SetValue(journal, "_IDHOPER_", cds::Value(operation));
        return form;
    }
    // "Заполнить" answered Yes.
    static void Fill(TD0102DocForm* form)
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdCountAmExecute();
    }
    // A new row of the set with the values ("_NPP_" and the like), posted.
    static void InsertRow(TDnDataSet* rows, std::initializer_list<std::pair<const char*, cds::Value>> values)
    {
        rows->Insert();
        for (const auto& [key, value] : values)
            rows->SetFieldValue(QString::fromLatin1(key), value);
        rows->Post();
    }
    // The values of the columns the table has.
    static QVariantMap Known(const QString& tableKey, const QVariantMap& values)
    {
        TDnDataSet set(nullptr, tableKey);
        QVariantMap known;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (set.Columns.FindByName(it.key()))
                known.insert(it.key(), it.value());
        return known;
    }
    static QStringList RowsText(TDnDataSet* rows, const QStringList& keys)
    {
        QStringList out;
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
            QStringList cells;
            for (const QString& k : keys) {
                const cds::Value v = rows->GetFieldValue(k);
                cells << (v.isNumber() ? QString::number(v.toDouble(), 'f', 2) : DataLayer::ValueText(v).trimmed());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

}  // namespace tAssetFormFixture
