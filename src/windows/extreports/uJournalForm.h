#pragma once
// TJournalForm: the journal of reporting forms ("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), one row per filled
// form of a period, legal entity and source of finance. It owns the rows its window lists; only one
// journal window ("JURFORM") exists at a time.

#include "core/data/uDnCustomAggregate.h"

class TJournalForm : public TCustomAggregate
{
    Q_OBJECT
public:
    TJournalForm(QObject* owner, bool gridLookups, bool allLookups);
    ~TJournalForm() override;

    QString Code = QStringLiteral("JURFORM");
    QString Title = QStringLiteral("Журнал внешней отчетности");
    // -1 all, -2 rows without one, otherwise that legal entity (sector).
    int LegalEntityFilter = -1;
    int SectorFilter = -1;
    // The row the window opens on; -1: the last one.
    int SelectedID = -1;

    void DefinePrintValues(const QString& printFormKey) override { Q_UNUSED(printFormKey); }
    // Opens the journal window; false when the rows cannot be read or the window is open already
    // (it comes to the front). The window owns the aggregate from then on.
    bool ShowForm(int selectedId = -1, const QString& captionSuffix = QString());
};
