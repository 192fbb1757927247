// Reading Excel 97 (BIFF8) and Excel 5/95 (BIFF5) workbooks.
#include "platform/xls/uCompoundFile.h"
#include "platform/xls/uXlsCommon.h"
#include "platform/xls/uXlsFile.h"
#include "platform/xls/uXlsFormula.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>

namespace uXlsFile {

using namespace uXlsBook;
using namespace uXlsCommon;

namespace {

[[noreturn]] void xlsReadDamaged()
{
    throw EXlsError(QStringLiteral("Файл книги Excel повреждён или имеет неизвестный формат."));
}

struct TXlsRecord {
    quint16 Type = 0;
    QByteArray Body;
    std::vector<QByteArray> Continues;  // bodies of the CONTINUE records that follow
    qsizetype Offset = 0;
};

class TXlsRecordReader {
public:
    explicit TXlsRecordReader(const QByteArray& d) : D(d) {}
    void Seek(qsizetype pos) { P = pos; }
    bool AtEnd() const { return P + 4 > D.size(); }
    bool Next(TXlsRecord& r)
    {
        if (AtEnd())
            return false;
        r.Offset = P;
        r.Type = GetU16(D, P);
        const quint16 len = GetU16(D, P + 2);
        if (P + 4 + len > D.size())
            xlsReadDamaged();
        r.Body = D.mid(P + 4, len);
        P += 4 + len;
        r.Continues.clear();
        while (P + 4 <= D.size() && GetU16(D, P) == rtContinue) {
            const quint16 l = GetU16(D, P + 2);
            if (P + 4 + l > D.size())
                xlsReadDamaged();
            r.Continues.push_back(D.mid(P + 4, l));
            P += 4 + l;
        }
        return true;
    }

private:
    const QByteArray& D;
    qsizetype P = 0;
};

// Reads texts across a record and its CONTINUE parts (the shared string table).
class TXlsSegmentReader {
public:
    explicit TXlsSegmentReader(const TXlsRecord& r) : R(r) {}
    bool AtEnd() const { return Seg >= 1 + R.Continues.size() || (Seg == R.Continues.size() && P >= Cur().size()); }
    quint8 U8()
    {
        Ensure(1);
        return quint8(Cur().at(P++));
    }
    quint16 U16()
    {
        Ensure(2);
        const quint16 v = GetU16(Cur(), P);
        P += 2;
        return v;
    }
    quint32 U32()
    {
        Ensure(4);
        const quint32 v = GetU32(Cur(), P);
        P += 4;
        return v;
    }
    void Skip(qsizetype n)
    {
        while (n > 0) {
            if (P >= Cur().size())
                NextSeg();
            const qsizetype k = std::min(n, Cur().size() - P);
            P += k;
            n -= k;
        }
    }
    QString Text(int chars, bool wide)
    {
        QString s;
        s.reserve(chars);
        while (chars > 0) {
            if (P >= Cur().size()) {
                NextSeg();
                wide = U8() & 1;  // a text that goes on repeats its flags
            }
            const int size = wide ? 2 : 1;
            const int n = std::min<qsizetype>(chars, (Cur().size() - P) / size);
            if (n <= 0)
                xlsReadDamaged();
            for (int i = 0; i < n; ++i) {
                s += wide ? QChar(GetU16(Cur(), P)) : QChar(quint8(Cur().at(P)));
                P += size;
            }
            chars -= n;
        }
        return s;
    }

private:
    const TXlsRecord& R;
    std::size_t Seg = 0;
    qsizetype P = 0;
    const QByteArray& Cur() const { return Seg == 0 ? R.Body : R.Continues[Seg - 1]; }
    void NextSeg()
    {
        if (Seg >= R.Continues.size())
            xlsReadDamaged();
        ++Seg;
        P = 0;
    }
    void Ensure(qsizetype n)
    {
        if (P + n > Cur().size()) {
            if (P != Cur().size())
                xlsReadDamaged();
            NextSeg();
            if (n > Cur().size())
                xlsReadDamaged();
        }
    }
};

class TXlsReader {
public:
    explicit TXlsReader(const QByteArray& stream) : S(stream) {}
    TXlsWorkbook Run(int* fileType);

private:
    const QByteArray& S;
    bool Biff8 = true;
    QStringDecoder Dec{"windows-1251"};
    TXlsWorkbook Book;
    std::vector<TXlsFont> Fonts;
    std::vector<int> FontColors;
    std::map<int, QString> NumFmts;
    std::vector<int> XfFormat;               // XF index -> format in the book
    struct TRawXf { int Font, NumFmt; TXlsFormat F; quint32 Raw1 = 0, Raw2 = 0; quint16 Raw3 = 0; int Lc, Rc, Tc, Bc, Fore, Back; };
    std::vector<TRawXf> Xfs;
    std::vector<QColor> Palette = DefaultPalette();
    std::vector<QString> Sst;
    std::vector<std::pair<qsizetype, bool>> SheetOffsets;  // offset, is a worksheet
    std::vector<int> ExternSheets;           // BIFF8: XTI -> sheet index
    std::vector<QString> Extern5;            // BIFF5: EXTERNSHEET names
    struct TRawName { QString Name; int Builtin = -1; int Scope = -1; QByteArray Tokens; };
    std::vector<TRawName> RawNames;

