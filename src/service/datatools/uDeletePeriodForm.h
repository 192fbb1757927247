#pragma once
// TDeletePeriodForm ("Удаление данных периода"): the processing window of the deletion of the data
// before the start date. The begin-date frame is hidden; the end-date frame is the start date
// ("Дата начала работы с системой:", 1 January of the year of the start of work at first). Both
// options are off when it opens. A run that changes data first takes the verified copy.

#include "service/processing/uProcessingForm.h"

class QCheckBox;
class TDeletePeriod;

class TDeletePeriodForm : public TProcessingForm
{
    Q_OBJECT
public:
    explicit TDeletePeriodForm(QWidget* owner = nullptr);

    TDeletePeriod* Deletion = nullptr;
    QCheckBox* ctCheckIsSetDateMPZ = nullptr;
    QCheckBox* ctCheckIsDeletePeriod = nullptr;

    void ctApplicationEventsIdle() override;

public slots:
    void cmdProcessingExecute() override;
};
