#pragma once
// The element form of a variable of an external reporting form: which amount the calculation takes
// from the books (account and correspondent account with their analytics, kind of amount, side,
// source of financing) and the advanced selection (excluded sources, КОСГУ codes, correspondent
// accounts, sub-accounts, sector, legal entity, date shift, entry characteristic, and a filter on
// each analytics level of the account). The description is built from the settings on every write
// and "Использовать доп. настройку" follows what is set.

#include "windows/elementforms/uElementForms.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TAnalitFrame;

class TR0022RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0022RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);
    static void Describe();

    // The description: account with its analytic texts (blanks become ","), "(" kind of amount and
    // correspondent account with its analytics ")", source and side. An analytic text counts only
    // where its id is set (an empty text stands for an unset level).
    static QString Description(const QString& account, const QStringList& analytics, const QString& amountKind,
                               const QString& corrAccount, const QStringList& corrAnalytics, const QString& source,
                               const QString& side);

    // ---- the analytic filter of a level: "+" (select) or "-" (exclude), a column of the level's
    // book, optionally " in(" ids ")" ----
    // The column of a filter value ("+IDSCLAD_ in(3,4)" gives "IDSCLAD_"); empty without "_".
    static QString DopAnlFieldName(const QString& value);
    // The ids of a filter value ("3,4"); empty without "(".
    static QString DopAnlIds(const QString& value);
    // The value after another column was chosen (none: no filter); an excluding filter stays
    // excluding, its ids are dropped.
    static QString DopAnlWithColumn(const QString& value, const QString& column);
    // The value after ids were chosen ("0," or "3,4," from the chooser): a selecting filter of
    // those ids; "0" first keeps only "0"; an empty choice keeps the value.
    static QString DopAnlWithIds(const QString& value, const QString& chosen);
    // The value with the sign of the exclusion box.
    static QString DopAnlWithSign(const QString& value, bool exclude);

    // The number of advanced settings a record uses (kept filters counted by the caller).
    static int AdvancedSettingsCount(TDnDataSet* set, int keptFilters);

    TAnalitFrame* ctAnalitFrameBS = nullptr;
    TAnalitFrame* ctAnalitFrameKs = nullptr;
    QComboBox* ctComboBoxAdvOptDopDate = nullptr;
    QWidget* ctPanelDopAnl[5] = {};
    QLineEdit* ctEditDopAnlRef[5] = {};
    QLineEdit* ctEditDopAnlValues[5] = {};
    QCheckBox* ctCheckBoxDopAnlExcl[5] = {};
    QPushButton* ctDnButtonDopAnlValues[5] = {};

    // The lists of the advanced selection: "cmdChooseSS", "cmdChooseIFIN", "cmdChooseKOSGU",
    // "cmdChooseKS" (any other name does nothing).
    void cmdChooseAdvOptExecute(const QString& name);
    // The column of the filter of a level (1 to 5): a single choice among the columns of the level's
    // book that refer to another book.
    void cmdDopAnlChooseRefExecute(int level);
    // The values of the filter of a level: a multiple choice among the elements of the column's book,
    // "Не опредено" first.
    void cmdDopAnlChooseValuesExecute(int level);
    // The exclusion box of a level (1 to 5) was clicked.
    void cmdDopAnlExclExecute(int level);
    // Shows the panels of the levels the account (or the listed sub-accounts) has.
    void RefreshDopAnlPanels();

    bool cmdWriteExecute() override;
    void ApplicationEvents1Idle() override;

private:
    // The analytic kinds of levels 1 to 5 of an account (0 where none).
    static QList<int> AccountKinds(int accountId);
    // The kinds the account gives, or those all listed sub-accounts share (0 where they differ).
    QList<int> LevelKinds() const;
    void RefreshDopAnlDisplay(int level);
    // The table key of the analytics book of a level (empty: none).
    QString LevelBook(int level) const;
    void StoreDopAnl(int level, const QString& value);
    QString AnalyticText(TAnalitFrame* frame, int level, const QString& idKey) const;
};