    QString Str(const QByteArray& b, qsizetype& pos, bool len16)
    {
        int n;
        if (len16) { n = GetU16(b, pos); pos += 2; }
        else { if (pos >= b.size()) xlsReadDamaged(); n = quint8(b.at(pos)); pos += 1; }
        if (!Biff8) {
            if (pos + n > b.size())
                xlsReadDamaged();
            const QString s = Dec.decode(b.mid(pos, n));
            pos += n;
            return s;
        }
        if (pos >= b.size()) {
            if (n == 0)
                return {};
            xlsReadDamaged();
        }
        const quint8 flags = quint8(b.at(pos++));
        int runs = 0;
        qsizetype ext = 0;
        if (flags & 0x08) { runs = GetU16(b, pos); pos += 2; }
        if (flags & 0x04) { ext = GetU32(b, pos); pos += 4; }
        const int size = (flags & 1) ? 2 : 1;
        if (pos + qsizetype(n) * size > b.size())
            xlsReadDamaged();
        QString s;
        if (size == 2)
            s = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + pos), n);
        else
            s = QString::fromLatin1(b.constData() + pos, n);
        pos += qsizetype(n) * size + qsizetype(runs) * 4 + ext;
        return s;
    }

    int FormatOfXf(int xf)
    {
        if (xf < 0 || xf >= int(XfFormat.size()))
            return 0;
        return XfFormat[xf];
    }
    void Globals();
    void ResolveFormats();
    void ReadSheet(TXlsSheet& sheet, int index, qsizetype offset);
    void ResolveNames();
    uXlsFormula::TFormulaContext Context();
    void SetNumber(TXlsSheet& s, int r, int c, int xf, double v)
    {
        if (r < 0 || c < 0 || r >= 65536 * 16 || c >= 16384)
            return;
        TXlsCell& cell = s.SetCell(r + 1, c + 1);
        cell.Kind = TXlsCell::ckNumber;
        cell.Number = v;
        cell.Format = FormatOfXf(xf);
    }
    void SetText(TXlsSheet& s, int r, int c, int xf, const QString& t)
    {
        if (r < 0 || c < 0 || r >= 65536 * 16 || c >= 16384)
            return;
        TXlsCell& cell = s.SetCell(r + 1, c + 1);
        cell.Kind = TXlsCell::ckText;
        cell.Text = t;
        cell.Format = FormatOfXf(xf);
    }
};

uXlsFormula::TFormulaContext TXlsReader::Context()
{
    uXlsFormula::TFormulaContext ctx;
    ctx.Biff8 = Biff8;
    ctx.Decoder = &Dec;
    TXlsWorkbook* book = &Book;
    ctx.SheetByName = [book](const QString& n) { return book->SheetIndex(n); };
    if (Biff8) {
        ctx.SheetOfExtern = [this](int ixti) -> QString {
            if (ixti < 0 || ixti >= int(ExternSheets.size()))
                return {};
            const int sh = ExternSheets[ixti];
            return sh >= 0 && sh < int(Book.Sheets.size()) ? Book.Sheets[sh].Name : QString();
        };
    } else {
        ctx.SheetOfExtern = [this](int sheet) -> QString {
            return sheet >= 0 && sheet < int(Book.Sheets.size()) ? Book.Sheets[sheet].Name : QString();
        };
    }
    ctx.NameByIndex = [this](int idx) -> QString {
        if (idx < 1 || idx > int(RawNames.size()))
            return {};
        return RawNames[idx - 1].Name;
    };
    return ctx;
}

