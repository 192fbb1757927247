#pragma once
// TRegisterOSObForm: the movements and state records of one fixed-asset card. A state record (a row
// no document wrote) may be deleted by a user with the write right on the register; document rows
// never.

#include "windows/registers/uRegisterObForm.h"

class TRegisterOSObForm : public TRegisterObForm
{
    Q_OBJECT
public:
    TRegisterOSObForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                      const QString& saveFormName, QWidget* parent = nullptr);

    bool WriteRight = false;
    // Whether the current row may be deleted now.
    bool CanDeleteCurrent() const;
    void cmdDeleteExecute();
    void ApplicationEvents1Idle() override;
};
