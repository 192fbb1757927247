#pragma once
// TImportedReportForm: what the parameter forms of the consolidated reports over imported
// documents share. An empty period is proposed as the current month; the workplace (_ORGTYPE_:
// 0 a head organisation) decides which controls are shown; a run checks the date range, computes
// the report table without a screen (Compute of the derived form, stopped by Ctrl+C with
// "Процесс прерван пользователем!"), writes it, hands the form's lists to the report and builds
// it with the template of the view, so that the build asks for no print form. A run that fails
// ends with its error and builds nothing.

#include "reports/consolidated/uImportedSelection.h"
#include "reports/workbook/uCustomReportForm.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;

class TImportedReportForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TImportedReportForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // The workplace read at creation: 0 a head organisation.
    int OrgType = 0;
    bool HeadOrganisation() const { return OrgType == 0; }

    // ---- the choices most of the forms share (none until the form adds them) ----
    QFrame* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QFrame* ctPanelLimKind = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLimKind = nullptr;
    QFrame* ctPanelIDKagPost = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameIDKagPost = nullptr;

    // The last run: the message lines it wrote and whether it built the report.
    QStringList RunMessages;
    bool Built = false;
    QString LastError;

    void cmdGetReportClick() override;
    // The value of a radio group of the form ("" when none is chosen).
    static QString GroupValue(QGroupBox* group);
    static void SetGroupValue(QGroupBox* group, const QString& value);
    // Adds a radio item to a group.
    static void AddGroupItem(QGroupBox* group, const QString& caption, const QString& value);

protected:
    // The table of the run: its key, the rows the derived form computes, the order for the build,
    // the template (by code) and the lists handed over.
    struct TBuild
    {
        QString Template;
        QString Order;
        QStringList List1, List2;
        qint64 Number = 0;
        bool Build = true;
    };
    virtual QStringList Key() const = 0;
    virtual void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) = 0;
    // The form's own controls written to the parameter record before a run.
    virtual void StoreOwnControls() {}

    // The shared steps of creation: the period proposed, the source panel hidden unless kept.
    void PrepareImportedForm(bool keepSource);
    // A choice frame on a panel of its own, bound to a column of the parameter record.
    TRefChoiceFrame* AddChoice(QFrame*& panel, const char* panelName, const char* frameName, const QString& caption,
                               const QString& field, const QString& book, bool groups);
    // "Подв. Уч.:" (shown at a head organisation alone), "Вид лимита:" and "Поставщик:".
    void AddInstitutionChoice(bool groups);
    void AddLimitKindChoice();
    void AddSupplierChoice(const char* frameName, bool groups);
    // A radio group with its items (caption, value pairs), showing the stored value.
    QGroupBox* AddRadioGroup(const char* name, const QString& caption, const QString& field, int columns,
                             const QList<QPair<QString, QString>>& items);
    QGroupBox* AddRadioGroup(const char* name, const QString& caption, const QString& field, int columns);
    QCheckBox* AddCheckBox(QFrame*& panel, const char* panelName, const char* name, const QString& caption, const QString& field);
    QFrame* AddDatePanel(const char* panelName, const QString& caption, const char* fromName, const QString& fromField,
                         const char* toName, const QString& toField);
    void AddOwnWidget(QWidget* widget);
    // Writes a value of the parameter record.
    void WriteParam(const QString& key, const cds::Value& value);
    QString ParamText(const QString& key) const;

private:
    QHash<QGroupBox*, QString> FGroupFields;
    QHash<QCheckBox*, QString> FCheckFields;
    QList<QPair<QLineEdit*, QString>> FDateFields;
    void StoreBoundControls();
};
