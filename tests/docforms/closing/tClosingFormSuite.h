#pragma once
// The suite of a closing form test: the document forms and the closing forms registered, every
// right granted, the forms closed at the end; a button pressed with the answers queued; a print of
// a document read back from its PDF.

#include "docforms/closing/uClosingFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"

#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "platform/sheetview/uSheetPrint.h"
#include "platform/workbook/uF1Book.h"
#include "reports/printforms/uDocumentPrinting.h"
#include "reports/printforms/uPrintFormsRegistration.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <functional>
#include <memory>

// What a print of a document shows: `print` starts it (the program's templates, the filled book
// caught where the editor window would show it) and says whether a form was shown; the book is
// rendered to a PDF in the folder by the program's page renderer and read back by pdftotext, blanks
// collapsed. False when nothing was shown or the PDF was not made; `words` stays empty when
// pdftotext is not installed.
inline bool PrintedWords(const std::function<bool()>& print, const QString& folder, QString& words)
{
    words.clear();
    TDnF1BookEnvironment environment;
    environment.FormsDir = [] { return QStringLiteral(DN_SOURCE_DIR "/data/templates/"); };
    TDnF1BookEnvironmentScope scope(environment);
    InstallDocumentPrinting();
    std::unique_ptr<TF1Book61> printed;
    const QString vts = QDir(folder).filePath(QStringLiteral("printed.vts"));
    const auto previous = TDocumentPrinting::SetShowHook([&](DnF1Book& book, const QString&) {
        book.WriteEx(vts, F1::FileVTS);
        printed = std::make_unique<TF1Book61>();
        int type = 0;
        printed->ReadEx(vts, type);
    });
    const bool shown = print();
    TDocumentPrinting::SetShowHook(previous);
    if (!shown || !printed)
        return false;
    const QString pdf = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    if (!uSheetPrint::TSheetPrinter(*printed, 1).PrintToPdf(pdf))
        return false;
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return true;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    words = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    return true;
}

template <typename T>
class TClosingFormSuite : public T
{
protected:
    void SetUp() override
    {
        T::SetUp();
        RegisterDocumentForms();
        RegisterClosingForms();
        this->Host().ReadRightHook = nullptr;
        this->Host().WriteRightHook = nullptr;
    }
    void TearDown() override
    {
        tFormsFixture::CloseForms();
        T::TearDown();
    }

public:
    // Presses a button with the answers queued; the questions asked.
    static QStringList Press(TCustomDocumentForm* form, const char* button, const QList<int>& answers)
    {
        TScriptedMessageBoxes boxes;
        for (int a : answers)
            boxes.Queue(a);
        EXPECT_TRUE(tFormsFixture::Press(form, button));
        boxes.DiscardPending();
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        return asked;
    }
};