void TXlsReader::Globals()
{
    TXlsRecordReader rr(S);
    TXlsRecord r;
    if (!rr.Next(r) || r.Type != rtBof)
        throw EXlsError(QStringLiteral("Файл не является книгой Excel 5/95/97."));
    const quint16 vers = GetU16(r.Body, 0);
    if (vers == 0x0600)
        Biff8 = true;
    else if (vers == 0x0500)
        Biff8 = false;
    else
        throw EXlsError(QStringLiteral("Формат книги Excel не поддерживается (поддерживаются Excel 5/95 и 97)."));
    while (rr.Next(r)) {
        const QByteArray& b = r.Body;
        switch (r.Type) {
        case rtEof:
            return;
        case rtFilePass:
            // Every record after this one is encrypted: read on, it would give garbage for values.
            throw EXlsError(QStringLiteral("Книга Excel зашифрована (защищена паролем на открытие); снимите пароль и сохраните книгу заново."));
        case rtCodePage:
            if (!Biff8) {
                const QByteArray name = CodePageName(GetU16(b, 0));
                Dec = QStringDecoder(name.constData());
                if (!Dec.isValid())
                    Dec = QStringDecoder("windows-1251");
            }
            break;
        case rtFont: {
            TXlsFont f;
            f.Size = GetU16(b, 0) / 20.0;
            const quint16 grbit = GetU16(b, 2);
            f.Italic = grbit & 0x02;
            f.Strikeout = grbit & 0x08;
            const int icv = GetU16(b, 4);
            f.Bold = GetU16(b, 6) >= 700;
            f.Underline = b.size() > 10 && b.at(10) != 0;
            f.CharSet = b.size() > 12 ? quint8(b.at(12)) : 204;
            qsizetype pos = 14;
            f.Name = Str(b, pos, false);
            Fonts.push_back(f);
            FontColors.push_back(icv);
            if (Fonts.size() == 4) {  // index 4 is never used
                Fonts.push_back(f);
                FontColors.push_back(icv);
            }
            break;
        }
        case rtFormat: {
            const int idx = GetU16(b, 0);
            qsizetype pos = 2;
            NumFmts[idx] = Str(b, pos, Biff8);
            break;
        }
        case rtXf: {
            TRawXf x;
            x.Font = GetU16(b, 0);
            x.NumFmt = GetU16(b, 2);
            const quint16 prot = GetU16(b, 4);
            x.F.Locked = prot & 1;
            x.F.Hidden = prot & 2;
            const quint8 align = b.size() > 6 ? quint8(b.at(6)) : 0;
            x.F.HAlign = align & 7;
            x.F.WordWrap = align & 0x08;
            x.F.VAlign = (align >> 4) & 7;
            if (Biff8) {
                x.F.Rotation = b.size() > 7 ? quint8(b.at(7)) : 0;
                x.F.Indent = b.size() > 8 ? quint8(b.at(8)) & 0x0F : 0;
                const quint32 b1 = GetU32(b, 10), b2 = GetU32(b, 14);
                const quint16 c = GetU16(b, 18);
                x.F.Left.Style = b1 & 0xF; x.F.Right.Style = (b1 >> 4) & 0xF;
                x.F.Top.Style = (b1 >> 8) & 0xF; x.F.Bottom.Style = (b1 >> 12) & 0xF;
                x.Lc = (b1 >> 16) & 0x7F; x.Rc = (b1 >> 23) & 0x7F;
                x.Tc = b2 & 0x7F; x.Bc = (b2 >> 7) & 0x7F;
                x.F.Pattern = (b2 >> 26) & 0x3F;
                x.Fore = c & 0x7F; x.Back = (c >> 7) & 0x7F;
            } else {
                const quint32 w1 = GetU32(b, 8), w2 = GetU32(b, 12);
                x.Fore = w1 & 0x7F; x.Back = (w1 >> 7) & 0x7F;
                x.F.Pattern = (w1 >> 16) & 0x3F;
                x.F.Bottom.Style = (w1 >> 22) & 7; x.Bc = (w1 >> 25) & 0x7F;
                x.F.Top.Style = w2 & 7; x.F.Left.Style = (w2 >> 3) & 7; x.F.Right.Style = (w2 >> 6) & 7;
                x.Tc = (w2 >> 9) & 0x7F; x.Lc = (w2 >> 16) & 0x7F; x.Rc = (w2 >> 23) & 0x7F;
            }
            Xfs.push_back(x);
            break;
        }
        case rtPalette: {
            const int n = std::min<int>(GetU16(b, 0), 56);
            for (int i = 0; i < n && 2 + 4 * i + 3 <= b.size(); ++i)
                Palette[i] = QColor(quint8(b.at(2 + 4 * i)), quint8(b.at(3 + 4 * i)), quint8(b.at(4 + 4 * i)));
            break;
        }
        case rtBoundSheet: {
            const quint32 off = GetU32(b, 0);
            const quint16 grbit = GetU16(b, 4);
            qsizetype pos = 6;
            TXlsSheet s;
            s.Name = Str(b, pos, false);
            s.Hidden = (grbit & 3) != 0;
            const bool worksheet = ((grbit >> 8) & 0xFF) == 0;
            SheetOffsets.push_back({qsizetype(off), worksheet});
            Book.Sheets.push_back(s);  // other kinds keep the numbering; dropped after reading
            break;
        }
        case rtExternSheet:
            if (Biff8) {
                const int n = GetU16(b, 0);
                QByteArray all = b;
                for (const QByteArray& c : r.Continues)
                    all += c;
                for (int i = 0; i < n && 2 + 6 * i + 6 <= all.size(); ++i)
                    ExternSheets.push_back(qint16(GetU16(all, 2 + 6 * i + 2)));
            } else if (!b.isEmpty()) {
                const int n = quint8(b.at(0));
                Extern5.push_back(Dec.decode(b.mid(2, std::max(0, n - 1))));
            }
            break;
        case rtName: {
            TRawName n;
            const quint16 grbit = GetU16(b, 0);
            const int cch = b.size() > 3 ? quint8(b.at(3)) : 0;
            const int cce = GetU16(b, 4);
            const int itab = GetU16(b, 8);
            n.Scope = itab > 0 ? itab - 1 : -1;
            qsizetype pos = 14;
            if (Biff8) {
                if (pos >= b.size())
                    xlsReadDamaged();
                const bool wide = b.at(pos++) & 1;
                if (pos + cch * (wide ? 2 : 1) > b.size())
                    xlsReadDamaged();
                n.Name = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + pos), cch)
                              : QString::fromLatin1(b.constData() + pos, cch);
                pos += cch * (wide ? 2 : 1);
            } else {
                if (pos + cch > b.size())
                    xlsReadDamaged();
                n.Name = Dec.decode(b.mid(pos, cch));
                pos += cch;
            }
            if (grbit & 0x20) {
                n.Builtin = n.Name.isEmpty() ? -1 : n.Name.at(0).unicode();
            }
            n.Tokens = b.mid(pos, cce);
            RawNames.push_back(n);
            break;
        }
        case rtSst: {
            TXlsSegmentReader sr(r);
            sr.U32();
            const quint32 unique = sr.U32();
            // Each string takes three bytes at least: no more are made room for than the
            // record and its continuations can hold.
            qsizetype bytes = r.Body.size();
            for (const QByteArray& c : r.Continues)
                bytes += c.size();
            Sst.reserve(std::min<qsizetype>(unique, bytes / 3));
            for (quint32 i = 0; i < unique && !sr.AtEnd(); ++i) {
                const int n = sr.U16();
                const quint8 flags = sr.U8();
                int runs = 0;
                quint32 ext = 0;
                if (flags & 0x08) runs = sr.U16();
                if (flags & 0x04) ext = sr.U32();
                Sst.push_back(sr.Text(n, flags & 1));
                sr.Skip(qsizetype(runs) * 4 + ext);
            }
            break;
        }
        default:
            break;
        }
    }
}

