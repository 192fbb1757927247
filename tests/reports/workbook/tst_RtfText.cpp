// RTF of the rich-text editor: what we write reads back with the same text and formats, and reads
// in unrtf with the same text; hand-written and LibreOffice-written RTF read with their code pages,
// escapes, formats and skipped parts; damaged RTF is refused.
#include "reports/workbook/tWorkbookFixture.h"

#include "reports/workbook/uRtfText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

namespace {

// Drives uRtfText through QTextDocument in both directions: a document built with a cursor is
// written to RTF bytes, the bytes are read into a second document, and both are flattened by Runs
// into lists that can be compared run by run. RunWith picks one run out of that list by its text,
// and RawText gives the characters of a whole document. The other tests hand ReadRtf literal or
// stored RTF, or pass WriteRtf's output to an outside program. Each test makes its own documents,
// so the tests can run in any order.
struct TRun {
    QString Text;
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    double Size = 0;        // points, 0: not checked
    QString Family;         // empty: not checked
    QColor Color;           // invalid: none
};

// The document's runs, one per fragment.
QList<TRun> Runs(const QTextDocument& doc)
{
    // A fragment is a stretch of one paragraph with one character format, and neighbours of equal
    // format count as one. The list therefore shows where formats change, not how many insertions
    // made the text; an empty paragraph adds nothing to it.
    QList<TRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            TRun r;
            r.Text = it.fragment().text();
            // DemiBold (600) and heavier count as bold, so a bold run need not come back with
            // exactly the weight it was written with.
            r.Bold = f.fontWeight() >= QFont::DemiBold;
            r.Italic = f.fontItalic();
            r.Underline = f.fontUnderline();
            r.Strike = f.fontStrikeOut();
            // Gives 0 when the run's format has no point size of its own.
            r.Size = f.fontPointSize();
            const QStringList families = f.fontFamilies().toStringList();
            r.Family = families.isEmpty() ? QString() : families.first();
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                r.Color = f.foreground().color();
            runs << r;
        }
    return runs;
}

// The text with its line breaks and no-break spaces as they are; paragraphs end with "\n".
QString RawText(const QTextDocument& doc)
{
    // toPlainText would turn a line separator into "\n" and a no-break space into an ordinary
    // space, so \line could not be told from \par, nor \~ from a blank. Here only the paragraph
    // separator is replaced.
    return doc.toRawText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
}

// The run holding a text.
TRun RunWith(const QTextDocument& doc, const QString& text)
{
    // The first match in document order wins, and the text must lie inside a single run: a phrase
    // split between two formats is not found.
    for (const TRun& r : Runs(doc))
        if (r.Text.contains(text))
            return r;
    // The failure is recorded without stopping the test; the caller goes on with an unformatted
    // TRun, so its later checks may fail too.
    ADD_FAILURE() << "no run with " << text.toStdString();
    return {};
}

QTextCharFormat Format(bool bold, bool italic, bool underline, bool strike, double size, const QString& family,
                       const QColor& color = QColor())
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontStrikeOut(strike);
    f.setFontPointSize(size);
    f.setFontFamilies({family});
    // Without a colour the foreground property stays unset, which Runs reports as an invalid
    // QColor. Setting a brush regardless would make "no colour" look like a chosen one.
    if (color.isValid())
        f.setForeground(color);
    return f;
}

