/*
 * Opens the data set of a register or of its turnovers and refuses document movements. Both
 * classes build their set in the constructor, copy its readiness into Loaded, and delete it in the
 * destructor. Posting and unposting change no data: they show an error and return false.
 */
#include "registers/uRegister.h"

#include "core/util/uMessageBox.h"

TRegister::TRegister(QObject* owner, bool gridLookups, bool allLookups, const QString& registerKey)
    : TCustomAggregate(owner), RegisterKey(registerKey)
{
    GridLookups = gridLookups;
    AllLookups = allLookups;
    TableKey = registerKey;
    MainDataSet = new TDnDataSet(this, registerKey, -1, gridLookups, allLookups);
    Loaded = MainDataSet->IsReady;
}

TRegister::~TRegister()
{
    delete MainDataSet;
    MainDataSet = nullptr;
}

// No argument is examined, so the refusal is the same for every document and direction. The caller
// must take false as "not posted".
bool TRegister::PostDocument(TDocument* document, bool creditSide, bool transfer, bool intoUse, bool outOfUse,
                             const QString& counterpartyName, const QString& warehouseText)
{
    Q_UNUSED(document);
    Q_UNUSED(creditSide);
    Q_UNUSED(transfer);
    Q_UNUSED(intoUse);
    Q_UNUSED(outOfUse);
    Q_UNUSED(counterpartyName);
    Q_UNUSED(warehouseText);
    ShowMessageBox(QStringLiteral("Движение документа по регистру \"") + RegisterKey
                       + QStringLiteral("\" пока не ведется: документ не проведен."),
                   QStringLiteral("Режим проведения"), MB_ICONERROR);
    return false;
}

bool TRegister::UnpostDocument(int documentId)
{
    Q_UNUSED(documentId);
    ShowMessageBox(QStringLiteral("Движение документа по регистру \"") + RegisterKey
                       + QStringLiteral("\" пока не ведется: проведение документа не отменено."),
                   QStringLiteral("Режим отмены проведения"), MB_ICONERROR);
    return false;
}

void TRegister::DefinePrintValues(const QString& printFormKey)
{
    Q_UNUSED(printFormKey);
}

// The table key is derived from the register key: "РЕГИСТР.ОС" opens "РЕГИСТР.ОС_ОБОРОТЫ". Unlike
// the register itself, which passes -1, this set receives the caller's connect id.
TRegisterOb::TRegisterOb(QObject* owner, bool gridLookups, bool allLookups, int connectId, const QString& registerKey)
    : TCustomAggregate(owner)
{
    GridLookups = gridLookups;
    AllLookups = allLookups;
    TableKey = registerKey + QStringLiteral("_ОБОРОТЫ");
    MainDataSet = new TDnDataSet(this, TableKey, connectId, gridLookups, allLookups);
    Loaded = MainDataSet->IsReady;
}

TRegisterOb::~TRegisterOb()
{
    delete MainDataSet;
    MainDataSet = nullptr;
}