void TXlsReader::ResolveFormats()
{
    auto color = [&](int icv) { return PaletteColor(Palette, icv); };
    for (std::size_t i = 0; i < Fonts.size() && i < FontColors.size(); ++i)
        Fonts[i].Color = color(FontColors[i]);
    if (!Fonts.empty())
        Book.Formats.front().Font = Fonts.front();
    XfFormat.reserve(Xfs.size());
    for (TRawXf& x : Xfs) {
        TXlsFormat f = x.F;
        if (x.Font >= 0 && x.Font < int(Fonts.size()))
            f.Font = Fonts[x.Font];
        else if (!Fonts.empty())
            f.Font = Fonts.front();
        auto it = NumFmts.find(x.NumFmt);
        f.NumberFormat = it != NumFmts.end() ? it->second : BuiltinNumberFormat(x.NumFmt);
        if (f.NumberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
            f.NumberFormat == QLatin1String("Standard") || f.NumberFormat == QStringLiteral("Основной"))
            f.NumberFormat = QStringLiteral("General");
        f.Left.Color = f.Left.Style ? color(x.Lc) : QColor();
        f.Right.Color = f.Right.Style ? color(x.Rc) : QColor();
        f.Top.Color = f.Top.Style ? color(x.Tc) : QColor();
        f.Bottom.Color = f.Bottom.Style ? color(x.Bc) : QColor();
        if (f.Pattern) {
            f.PatternColor = color(x.Fore);
            f.PatternBackColor = color(x.Back);
        }
        XfFormat.push_back(Book.AddFormat(f));
    }
    // The default cell format (XF 15) is the book's format 0.
    if (XfFormat.size() > 15 && XfFormat[15] != 0) {
        const int from = XfFormat[15];
        std::swap(Book.Formats[0], Book.Formats[from]);
        for (int& v : XfFormat)
            v = v == from ? 0 : (v == 0 ? from : v);
    }
}