// A text in mixed styles: four paragraphs, three alignments, a bulleted pair, Cyrillic,
// characters outside windows-1251, the characters RTF escapes, a tab and a line break.
void BuildMixed(QTextDocument& doc)
{
    // The fallbacks in the round-trip test, 10 points and Liberation Sans, repeat this font;
    // change them together.
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Акт сверки "), Format(false, false, false, false, 12, QStringLiteral("Liberation Serif")));
    c.insertText(QStringLiteral("жирный"), Format(true, false, false, false, 12, QStringLiteral("Liberation Serif")));
    c.insertText(QStringLiteral(" и "), Format(false, false, false, false, 12, QStringLiteral("Liberation Serif")));
    c.insertText(QStringLiteral("наклонный"), Format(false, true, false, false, 14, QStringLiteral("Liberation Sans")));
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centre);
    c.insertText(QStringLiteral("Подчёркнутый"), Format(false, false, true, false, 10, QStringLiteral("Liberation Mono")));
    c.insertText(QStringLiteral(" зачёркнутый"), Format(false, false, false, true, 10, QStringLiteral("Liberation Mono")));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    // The line separator keeps "вторая строка" in the same paragraph, so the break adds no block.
    c.insertText(QStringLiteral("Красный {скобки} \\ слэш\tтаб") + QChar(QChar::LineSeparator) + QStringLiteral("вторая строка"),
                 Format(true, true, false, false, 9, QStringLiteral("Liberation Sans"), QColor(255, 0, 0)));
    // "€" and "№" exist in windows-1251, while "✓" and "中文" do not, so one run goes through both
    // ways of writing a character.
    c.insertText(QStringLiteral(" € № ✓ 中文"), Format(false, false, false, false, 9, QStringLiteral("Liberation Sans"),
                                                      QColor(0, 0, 160)));
    // A fresh block format drops the right alignment, which insertBlock() without arguments would
    // carry on. The character format does carry over, so the texts inserted below without a format
    // stay 9 points and dark blue.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Первый пункт"));
    c.createList(QTextListFormat::ListDisc);
    // Without arguments the new block copies the current block format, list membership included,
    // and so becomes the second item of the same list.
    c.insertBlock();
    c.insertText(QStringLiteral("Второй пункт"));
    // The empty block format takes the last paragraph out of the list.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Конец"));
}

TEST(RtfText, WrittenTextReadsBackWithItsTextsAndFormats)
{
    QTextDocument doc;
    BuildMixed(doc);
    const QByteArray rtf = uRtfText::WriteRtf(doc);
    // Cyrillic goes both as a \u escape and as its windows-1251 byte; a character outside the code
    // page as the escape with "?".
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    // "А" is U+0410, decimal 1040, and its windows-1251 byte is 0xC0.
    EXPECT_TRUE(rtf.contains("\\u1040\\'c0")) << rtf.constData();   // "А"
    EXPECT_TRUE(rtf.contains("\\u10003?"));                          // "✓"
    EXPECT_TRUE(rtf.contains("\\{\\'d1\\u1082") || rtf.contains("\\{"));

    QTextDocument back;
    QString error;
    ASSERT_TRUE(uRtfText::ReadRtf(rtf, back, &error)) << error.toStdString();
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // Must stop the test on a mismatch: the loop over the paragraphs below indexes aligns, which
    // has exactly the six entries BuildMixed needs.
    ASSERT_EQ(back.blockCount(), doc.blockCount());

    const QList<TRun> expected = Runs(doc);
    const QList<TRun> got = Runs(back);
    // Guards got[i] below, and also requires the reader to split the text at the same format
    // changes as the source.
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].Text.toStdString());
        EXPECT_EQ(got[i].Text, expected[i].Text);
        EXPECT_EQ(got[i].Bold, expected[i].Bold);
        EXPECT_EQ(got[i].Italic, expected[i].Italic);
        EXPECT_EQ(got[i].Underline, expected[i].Underline);
        EXPECT_EQ(got[i].Strike, expected[i].Strike);
        // A run without a size or family of its own is expected to come back with the document's
        // default font spelled out.
        EXPECT_EQ(got[i].Size, expected[i].Size > 0 ? expected[i].Size : 10);
        EXPECT_EQ(got[i].Family, expected[i].Family.isEmpty() ? QStringLiteral("Liberation Sans") : expected[i].Family);
        EXPECT_EQ(got[i].Color, expected[i].Color);
    }
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft,
                                    Qt::AlignLeft};
    int i = 0;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next(), ++i) {
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, aligns[i]) << i;
        // Blocks 3 and 4, counted from 0, are the bulleted pair.
        EXPECT_EQ(b.textList() != nullptr, i == 3 || i == 4) << i;
    }
    // The same list object for both items: two separate lists of one item each would pass the loop
    // above but fail here.
    EXPECT_EQ(back.begin().next().next().next().textList(), back.begin().next().next().next().next().textList());

    // Written again, the text gives the same bytes.
    EXPECT_EQ(QString::fromLatin1(uRtfText::WriteRtf(back)), QString::fromLatin1(rtf));
}

