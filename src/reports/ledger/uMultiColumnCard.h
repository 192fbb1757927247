#pragma once
// TMultiColumnCardForm: what the parameter forms of the multi-column cards (forms 0504054 and 0512026)
// share. The layout: an element account with a filter value per analytic level and "Фильтр" beside
// the levels whose value filters the card, the row "Детализация:" of a line per entry or per date
// bound to DETAIL_ of the parameter record (a record without it starts by entry). The account
// choice: an account the card refuses is cleared, and another account clears the filters. The run:
// the account's totals with the entries kept, a work table in memory, the in-memory card table of the
// run (the previous run's freed, the report's reference to it cleared first), its lines gathered from
// the work lines, and the build with the column lists lent to the report for the build alone and the
// card's two captions: the account ("level 1/working number.level 2", the levels' texts when they
// filter the card) and the filter values of levels 3 to 5.

#include "reports/ledger/uAnalitFilter.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"

#include "platform/cds/uCdsTypes.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class TAnalitFrame;

class TMultiColumnCardForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TMultiColumnCardForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TMultiColumnCardForm() override;

    // ---- controls ----
    TAnalitFrame* ctAnalitFrame = nullptr;
    std::array<QFrame*, 5> ctPanelFltr{};
    std::array<QCheckBox*, 5> ctDBCheckBoxFltr{};
    QComboBox* ctDBComboBoxDetail = nullptr;

    // The card table of the last run (none before the first), owned by the form.
    TDnDataSet* CardTable() const { return FCard.get(); }

protected:
    // The row of the account and its analytics with the filter column, where the derived form adds
    // its own columns; both it and the detail row are already in the main panel.
    QFrame* FOptionsRow = nullptr;
    // The derived form's check boxes stored in the record besides the filter boxes.
    QList<TParamCheckBox> FBoxes;
    // The record's fields set to "0" when another account is chosen, besides the filter flags.
    QStringList FResetOnAccount;

    // Form state of a run.
    int FSynced = -1;
    int FChosen = 0;
    bool FByEntry = true;
    TAnalitFilter FFilter;

    void LoadSettings();
    void StoreSettings();
    bool DetailChosen() const;
    // The chosen account taken into the form when it changed: refused as `Refuses` says, the filters
    // (and FResetOnAccount) cleared, the filter boxes open for the levels the account keeps.
    void SyncAccount();
    // The chart's account in Account is not for this card.
    virtual bool Refuses() const = 0;

    // The start of a run over the chosen account (`sync` takes the choice into the form); false when
    // nothing is to run.
    bool BeginCardRun(const std::function<void()>& sync);
    // The run's filter, the report table rebuilt in memory as the work table indexed by `index` (DATE_,
    // IDENT_, CODEJE_, DESCR_, FNAME_, SUM_ and the form's own `fields`), the account's totals of the
    // period with the entries; false when broken.
    bool PrepareCardRun(const cds::FieldDefs& fields, const QString& index);
    // The card table of the run made anew on the table key with the fields, and lent to the report.
    TDnDataSet& CreateCardTable(const QString& tableKey, const cds::FieldDefs& defs);
    // A card line of the type and date inserted, with the values of the filtered levels.
    void StartCardLine(const cds::Value& type, const QDate& date);
    // Walks the work table in its order ("Обороты - "): a work line whose type (when the work table has
    // TYPE_), entry (by entry) or date (by date) differ from the previous one's starts a card line,
    // which `start` makes from it; each work line's SUM_ is added to the card field its FNAME_ names
    // and to the fields `totals` gives for that name. False when broken.
    bool FillCardTable(const std::function<void(TDnDataSet& work)>& start,
                       const std::function<QStringList(const QString& column)>& totals);
    // The report built over the card table with the column lists (the second may be none) lent to it
    // for the build, and the two captions.
    void BuildCard(QStringList* columns, QStringList* secondColumns);

    std::unique_ptr<TDnDataSet> FCard;

private:
    QList<TParamCheckBox> AllBoxes() const;
    void ReleaseCardTable();
};
