#pragma once
// The element forms whose code and name are made from what the user chose instead of typed:
// budget obligations and the financing lines and subjects of state contracts (TR1015RefForm,
// TR1017RefForm, TR1018RefForm), and the settings named after accounts, warehouses or persons
// (TR0023RefForm, TR0024RefForm, TR0612RefForm, TR2001RefForm, TR2003RefForm, TR2004RefForm), and
// the additional data of a counterparty (TR0599RefForm), whose code and name are the counterparty's.
// Each builds its description before the one common write, so one write saves the whole record.

#include "windows/elementforms/uElementForms.h"

class TRefChoiceFrame;

class TNamedRowRefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TNamedRowRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);
    ~TNamedRowRefForm() override;

    static bool Serves(const QString& formClass);

    // The financing line's description as the controls show it: source-КБК-КОСГУ-amount.
    QString FinancingDescription() const;
    // The subject's item frame of a kind ("0" materials, "1" nomenclature, "2" fixed assets).
    TRefChoiceFrame* SubjectFrame(const QString& kind) const;
    // Shows the item frame of the chosen kind only.
    void ShowSubjectFrame();
    // The subject's amount: price × quantity, put into the record when it differs.
    void RecomputeSubjectSum();
    // The financing year typed: four characters, else "Неверно указан год финансирования".
    bool CheckFinancingYear();
    // The code and the name of a row taken from a chosen element of another book.
    void TakeNameFrom(TRefChoiceFrame* frame);
    // The warehouse of non-financial assets and its person: "<warehouse> [<person>]".
    void TakePersonName();

    // The batch of blanks named "<series>, <first number>[ - <last number>]".
    QString BlankDescription() const;
    // The type of an information file by its extension ("VTS", "XLS", "RTF"; "TXT" unless the type
    // is a text type already); other extensions keep the type.
    static QString FileTypeOf(const QString& fileName, const QString& type);
    // The file chosen with the picker ("Каталог") and its type derived; false when cancelled.
    bool ChooseInformationFile();
    // The percents of the market tariff shown only for that tariff type.
    void ShowTariffPercents();
    // The forecast tariff := current tariff × forecast index, unless one was entered.
    void ForecastTariff();

    // Revaluation coefficients: the edits bound to the columns of the year ("2003": seven columns
    // F2002_1_ … F2002_7_, "2007": five columns F2006_1_ … F2006_5_), labelled by the dictionary.
    void BindCoefficientColumns(const QString& year);
    QString BoundYear() const { return FBoundYear; }
    // A child's fee terms: only the rate of the chosen payment variant is typed.
    void ShowFeeTerms();
    // A child's personal data shown from the chosen person (birth date, INN, address).
    void ShowPersonInfo();

    // The account-and-analytics frame whose group carries that title (none when not shown).
    QWidget* GroupOf(const QString& title) const;

protected:
    void FillBeforeWrite(TDnDataSet* set) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void FrameEntered(TRefChoiceFrame* frame) override;
    void showEvent(QShowEvent* e) override;

private:
    QString FBoundYear;
    int FShownPerson = -1;
    int FOpenChildId = 0;
    void SetRecordValue(const QString& key, const QVariant& value);
};