TEST(RtfText, HandWrittenTextsReadWithTheirCodePagesEscapesAndSkippedParts)
{
    struct TCase {
        const char* Name;
        QByteArray Rtf;
        QString Text;
    };
    const TCase cases[] = {
        {"windows-1251 bytes of a Cyrillic font",
         "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
         QStringLiteral("Привет")},
        {"\\u escapes with a one-character fallback",
         "{\\rtf1\\ansi\\uc1 \\u1052?\\u1080?\\u1088?}", QStringLiteral("Мир")},
        {"\\u escapes with a byte fallback and \\uc2",
         "{\\rtf1\\ansi\\ansicpg1251{\\uc2 \\u1044\\'c4\\'c4a}b}", QStringLiteral("Дab")},
        {"\\uc0 and a negative escape", "{\\rtf1\\uc0 \\u-4064 \\u1071}", QString(QChar(0xF020)) + QStringLiteral("Я")},
        {"the skip ends with the group", "{\\rtf1{\\uc3\\u1071}xyz}", QStringLiteral("Яxyz")},
        {"western font reads windows-1252", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Times;}}\\f0 caf\\'e9}",
         QStringLiteral("café")},
        {"document code page for a font without charset",
         "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Times;}}\\f0 \\'e0}", QStringLiteral("а")},
        {"skipped destinations",
         "{\\rtf1{\\info{\\title Заголовок}}{\\stylesheet{\\s0 Normal;}}{\\*\\generator Writer;}{\\*\\anything x}"
         "{\\header Шапка}{\\pict\\bin4 {}}x}A{\\*\\pn\\pnlvlblt{\\pntxtb x}}B}",
         QStringLiteral("AB")},
        {"field result shown, instruction skipped",
         "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt site}} now}", QStringLiteral("see site now")},
        {"symbols and escaped characters",
         "{\\rtf1 a\\tab b\\line c\\~d\\emdash e\\{\\}\\\\\\bullet\\-f}",
         QStringLiteral("a\tb") + QChar(QChar::LineSeparator) + QStringLiteral("c") + QChar(QChar::Nbsp)
             + QStringLiteral("d\u2014e{}\\\u2022f")},
        {"paragraphs, trailing mark dropped", "{\\rtf1 one\\par two\\par\r\n}", QStringLiteral("one\ntwo")},
        {"line ends inside the text are not text", "{\\rtf1 one\r\ntwo}", QStringLiteral("onetwo")},
        {"text after the end is ignored", "{\\rtf1 done}\0\0garbage", QStringLiteral("done")},
    };
    for (const TCase& c : cases) {
        QTextDocument doc;
        QString error;
        ASSERT_TRUE(uRtfText::ReadRtf(c.Rtf, doc, &error)) << c.Name << ": " << error.toStdString();
        EXPECT_EQ(RawText(doc), c.Text) << c.Name;
    }
}