void TXlsReader::ReadSheet(TXlsSheet& s, int index, qsizetype offset)
{
    if (offset < 0 || offset + 4 > S.size())
        xlsReadDamaged();
    TXlsRecordReader rr(S);
    rr.Seek(offset);
    TXlsRecord r;
    if (!rr.Next(r) || r.Type != rtBof)
        xlsReadDamaged();
    int depth = 0;
    int lastFormulaRow = -1, lastFormulaCol = -1;
    bool haveStandardWidth = false;
    const auto ctx = Context();
    while (rr.Next(r)) {
        const QByteArray& b = r.Body;
        if (r.Type == rtBof) { ++depth; continue; }   // an embedded chart or object
        if (r.Type == rtEof) {
            if (depth == 0)
                return;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        switch (r.Type) {
        case rtNumber:
            SetNumber(s, GetU16(b, 0), GetU16(b, 2), GetU16(b, 4), GetF64(b, 6));
            break;
        case rtRk:
            SetNumber(s, GetU16(b, 0), GetU16(b, 2), GetU16(b, 4), RkToDouble(GetU32(b, 6)));
            break;
        case rtMulRk: {
            const int row = GetU16(b, 0), first = GetU16(b, 2);
            const int n = (int(b.size()) - 6) / 6;
            for (int i = 0; i < n; ++i)
                SetNumber(s, row, first + i, GetU16(b, 4 + 6 * i), RkToDouble(GetU32(b, 6 + 6 * i)));
            break;
        }
        case rtLabelSst: {
            const quint32 idx = GetU32(b, 6);
            if (idx >= Sst.size())
                xlsReadDamaged();
            SetText(s, GetU16(b, 0), GetU16(b, 2), GetU16(b, 4), Sst[idx]);
            break;
        }
        case rtLabel:
        case rtRString: {
            qsizetype pos = 6;
            QByteArray all = b;
            for (const QByteArray& c : r.Continues)
                all += c.mid(Biff8 ? 1 : 0);
            SetText(s, GetU16(b, 0), GetU16(b, 2), GetU16(b, 4), Str(all, pos, true));
            break;
        }
        case rtBlank: {
            const int row = GetU16(b, 0), col = GetU16(b, 2);
            if (row < 65536 * 16 && col < 16384)
                s.SetCell(row + 1, col + 1).Format = FormatOfXf(GetU16(b, 4));
            break;
        }
        case rtMulBlank: {
            const int row = GetU16(b, 0), first = GetU16(b, 2);
            const int n = (int(b.size()) - 6) / 2;
            for (int i = 0; i < n && first + i < 16384; ++i)
                s.SetCell(row + 1, first + i + 1).Format = FormatOfXf(GetU16(b, 4 + 2 * i));
            break;
        }
        case rtBoolErr: {
            const int row = GetU16(b, 0), col = GetU16(b, 2);
            if (b.size() < 8)
                xlsReadDamaged();
            TXlsCell& cell = s.SetCell(row + 1, col + 1);
            cell.Format = FormatOfXf(GetU16(b, 4));
            if (b.at(7)) {
                cell.Kind = TXlsCell::ckError;
                static const std::map<int, QString> errs{{0, QStringLiteral("#NULL!")}, {7, QStringLiteral("#DIV/0!")},
                    {15, QStringLiteral("#VALUE!")}, {23, QStringLiteral("#REF!")}, {29, QStringLiteral("#NAME?")},
                    {36, QStringLiteral("#NUM!")}, {42, QStringLiteral("#N/A")}};
                auto it = errs.find(quint8(b.at(6)));
                cell.Text = it == errs.end() ? QStringLiteral("#N/A") : it->second;
            } else {
                cell.Kind = TXlsCell::ckBool;
                cell.Number = b.at(6) ? 1 : 0;
            }
            break;
        }
        case rtFormula: {
            if (b.size() < 20)
                xlsReadDamaged();
            const int row = GetU16(b, 0), col = GetU16(b, 2);
            TXlsCell& cell = s.SetCell(row + 1, col + 1);
            cell.Format = FormatOfXf(GetU16(b, 4));
            const bool special = GetU16(b, 12) == 0xFFFF;
            if (!special) {
                cell.Kind = TXlsCell::ckNumber;
                cell.Number = GetF64(b, 6);
            } else {
                switch (quint8(b.at(6))) {
                case 0: cell.Kind = TXlsCell::ckText; lastFormulaRow = row; lastFormulaCol = col; break;
                case 1: cell.Kind = TXlsCell::ckBool; cell.Number = b.at(8) ? 1 : 0; break;
                case 2: cell.Kind = TXlsCell::ckError; cell.Text = QStringLiteral("#VALUE!"); break;
                default: cell.Kind = TXlsCell::ckText; cell.Text.clear(); break;
                }
            }
            const int cce = GetU16(b, 20);
            QString text;
            if (uXlsFormula::DecompileFormula(b.mid(22, cce), ctx, text))
                cell.Formula = text;
            break;
        }
        case rtString:
            if (lastFormulaRow >= 0) {
                qsizetype pos = 0;
                QByteArray all = b;
                for (const QByteArray& c : r.Continues)
                    all += c.mid(Biff8 ? 1 : 0);
                if (TXlsCell* cell = s.Cell(lastFormulaRow + 1, lastFormulaCol + 1))
                    cell->Text = Str(all, pos, true);
                lastFormulaRow = -1;
            }
            break;
        case rtRow: {
            const int row = GetU16(b, 0) + 1;
            const quint16 h = GetU16(b, 6);
            const quint16 grbit = GetU16(b, 12);
            TXlsRow& ri = s.Rows[row];
            if ((grbit & 0x40) || !(h & 0x8000))
                ri.Height = h & 0x7FFF;
            ri.Hidden = grbit & 0x20;
            ri.Auto = !(grbit & 0x40);
            if ((grbit & 0x80) && (GetU16(b, 14) & 0x0FFF) != 15)
                ri.Format = FormatOfXf(GetU16(b, 14) & 0x0FFF);
            if (ri.Height == s.DefaultRowHeight && ri.Auto)
                ri.Height = -1;
            break;
        }
        case rtColInfo: {
            const int first = GetU16(b, 0), last = std::min<int>(GetU16(b, 2), 255);
            const int width = GetU16(b, 4);
            const quint16 grbit = GetU16(b, 8);
            for (int c = first; c <= last; ++c) {
                TXlsColumn& ci = s.Cols[c + 1];
                ci.Width = ColUnitsToTwips(width);
                ci.Hidden = grbit & 1;
                if (GetU16(b, 6) != 15)
                    ci.Format = FormatOfXf(GetU16(b, 6));
            }
            break;
        }
        case rtDefColWidth:
            if (!haveStandardWidth)
                s.DefaultColWidth = (GetU16(b, 0) * 7 + 5) * 15;
            break;
        case rtStandardWidth:
            haveStandardWidth = true;
            s.DefaultColWidth = ColUnitsToTwips(GetU16(b, 0));
            break;
        case rtDefaultRowHeight:
            if (GetU16(b, 2) > 0)
                s.DefaultRowHeight = GetU16(b, 2);
            break;
        case rtMergedCells: {
            const int n = GetU16(b, 0);
            for (int i = 0; i < n && 2 + 8 * i + 8 <= b.size(); ++i) {
                TXlsRange m{GetU16(b, 2 + 8 * i) + 1, GetU16(b, 6 + 8 * i) + 1, GetU16(b, 4 + 8 * i) + 1,
                            GetU16(b, 8 + 8 * i) + 1};
                if (m.Row2 >= m.Row1 && m.Col2 >= m.Col1 && (m.Row2 > m.Row1 || m.Col2 > m.Col1))
                    s.Merges.push_back(m);
            }
            break;
        }
        case rtHorzBreaks:
        case rtVertBreaks: {
            const int n = GetU16(b, 0);
            const int step = Biff8 ? 6 : 2;
            for (int i = 0; i < n && 2 + step * i + 2 <= b.size(); ++i) {
                const int v = GetU16(b, 2 + step * i) + 1;
                (r.Type == rtHorzBreaks ? s.RowBreaks : s.ColBreaks).push_back(v);
            }
            break;
        }
        case rtHeader:
        case rtFooter:
            if (!b.isEmpty()) {
                qsizetype pos = 0;
                (r.Type == rtHeader ? s.PageSetup.Header : s.PageSetup.Footer) = Str(b, pos, Biff8);
            }
            break;
        case rtLeftMargin: s.PageSetup.LeftMargin = GetF64(b, 0); break;
        case rtRightMargin: s.PageSetup.RightMargin = GetF64(b, 0); break;
        case rtTopMargin: s.PageSetup.TopMargin = GetF64(b, 0); break;
        case rtBottomMargin: s.PageSetup.BottomMargin = GetF64(b, 0); break;
        case rtHCenter: s.PageSetup.CenterHoriz = GetU16(b, 0); break;
        case rtVCenter: s.PageSetup.CenterVert = GetU16(b, 0); break;
        case rtPrintGrid: s.PageSetup.GridLines = GetU16(b, 0); break;
        case rtPrintHeaders: s.PageSetup.RowHeadings = s.PageSetup.ColHeadings = GetU16(b, 0); break;
        case rtWsBool: s.PageSetup.FitToPages = GetU16(b, 0) & 0x0100; break;
        case rtSetup: {
            TXlsPageSetup& p = s.PageSetup;
            const quint16 grbit = GetU16(b, 10);
            if (!(grbit & 0x04)) {
                p.PaperSize = GetU16(b, 0);
                p.Scale = GetU16(b, 2);
                if (!(grbit & 0x40))
                    p.Landscape = !(grbit & 0x02);
            }
            p.StartPage = GetU16(b, 4);
            p.FitWide = GetU16(b, 6);
            p.FitTall = GetU16(b, 8);
            p.AcrossThenDown = grbit & 0x01;
            p.BlackAndWhite = grbit & 0x08;
            p.AutoPageNumber = !(grbit & 0x80);
            if (b.size() >= 32) {
                p.HeaderMargin = GetF64(b, 16);
                p.FooterMargin = GetF64(b, 24);
            }
            if (p.Scale <= 0)
                p.Scale = 100;
            break;
        }
        case rtWindow2: {
            const quint16 g = GetU16(b, 0);
            s.ShowGridLines = g & 0x02;
            s.ShowRowHeading = s.ShowColHeading = g & 0x04;
            s.ShowZeroValues = g & 0x10;
            if (g & 0x0200)
                Book.ActiveSheet = index;
            break;
        }
        case rtPane:
            s.FrozenCols = GetU16(b, 0);
            s.FrozenRows = GetU16(b, 2);
            break;
        case rtDv: {
            // The validation pair travels in the messages: prompt text and error text.
            QByteArray all = b;
            for (const QByteArray& c : r.Continues)
                all += c;
            qsizetype pos = 4;
            QString parts[4];
            for (QString& p : parts) {
                p = Str(all, pos, true);
                if (p == QStringLiteral("\0"))  // an empty text is stored as one zero character
                    p.clear();
            }
            const int cce1 = GetU16(all, pos);
            pos += 4 + cce1;
            const int cce2 = GetU16(all, pos);
            pos += 4 + cce2;
            const int n = GetU16(all, pos);
            pos += 2;
            for (int i = 0; i < n && pos + 8 <= all.size(); ++i, pos += 8) {
                const int r1 = GetU16(all, pos), r2 = GetU16(all, pos + 2), c1 = GetU16(all, pos + 4),
                          c2 = GetU16(all, pos + 6);
                if (qint64(r2 - r1 + 1) * (c2 - c1 + 1) > 100000 || r2 < r1 || c2 < c1 ||
                    s.Validations.size() > 1000000)
                    continue;  // whole columns and the like carry no cell tags
                for (int rr2 = r1; rr2 <= r2; ++rr2)
                    for (int cc = c1; cc <= c2; ++cc)
                        s.Validations[{rr2 + 1, cc + 1}] = {parts[3], parts[2]};
            }
            break;
        }
        default:
            break;
        }
    }
}

void TXlsReader::ResolveNames()
{
    const auto ctx = Context();
    for (const TRawName& n : RawNames) {
        const auto ranges = uXlsFormula::FormulaRanges(n.Tokens, ctx);
        if (n.Builtin == 0x06 || n.Builtin == 0x07) {
            for (const auto& [sheet, rg] : ranges) {
                const int target = n.Scope >= 0 ? n.Scope : sheet;
                if (target < 0 || target >= int(Book.Sheets.size()))
                    continue;
                TXlsSheet& s = Book.Sheets[target];
                if (n.Builtin == 0x06) {
                    s.PrintArea.push_back(rg);
                } else if (rg.Col1 == 1 && rg.Col2 >= 256) {
                    s.PrintTitleRows = rg;
                } else if (rg.Row1 == 1 && rg.Row2 >= 65536) {
                    s.PrintTitleCols = rg;
                } else {
                    s.PrintTitleRows = {rg.Row1, 1, rg.Row2, 256};
                }
            }
            continue;
        }
        if (n.Builtin >= 0)
            continue;
        TXlsName out;
        out.Name = n.Name;
        out.Scope = n.Scope;
        if (ranges.size() == 1) {
            out.Sheet = ranges.front().first;
            out.Range = ranges.front().second;
        } else {
            QString text;
            if (!uXlsFormula::DecompileFormula(n.Tokens, ctx, text))
                continue;
            out.Formula = text;
        }
        Book.Names.push_back(out);
    }
}

TXlsWorkbook TXlsReader::Run(int* fileType)
{
    Globals();
    ResolveFormats();
    for (std::size_t i = 0; i < SheetOffsets.size(); ++i)
        if (SheetOffsets[i].second)
            ReadSheet(Book.Sheets[i], int(i), SheetOffsets[i].first);
    ResolveNames();
    // Chart sheets and macro sheets are not kept.
    for (std::size_t i = SheetOffsets.size(); i-- > 0;)
        if (!SheetOffsets[i].second)
            Book.Sheets.erase(Book.Sheets.begin() + qsizetype(i));
    if (Book.Sheets.empty())
        throw EXlsError(QStringLiteral("В книге Excel нет ни одного листа."));
    if (Book.ActiveSheet >= int(Book.Sheets.size()))
        Book.ActiveSheet = 0;
    if (fileType)
        *fileType = Biff8 ? ftExcel97 : ftExcel5;
    return Book;
}

} // namespace

