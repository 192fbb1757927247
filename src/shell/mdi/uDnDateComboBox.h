#pragma once
// TDBDnDateComboBox: a drop-down list of months ("MM.yyyy") for a date field. Choosing a month
// stores its first day (a field already in that month keeps its day); the empty first item stores
// null.

#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QPointer>

namespace cds { class ClientDataSet; class Field; }

class TDBDnDateComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBDnDateComboBox(QWidget* parent = nullptr);

    // The data link: a data set and a field name; the months are filled once both are set.
    void SetDataSource(cds::ClientDataSet* set);
    void SetDataField(const QString& field);
    cds::ClientDataSet* DataSource() const { return FSet; }
    QString DataField() const { return FField; }

    QDate MinDate() const { return FMin; }
    QDate MaxDate() const { return FMax; }
    void SetMinDate(const QDate& d);
    void SetMaxDate(const QDate& d);
    bool NullOnError = false;
    int DnAutoCompleteDelay = 500;
    // The day the default range is counted from (today unless a test sets it).
    QDate Today;

    void FillMonths(const QDate& min, const QDate& max);
    // Shows the field's value.
    void DataChange();
    // Writes the chosen month into the field (only while the data set is being edited).
    void UpdateFieldFromText();
    // The user's choice of an item: the record is edited and the field written.
    void ChooseIndex(int index);
    // A typed character of the search (true when an item was found).
    bool TypeChar(QChar c, qint64 msSinceLastKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    cds::Field* Field() const;
    QPointer<cds::ClientDataSet> FSet;
    QString FField;
    QDate FMin, FMax;
    QString FSearch;
    QElapsedTimer FLastKey;
    bool FUpdating = false;
};