TEST(RtfText, FormatsFollowGroupsPlainAndParagraphWords)
{
    // One space after a control word only ends the word; a second one is text, hence the doubled
    // spaces. The colour table opens with an empty entry, number 0, so \cf1 is the green one. The
    // inner group inherits \b from the outer one, and both formats end with their groups.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red0\\green128\\blue0;}"
        "\\pard\\qc\\fs28 {\\b bold {\\i both}} \\ul under\\ulnone  \\cf1 green\\plain  plain\\par "
        "\\pard\\qj\\li720\\fi-360 \\f1\\strike gone\\strike0  kept}";
    QTextDocument doc;
    ASSERT_TRUE(uRtfText::ReadRtf(rtf, doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("bold both under green plain\ngone kept"));
    TRun r = RunWith(doc, QStringLiteral("bold"));
    EXPECT_TRUE(r.Bold);
    EXPECT_FALSE(r.Italic);
    // \fs counts half-points: 28 / 2 = 14.
    EXPECT_EQ(r.Size, 14);
    EXPECT_EQ(r.Family, QStringLiteral("Arial"));
    r = RunWith(doc, QStringLiteral("both"));
    EXPECT_TRUE(r.Bold && r.Italic);
    EXPECT_TRUE(RunWith(doc, QStringLiteral("under")).Underline);
    EXPECT_FALSE(RunWith(doc, QStringLiteral("under")).Bold);
    EXPECT_EQ(RunWith(doc, QStringLiteral("green")).Color, QColor(0, 128, 0));
    EXPECT_FALSE(RunWith(doc, QStringLiteral("green")).Underline);
    // \plain drops the colour and the 14 points set before it, going back to RTF's default of 24
    // half-points, which is 12 points.
    r = RunWith(doc, QStringLiteral("plain"));
    EXPECT_FALSE(r.Color.isValid());
    EXPECT_EQ(r.Size, 12);
    r = RunWith(doc, QStringLiteral("gone"));
    EXPECT_TRUE(r.Strike);
    EXPECT_EQ(r.Family, QStringLiteral("Courier New"));
    EXPECT_FALSE(RunWith(doc, QStringLiteral("kept")).Strike);
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextBlockFormat second = doc.begin().next().blockFormat();
    EXPECT_EQ(second.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // Twips become pixels at 96 per inch: 720 twips are half an inch, so 48, and \fi-360 likewise
    // gives -24, a hanging first line.
    EXPECT_EQ(second.leftMargin(), 48);
    EXPECT_EQ(second.textIndent(), -24);
}

TEST(RtfText, DamagedTextsAreRefusedAndLeaveNothing)
{
    struct TCase {
        const char* Name;
        QByteArray Rtf;
    };
    // The 20000 nested groups are all closed, so that case can fail only for its depth. The binary
    // case gives its length explicitly, because an array made from the bare literal would end at
    // the leading zero byte and be empty.
    const TCase cases[] = {
        {"empty", ""},
        {"plain text", "Просто текст"},
        {"no header", "{\\rtf"},
        {"cut before the last brace", "{\\rtf1\\ansi {\\b bold} and more"},
        {"cut inside a group", "{\\rtf1 {\\fonttbl{\\f0 Arial;"},
        {"cut inside an escape", "{\\rtf1 text\\'c"},
        {"a closing brace too many", "}{\\rtf1 x}"},
        {"nested too deep", "{\\rtf1 " + QByteArray(20000, '{') + QByteArray(20000, '}') + "}"},
        {"binary", QByteArray("\x00\x01\x02{\\rtf1}", 11)},
    };
    for (const TCase& c : cases) {
        QTextDocument doc;
        // Text put in beforehand shows that a refusal empties the document, leaving neither the
        // former content nor the part read before the damage.
        QTextCursor(&doc).insertText(QStringLiteral("старый текст"));
        QString error;
        EXPECT_FALSE(uRtfText::ReadRtf(c.Rtf, doc, &error)) << c.Name;
        EXPECT_FALSE(error.isEmpty()) << c.Name;
        EXPECT_TRUE(doc.isEmpty()) << c.Name;
    }
}

TEST(RtfText, WrittenTextReadsInUnrtfWithTheSameText)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    QTextCursor c(&doc);
    // No line of this document begins or ends with a blank, which lets the comparison at the end
    // trim unrtf's lines without hiding a difference.
    c.insertText(QStringLiteral("Счёт-фактура № 15 "), Format(true, false, false, false, 12, QStringLiteral("Arial")));
    c.insertText(QStringLiteral("от 1 марта"), Format(false, true, true, false, 10, QStringLiteral("Times New Roman"),
                                                      QColor(200, 0, 0)));
    c.insertBlock();
    c.insertText(QStringLiteral("Поставщик: ООО \"Ромашка\" {филиал}"));
    c.insertBlock();
    c.insertText(QStringLiteral("Итого 1 250,50 руб."));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("текст.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(uRtfText::WriteRtf(doc));
    // Closing flushes the buffered bytes to disk before unrtf opens the file.
    f.close();
    // unrtf's text output keeps only the low byte of a \u escape; its HTML output gives every
    // character as a numeric entity.
    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), path});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Drops the HTML head, so nothing in it is taken for document text.
    html = html.mid(html.indexOf(QLatin1String("<body>")));
    // Line breaks are saved before the tags go, and the tags go before entities are decoded. In
    // another order lines would run together, or a decoded "<" could be removed as the start of a
    // tag.
    html.replace(QRegularExpression(QStringLiteral("<br\\s*/?>")), QStringLiteral("\n"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QString text;
    // Group 1 is the entity's name, group 2 the digits of a numeric one: "&#1040;" gives "#1040"
    // and "1040", which becomes "А".
    const QRegularExpression entity(QStringLiteral("&(#(\\d+)|amp|lt|gt|quot);"));
    qsizetype last = 0;
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the plain text between the previous entity and this one; last marks where the
        // uncopied part begins.
        text += html.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        text += name == QLatin1String("amp")    ? QStringLiteral("&")
                : name == QLatin1String("lt")   ? QStringLiteral("<")
                : name == QLatin1String("gt")   ? QStringLiteral(">")
                : name == QLatin1String("quot") ? QStringLiteral("\"")
                                                : QString(QChar(char16_t(m.captured(2).toInt())));
        last = m.capturedEnd();
    }
    // The rest after the last entity, or the whole text if there was none.
    text += html.mid(last);
    QStringList lines;
    // Blank lines come from the HTML layout and are dropped; the document has no empty paragraph
    // that could get lost with them.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    EXPECT_EQ(lines, doc.toPlainText().split(QLatin1Char('\n')));
}

