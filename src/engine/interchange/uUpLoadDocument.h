#pragma once
// The writer of institution exchange files: one estimate, debts, proposed-limits or utilities-debts
// document written as windows-1251 lines of "name=value" in blocks (header, "&&&", per row the
// attributes, "###", the indicators, "@@@", and "$$$" at the end), every line ended by CR LF. The
// columns that travel and their names come from the KIND texts of the rows table: "<NAME>" an
// attribute, "[NAME]" an indicator, in dictionary order.
//
// A caller creates the writer, calls Upload once, reads FFolder and FFileName (success) or
// FErrorText and FCancelled (failure) and frees it. Nothing reaches the disk before the whole file
// is built: it is written under a temporary name in the chosen folder and renamed over an older
// file of its name only when complete.

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TDocument;
class TDnDataSet;

namespace Interchange {

class TUpLoadDocument : public QObject
{
    Q_OBJECT
public:
    explicit TUpLoadDocument(QObject* owner = nullptr);
    ~TUpLoadDocument() override;

    // Writes the document's file; false with FErrorText set (FCancelled when the user cancelled the
    // choice of the folder, the caller then says nothing).
    bool Upload(TDocument* document);

    TDocument* FDocument = nullptr;
    QString FInstitutionCode;
    QDate FReportDate;
    QString FFileName;
    QString FFolder;        // ends with "/"; when set before Upload no folder is asked for
    QString FErrorText;
    bool FCancelled = false;
    QStringList FLines;
    QStringList FAttributes;   // "NAME=_FIELD_"
    QStringList FIndicators;

    // The header lines and "&&&"; false when the rows table has no attribute or no indicator column.
    bool BuildHeader();
    // The blocks of the rows of the document's kind; false with FErrorText set.
    bool WriteEstimateBody();
    bool WriteDebtsBody();
    bool WriteProposedLimitsBody();
    bool WriteUtilityDebtsBody();
    // Asks for the folder (unless FFolder is set), appends "$$$" and writes the file.
    bool SaveToFolder();

    // The file's form code and name prefix of an exchange kind (empty for any other kind).
    static QString FormCodeOfKind(const QString& kind);
    static QString PrefixOfKind(const QString& kind);
    // The file name: prefix, "yymmdd" (the date itself for the estimate, the month's last day for
    // the others), ".", the institution code.
    static QString FileNameOf(const QString& kind, const QDate& date, const QString& institutionCode);
    // An indicator as "0.00": two decimals, "." as the point, a leading "-" for negative values.
    static QString IndicatorText(double value);
    // The program version text the file carries in "Версия" (the reader compares with the same).
    static QString OwnVersionText();

    // The choice of the folder: caption, start folder; the folder chosen, or empty with *cancelled
    // set. The windows install the system's folder dialog; tests put their answer here. Empty
    // route: the choice is confirmed with nothing chosen (the output-forms folder).
    using TChooseFolder = std::function<QString(const QString& caption, const QString& start, bool* cancelled)>;
    static TChooseFolder& ChooseFolderRoute();

private:
    // One routine for the four kinds: checkParty looks the row's counterparty up; limits adds the
    // "ЛИМИТЫ=" line; npp separates "№ п/п" from the number by a blank.
    bool WriteBody(bool checkParty, bool limits, bool blankBeforeNpp);
    // A value the receiver could not read back (a line break, a leading marker, a character the code
    // page lacks) refuses the upload with the row and the attribute named.
    bool CheckValue(const QString& value, int npp, const QString& name);
    // The code of the element of the book with the id, read once per book.
    QString CodeOf(const QString& tableKey, int id);
    QHash<QString, QHash<int, QString>> FCodes;
};

}  // namespace Interchange
