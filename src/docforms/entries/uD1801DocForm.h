#pragma once
// TD1801DocForm: the operation ("ОПЕРАЦИЯ") whose content is its table part. The header shows the
// common fields only (no account frames, no business operation); the rows are edited in the grid.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class TD1801DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1801DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1801DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    static QList<QPair<QString, QStringList>> FieldKeys();

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
};
