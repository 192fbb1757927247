#pragma once
// What the stock report forms share: their choice frames bound to fields of the parameter record,
// the variant switch between materials and goods, the account codes each form offers by variant
// and mode, the account id list a choice stands for, and the walk over a run's records with its
// progress.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QComboBox;
class QEvent;
class QFrame;
class QGroupBox;
class QWidget;
class TCustomReportForm;
class TRefChoiceFrame;
class TDnDataSet;
class TStockBooks;
class QDate;
class QObject;
namespace cds { class Field; class Value; }

// A choice frame with its caption bound to a field of the form's parameter record; with groups the
// book offers its groups too.
TRefChoiceFrame* NewStockChoiceFrame(TCustomReportForm& form, QWidget* parent, const char* name, const QString& caption,
                                     const QString& field, const QString& book, bool groups);

// " Вариант отчета ": "По материалам" (button id 0) and "По номенклатуре" (1).
QGroupBox* NewVariantGroup(QWidget* parent, QButtonGroup*& buttons);

// The period panel showing the end date alone under the caption given.
void ShowEndDateOnly(TCustomReportForm& form, const QString& caption);

// Writes an integer column of the parameter record when its value differs (the record left in edit).
void WriteParamNumber(TDnDataSet* record, const char* key, int value);

// A frame without margins holding its children one under another.
QFrame* NewStockPanel(QWidget* parent, const char* name);

// The panels of the item choosers: "ctPanelMAT" with the materials' ("IDMAT_") and "ctPanelNom"
// with the goods' ("IDNOM_", caption "Номенклатура:"), both offering groups.
void NewStockItemPanels(TCustomReportForm& form, const QString& materialsCaption, QFrame*& materials, TRefChoiceFrame*& materialsFrame,
                        QFrame*& goods, TRefChoiceFrame*& goodsFrame);

// A group of radio buttons captioned by the items, ids from 0, named <name><id>, in one row.
QGroupBox* NewStockRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                              QButtonGroup*& buttons);

// The selection of the persons of a warehouse from the record's first person (_IDMOL1_) to its last
// (_IDMOL2_) by code; empty without a warehouse or a person, or when no person lies in the range.
QString StockPersonRange(TDnDataSet* params);

// The account codes of the stock sheets by variant and mode, as the chart stores them.
QStringList StockSheetAccountCodes(bool goods, bool budget);
// The account codes of the reconciliation with the entries and of the materials' service terms.
QStringList StockCheckAccountCodes(bool goods, bool budget);

// The ids of the chosen account and of every account below it, else of the accounts of the codes
// and of every account below them, joined by ","; "-1" when the chart holds none of them.
QString StockAccountIdList(int chosen, const QStringList& codes);
// The ids of such a list.
QList<int> StockAccountIds(const QString& list);

// Up or Down without Alt pressed on a combo box whose list is closed: a key the kind lists of the
// fixed-asset forms swallow, so that the kind changes through the list alone.
bool IsClosedListArrowKey(QComboBox* combo, QObject* watched, QEvent* event);

// Calls the handler whenever the frame's edit takes the focus (the frame's OnEnter).
void OnStockFrameEnter(QObject* owner, TRefChoiceFrame* frame, std::function<void()> handler);

// Clears an id of the parameter record (written and posted) and the frame that shows it.
void ClearChosenId(TDnDataSet* record, TRefChoiceFrame* frame, const QString& key);

// Restricts the register's cards to the choices of the parameter record: the chosen item when it
// is an element (a group is left to IsItemInSelection), the legal entity, budget code and warehouse,
// the chosen account when it has nothing below it, and the source of finance, quoted by the data
// layer. The ids of the chosen account and of every account below it (empty when none is chosen).
QSet<int> AddStockCardConditions(TDnDataSet& cards, TDnDataSet* params, const TStockBooks& books, int chosenItem);

// The start of a run of "Отчет" after the period is checked (a wrong one stops it with its message)
// and the base step; false when there is nothing to compute into.
bool BeginReportRun(TCustomReportForm& form);

// The progress of a walk: "<caption> - N%" in the status line before record `number` (from 1) of
// `count`; false when the run was broken (Ctrl+C).
bool StockProgress(TCustomReportForm& form, const QString& caption, int number, int count);

// Columns of the current record of a data set by field key ("_IDNOM_"): an id (0 for none), a
// number, a trimmed text, a date (invalid for none or the zero date).
int StockId(TDnDataSet& set, const char* key);
double StockNumber(TDnDataSet& set, const char* key);
QString StockText(TDnDataSet& set, const char* key);
QDate StockDate(TDnDataSet& set, const char* key);

// Writes the rows of a report table column by column, each column found once: numbers rounded to
// the column's decimals and texts cut to its width, as the data set writes them one by one.
class TReportTableWriter
{
public:
    explicit TReportTableWriter(TDnDataSet& table) : T(table) {}
    // key: a literal field key ("_NPP_"); a key the table lacks is passed over.
    void Set(const char* key, const cds::Value& value);
    void Text(const char* key, const QString& text);

private:
    TDnDataSet& T;
    QHash<const char*, cds::Field*> FFields;
    cds::Field* FieldOf(const char* key);
};
