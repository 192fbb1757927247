#pragma once
// TReference: the reference book with the services of its kind: the form code by which its
// element form is found, the element-form name of a row, keeping the console's cached copies of
// the large books up to date after an element is written, the identity document of a person, and
// the account and price of an item of nomenclature, materials or fixed assets.

#include "core/references/uReferenceCustomOCO.h"

class TReference : public TReferenceCustomOCO
{
    Q_OBJECT
public:
    TReference(QObject* owner, const QString& tableKey, const QString& windowName = QString(),
               bool gridLookups = false, bool allLookups = false);
    static TReference* CreateForTable(QObject* owner, const QString& tableKey, const QString& windowName = QString(),
                                      bool gridLookups = false, bool allLookups = false);

    // Merges the current row into the console's cached copy of the book, when it keeps one.
    void ModifyOpenDataSets() override;

    void RefFormCode(QString& code) const;
    void ElementFormName(const QString& elementFlag, QString& name) const;
    void IdentityDocumentText(QString& text);
    int ItemAccountId(const QString& financingSource);
    void PriceKindPrefix(int priceKindId, QString& text);
    double ItemPrice(int priceKindId, int currencyId, double rate, bool withVat, double vatRate, double cost,
                     bool useCost);

    // Hooks of the reference window.
    virtual void DeleteCard() {}
    virtual void ExecMarkText(TDnDataSet* dataSet, QString& text) { Q_UNUSED(dataSet); text.clear(); }
};

// The form code of a table key ("R0202" for "СПРАВОЧНИК.НОМЕНКЛАТУРА"); empty for a key without one.
QString ReferenceFormCode(const QString& tableKey);
