#pragma once
// TRegisterFilter: the filter panel of the register list window without its controls. It keeps the
// user's filter row of the register kind ("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ" for materials and goods,
// "РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_ОС" for fixed assets), builds the condition of the cards from it and applies
// it either by re-reading the cards from the database or as a client filter over all of them; it
// answers the choose parameters a document hands the register and stands on the card asked for.

#include <QObject>
#include <QString>
#include <functional>

class TDnDataSet;
class TRegister;

class TRegisterFilter : public QObject
{
    Q_OBJECT
public:
    TRegisterFilter(QObject* owner, TRegister* reg);

    TRegister* Register = nullptr;
    TDnDataSet* FilterDataSet = nullptr;   // the filter row (owned)
    QString GroupFieldKey;                 // "_IDMAT_" (materials) or "_IDNOM_"
    bool InterBaseStorage = false;
    bool FormChanged = false;
    bool AllRowsLoaded = false;
    QString BaseFilter;                    // the client filter text of the cards
    // Started by the filter after a database re-read or a reset outside "INTERBASE": the window runs
    // TimerStep after its short timer. Without a starter the step runs at once.
    std::function<void()> StartTimer;

    // Opens the filter row of the register kind, inserting it when the user has none; false when
    // the work table is missing.
    bool Open();
    bool IsAssets() const;
    QString Option(const QString& key) const;
    bool Flag(const char* key) const;
    void SetFlag(const char* key, bool on);
    int IdValue(const QString& key) const;
    QString TextValue(const QString& key) const;

    // The condition of the cards from the filter row (without the zero-balance part).
    QString BuildCondition();
    // The condition of a group and all its subgroups on IDGROUP_; empty when the id is no group.
    QString GroupCondition(int groupId);
    // Whether the item book's element with that id is a group.
    bool IsGroup(int id);
    // "Фильтр" (clear false) and "Сброс" (clear true).
    void ApplyFormFilter(bool clear);
    // The timer step: the zero-balance filter, the order by name, the chosen card.
    void TimerStep();
    // The choose parameters of the register: true when they differ from the filter row (or the
    // list is empty) and the filter was applied anew.
    bool ApplyChooseParameters();
    // Stands on IdReg, else on the first card of IdNom.
    bool LocateChosen();
    // "Установить группу": the current card's group becomes the filter's group; true when it changed.
    bool SetCurrentGroup();
    // The book of the register's items ("СПРАВОЧНИК.…").
    QString ItemBookKey() const;

    // The state and depreciation-method texts and their codes, in either direction; a value outside
    // the tables leaves the result unchanged and answers false.
    static bool ConvertCondition(const QString& value, bool toCode, QString& result);
    static bool ConvertDepreciationMethod(const QString& value, bool toCode, QString& result);
    static const QStringList& ConditionTexts();
    static const QStringList& DepreciationMethodTexts();

signals:
    void EmptyList();

private:
    void SetClientFilter(const QString& filter);
};