TXlsWorkbook ReadXls(const QByteArray& data, int* fileType)
{
    try {
        QByteArray stream;
        if (uCompoundFile::IsCompoundFile(data)) {
            uCompoundFile::TCompoundReader cf(data);
            if (cf.HasStream(QStringLiteral("Workbook")))
                stream = cf.ReadStream(QStringLiteral("Workbook"));
            else if (cf.HasStream(QStringLiteral("Book")))
                stream = cf.ReadStream(QStringLiteral("Book"));
            else
                throw EXlsError(QStringLiteral("В файле нет книги Excel."));
        } else if (data.size() >= 8 && GetU16(data, 0) == rtBof) {
            stream = data;
        } else {
            throw EXlsError(QStringLiteral("Файл не является книгой Excel 5/95/97."));
        }
        TXlsReader r(stream);
        return r.Run(fileType);
    } catch (const uCompoundFile::ECompoundFileError& e) {
        throw EXlsError(e.Text);
    } catch (const std::bad_alloc&) {
        throw EXlsError(QStringLiteral("Файл книги Excel повреждён или имеет неизвестный формат."));
    }
}

TXlsWorkbook ReadXlsFile(const QString& path, int* fileType)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EXlsError(QStringLiteral("Не удалось открыть файл \"%1\".").arg(path));
    try {
        return ReadXls(f.readAll(), fileType);
    } catch (const EXlsError& e) {
        throw EXlsError(e.Text + QStringLiteral(": ") + path);
    }
}

} // namespace uXlsFile