TEST(RtfText, TextWrittenByLibreOfficeOpensWithItsTextBoldAndItalic)
{
    // The path is built from the source folder compiled in, so the test does not depend on the
    // working directory.
    QFile f(QStringLiteral(DN_SOURCE_DIR "/tests/reports/workbook/data/libreoffice.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(uRtfText::ReadRtf(f.readAll(), doc, &error)) << error.toStdString();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Акт сверки жирный текст и наклонный текст.\n"
                                                "Подчёркнутый по центру\n"
                                                "Красный Latin words 123"));
    // The whole phrase has to sit in one run: a reader that gave its pieces differing formats
    // would fail here even with the right text.
    TRun r = RunWith(doc, QStringLiteral("жирный текст"));
    EXPECT_TRUE(r.Bold);
    EXPECT_FALSE(r.Italic);
    r = RunWith(doc, QStringLiteral("наклонный текст"));
    EXPECT_TRUE(r.Italic);
    EXPECT_FALSE(r.Bold);
    r = RunWith(doc, QStringLiteral("Акт сверки"));
    EXPECT_FALSE(r.Bold || r.Italic);
    EXPECT_TRUE(RunWith(doc, QStringLiteral("Подчёркнутый")).Underline);
    EXPECT_EQ(RunWith(doc, QStringLiteral("Красный")).Color, QColor(255, 0, 0));
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

} // namespace
