#pragma once
// TEnumChoiceFrame: a labelled drop-down list of the elements of a reference book or enumeration
// for a field that stores an element's id. The empty first item stores 0.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class TDnDataSet;
class TReference;

class TEnumChoiceFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TEnumChoiceFrame(QWidget* parent = nullptr);
    ~TEnumChoiceFrame() override;

    QLabel* ctLabel = nullptr;
    QComboBox* ctDBComboBox = nullptr;

    TReference* Reference = nullptr;
    int OwnerId = 0;
    QString FilterText;
    bool IncludeGroups = false;
    QString TableKey;

    // The bound data set and its id field (the owning window binds them).
    void Bind(TDnDataSet* dataSet, const QString& fieldName);
    TDnDataSet* DataSet() const { return FDataSet; }
    QString FieldName() const { return FField; }

    void OpenReference();
    void SetReference(TReference* reference);
    void SetFilterText(const QString& text);
    void SetOwnerId(int id);
    void CloseReference();

    // The field's display text (the element's name or code) and the choice written back.
    QString FieldGetText();
    void FieldSetText();
    void ctDBComboBoxChange();
    // The text of the current element of the reference (name, or code when presented by code).
    QString ElementText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillItems();
    void AddDeletedCondition();
    bool ByCode() const;
    QPointer<TDnDataSet> FDataSet;
    QString FField;
    bool FResized = false;
    bool FSetting = false;
};
