#pragma once
// The turnover aggregates of a register: the movements of its cards ("<register key>_ОБОРОТЫ"),
// for materials and goods (TRegisterOb) and for fixed assets (TRegisterOSOb). Posting, reports
// and processing use them as plain access to the movement rows.

#include "core/data/uDnCustomAggregate.h"

class TRegisterOb : public TCustomAggregate
{
    Q_OBJECT
public:
    // cardId: the card whose movements are read; -1 for all rows.
    TRegisterOb(QObject* owner, bool gridLookups, bool allLookups, int cardId, const QString& registerKey);
    ~TRegisterOb() override;
    QString Title = QStringLiteral("Обороты");
    QString SaveFormName;
    bool ChooseMode = false;
    void DefinePrintValues(const QString& printFormKey) override { Q_UNUSED(printFormKey); }
    // Opens the turnover window ("TRegisterObForm" or "TRegisterOSObForm"); false when the rows
    // cannot be read or a window of that name is open (it comes to the front). The window owns
    // the aggregate from then on.
    bool ShowForm(const QString& captionSuffix = QString());

protected:
    TRegisterOb(QObject* owner, bool gridLookups, bool allLookups, int cardId, const QString& registerKey,
                const QString& windowCode);
};

class TRegisterOSOb : public TRegisterOb
{
    Q_OBJECT
public:
    TRegisterOSOb(QObject* owner, bool gridLookups, bool allLookups, int cardId, const QString& registerKey);
};
