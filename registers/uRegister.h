#pragma once
// The registers that documents move: materials ("РЕГИСТР.МАТЕРИАЛЫ"), goods ("РЕГИСТР.НОМЕНКЛАТУРА")
// and fixed assets ("РЕГИСТР.ОС"), with their turnover aggregates. The movements themselves are not
// kept yet: posting and unposting refuse with a clear message, so that a document whose operation
// moves a register is never posted half.

#include "core/data/uDnCustomAggregate.h"

class TDocument;

class TRegister : public TCustomAggregate
{
    Q_OBJECT
public:
    TRegister(QObject* owner, bool gridLookups, bool allLookups, const QString& registerKey);
    ~TRegister() override;

    QString RegisterKey;
    // The turnover data sets the creator hands over (one; two for fixed assets).
    TDnDataSet* Turnovers1 = nullptr;
    TDnDataSet* Turnovers2 = nullptr;

    bool PostDocument(TDocument* document, bool creditSide, bool transfer, bool intoUse, bool outOfUse,
                      const QString& counterpartyName, const QString& warehouseText);
    bool UnpostDocument(int documentId);
    void DefinePrintValues(const QString& printFormKey) override;
};

// The turnover aggregates of a register (table key + "_ОБОРОТЫ").
class TRegisterOb : public TCustomAggregate
{
    Q_OBJECT
public:
    TRegisterOb(QObject* owner, bool gridLookups, bool allLookups, int connectId, const QString& registerKey);
    ~TRegisterOb() override;
    void DefinePrintValues(const QString& printFormKey) override { Q_UNUSED(printFormKey); }
};

class TRegisterOSOb : public TRegisterOb
{
    Q_OBJECT
public:
    using TRegisterOb::TRegisterOb;
};
