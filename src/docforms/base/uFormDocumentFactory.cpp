#include "docforms/base/uFormDocumentFactory.h"

#include "docforms/base/uDocBasis.h"

#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QDate>
#include <QWidget>

namespace {

QStringList Keys(std::initializer_list<const char*> codes)
{
    QStringList keys;
    for (const char* code : codes)
        keys << QStringLiteral("et") + QString::fromLatin1(code) + QStringLiteral("DocForm");
    return keys;
}

TBasisFiller& BasisFiller()
{
    static TBasisFiller filler = FillFromBasis;
    return filler;
}

// Copies the stored columns of the source's current record into the target's current record
// (the same kind, so the same columns in the same order).
void CopyColumns(TDnDataSet* source, TDnDataSet* target)
{
    cds::ClientDataSet* from = source->ctClientDataSet1;
    cds::ClientDataSet* to = target->ctClientDataSet1;
    const int n = std::min(from->FieldCount(), to->FieldCount());
    for (int i = 0; i < n; ++i) {
        cds::Field* f = to->Fields(i);
        if (f->Kind() != cds::FieldKind::Data || from->Fields(i)->Kind() != cds::FieldKind::Data)
            continue;
        f->SetValue(from->Fields(i)->AsValue());
    }
}

void SetValue(TDnDataSet* set, const QString& key, const cds::Value& value)
{
    if (set->Columns.FindByName(key.mid(1, key.size() - 1)))
        set->SetFieldValue(key, value);
}

// Mode 5: the document on which the owning journal stands, copied into this new document.
bool CopyFromJournalRow(TDocument* document)
{
    TJournalDoc* journal = document->JournalDoc;
    if (!journal || !journal->MainDataSet)
        return false;
    const int sourceId = RefIdOf(journal->MainDataSet->GetFieldValue(QStringLiteral("_ID_")));
    auto* source = new TDocument(document, document->Kind, sourceId, document->GridLookups, document->AllLookups);
    const bool loaded = source->Loaded && source->JournalRecord->RecordCount() > 0;
    if (loaded) {
        TDnDataSet* j = document->JournalRecord;
        j->Insert();
        CopyColumns(source->JournalRecord, j);
        j->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
        j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString()));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate::currentDate()));
        for (const char* flag : {"_ISPOST_", "_DEL_", "_ISOPL_", "_ISAKTPER_", "_ISAKTPOL_"})
            SetValue(j, QString::fromLatin1(flag), cds::Value(QStringLiteral("0")));
        j->Post();
        const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
        document->Header->Insert();
        CopyColumns(source->Header, document->Header);
        document->Header->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
        document->Header->Post();
        if (document->Rows && source->Rows) {
            cds::ClientDataSet* rows = source->Rows->ctClientDataSet1;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                document->Rows->Insert();
                CopyColumns(source->Rows, document->Rows);
                document->Rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
                document->Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
                document->Rows->Post();
            }
            document->Rows->ctClientDataSet1->First();
        }
    }
    delete source;
    return loaded;
}

}  // namespace

const QList<QPair<QString, QStringList>>& TFormDocumentFactory::KeyTable()
{
    static const QList<QPair<QString, QStringList>> table = {
        {QStringLiteral("TEntriesDocForm"), {QStringLiteral("etEntriesDocForm")}},
        {QStringLiteral("TD1301DocForm"),
         Keys({"D0101", "D0106", "D0401", "D0402", "D0501", "D0502", "D1201", "D1202", "D1203", "D1301", "D1302", "D1303"})},
        {QStringLiteral("TD0102DocForm"), Keys({"D0102", "D0103", "D0104", "D0105", "D0107", "D0108", "D0109"})},
        {QStringLiteral("TD0403DocForm"), Keys({"D0403"})},
        {QStringLiteral("TD0404DocForm"), Keys({"D0404"})},
        {QStringLiteral("TD0503DocForm"), Keys({"D0503"})},
        {QStringLiteral("TD0504DocForm"), Keys({"D0504"})},
        {QStringLiteral("TD0505DocForm"), Keys({"D0505"})},
        {QStringLiteral("TD0601DocForm"), Keys({"D0601"})},
        {QStringLiteral("TD0602DocForm"), Keys({"D0602"})},
        {QStringLiteral("TD0603DocForm"), Keys({"D0603"})},
        {QStringLiteral("TD0701DocForm"), Keys({"D0701"})},
        {QStringLiteral("TD0801DocForm"), Keys({"D0801", "D0802", "D0805", "D0806"})},
        {QStringLiteral("TD0803DocForm"), Keys({"D0803"})},
        {QStringLiteral("TD0804DocForm"), Keys({"D0804"})},
        {QStringLiteral("TD0807DocForm"), Keys({"D0807"})},
        {QStringLiteral("TD0901DocForm"), Keys({"D0901"})},
        {QStringLiteral("TD1001DocForm"), Keys({"D1001"})},
        {QStringLiteral("TD1101DocForm"), Keys({"D1101", "D1102"})},
        {QStringLiteral("TD1103DocForm"), Keys({"D1103", "D1104", "D1105", "D1106", "D1107"})},
        {QStringLiteral("TD1401DocForm"), Keys({"D1401", "D1501"})},
        {QStringLiteral("TD1601DocForm"), Keys({"D1601", "D1602"})},
        {QStringLiteral("TD1701DocForm"), Keys({"D1701", "D1703"})},
        {QStringLiteral("TD1702DocForm"), Keys({"D1702", "D1704"})},
        {QStringLiteral("TD1801DocForm"), Keys({"D1801"})},
        {QStringLiteral("TD1901DocForm"), Keys({"D1901"})},
        {QStringLiteral("TD2001DocForm"), Keys({"D2001", "D2002", "D2003", "D2101", "D2102", "D2103"})},
        {QStringLiteral("TD2201DocForm"), Keys({"D2201", "D2202"})},
        {QStringLiteral("TD2203DocForm"), Keys({"D2203"})},
        {QStringLiteral("TD2204DocForm"), Keys({"D2204"})},
        {QStringLiteral("TD2205DocForm"), Keys({"D2205"})},
        {QStringLiteral("TD2206DocForm"), Keys({"D2206"})},
        {QStringLiteral("TD2207DocForm"), Keys({"D2207"})},
        {QStringLiteral("TD2208DocForm"), Keys({"D2208"})},
        {QStringLiteral("TD2301DocForm"), Keys({"D2301", "D2602", "D2603"})},
        {QStringLiteral("TD2302DocForm"), Keys({"D2302"})},
        {QStringLiteral("TD2401DocForm"), Keys({"D2401"})},
        {QStringLiteral("TD2501DocForm"), Keys({"D2501", "D2502", "D2503"})},
        {QStringLiteral("TD2601DocForm"), Keys({"D2601"})},
    };
    return table;
}

QString TFormDocumentFactory::ClassOfKey(const QString& key)
{
    for (const auto& entry : KeyTable())
        if (entry.second.contains(key))
            return entry.first;
    return QString();
}

TDocFormCreator TFormDocumentFactory::Register(const QString& className, TDocFormCreator creator)
{
    for (auto& entry : FCreators)
        if (entry.first == className) {
            TDocFormCreator previous = std::move(entry.second);
            entry.second = std::move(creator);
            return previous;
        }
    FCreators.append({className, std::move(creator)});
    return {};
}

void TFormDocumentFactory::Unregister(const QString& className)
{
    for (qsizetype i = 0; i < FCreators.size(); ++i)
        if (FCreators[i].first == className) {
            FCreators.removeAt(i);
            return;
        }
}

bool TFormDocumentFactory::IsInstalled(const QString& className) const
{
    for (const auto& entry : FCreators)
        if (entry.first == className)
            return bool(entry.second);
    return false;
}

QWidget* TFormDocumentFactory::CreateDocumentForm(const QString& key, TCustomDocument* document, const QString& caption,
                                                  int imageIndex, QObject* list)
{
    const QString className = ClassOfKey(key);
    if (className.isEmpty())
        return nullptr;
    TDocFormCreator creator;
    for (const auto& entry : FCreators)
        if (entry.first == className)
            creator = entry.second;
    if (!creator) {
        ShowObjectNotAvailable(caption);
        return nullptr;
    }
    TDocFormParams params;
    params.Document = document;
    params.FormKey = key;
    params.Caption = caption;
    params.ImageIndex = imageIndex;
    params.WindowName = document ? document->WindowName : QString();
    params.SaveFormName = QStringLiteral("DOCUMENT_") + key;
    params.List = list;
    return creator(params);
}

TFormDocumentFactory& FormDocumentFactory()
{
    static TFormDocumentFactory factory;
    return factory;
}

QString DocumentCaption(TDocument* document)
{
    const QString number = DataLayer::ValueText(document->JournalValue(QStringLiteral("_DOCNUM_")));
    const QDate date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    return QStringLiteral("Документ: ") + document->KindTitle + QStringLiteral(" [ N ") + number + QStringLiteral(" от ") +
           (date.isValid() ? date.toString(DnShortDateFormat) : QString()) + QStringLiteral(" ]");
}

void SetBasisFiller(TBasisFiller filler)
{
    BasisFiller() = std::move(filler);
}

bool OpenDocumentForm(TDocument* document, int mode, TDocument* source)
{
    if (!document || !document->Loaded)
        return false;
    document->OpenMode = mode;
    if (TReferenceServices* services = ReferenceServices()) {
        if (!services->CheckReadRight(document->Kind))
            return false;
        if (!services->HasWriteRight(document->Kind)) {
            if (mode == domEdit || mode == domView) {
                document->OpenMode = domView;
            } else {
                ShowMessageBoxStr(QStringLiteral("Вы не имеете прав изменения информации!"),
                                  QStringLiteral("Контроль прав доступа"), MB_ICONERROR);
                return false;
            }
        }
    }
    mode = document->OpenMode;
    TDnDataSet* journal = document->JournalRecord;
    if (mode == domEdit || mode == domView) {
        if (RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))) == 0) {
            ShowMessageBox(QStringLiteral("Ошибка доступа к документу!\rОбновите выборку!"), QStringLiteral("Документ"),
                           MB_ICONERROR);
            return false;
        }
        const bool posted = DataLayer::ValueText(journal->GetFieldValue(QStringLiteral("_ISPOST_"))).trimmed() ==
                            QStringLiteral("1");
        if (mode == domView || posted)
            for (TDnDataSet* set : {document->Rows, document->Header, document->JournalRecord, document->Extra1,
                                    document->Extra2, document->Extra3})
                if (set)
                    set->ctClientDataSet1->SetReadOnly(true);
    }
    if (mode == domCopy && !CopyFromJournalRow(document))
        return false;
    if (mode == domNew || mode == domCopy || mode == domOnBasis) {
        if (mode == domCopy) {
            journal->Edit();
        } else {
            document->Header->Insert();
            document->Header->Post();
            journal->Insert();
        }
        journal->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(document->KindId));
        journal->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(document->KindJournalId));
        QDate date = QDate::currentDate();
        if (mode == domOnBasis && source && document->Kind == QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"))
            date = source->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
        journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
        if (mode != domCopy) {
            TJournalDoc* list = document->JournalDoc;
            int entity = list && list->LegalEntityFilter != -1 ? list->LegalEntityFilter : -1;
            int sector = list && list->SectorFilter != -1 ? list->SectorFilter : -1;
            auto* console = AppConsole();
            if (entity == -1)
                entity = console ? console->DefaultLegalEntityId : (DnDataContext() ? DnDataContext()->DefaultLegalEntity() : 0);
            if (sector == -1)
                sector = console ? console->DefaultUaId : 0;
            journal->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
            SetValue(journal, QStringLiteral("_IDUA_"), cds::Value(sector));
            SetValue(journal, QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
        }
        journal->Post();
        document->ConnectId = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
        if (mode == domOnBasis && source && BasisFiller())
            BasisFiller()(document, source);
    }
    const QString caption = DocumentCaption(document);
    const QString key = QStringLiteral("et") + DocumentFormCode(document->Kind) + QStringLiteral("DocForm");
    // A new document's window is "DOCUMENT_0_": its journal record has no stored id yet.
    const int windowId = (mode == domEdit || mode == domView) ? RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))) : 0;
    if (document->JournalDoc)
        document->WindowName =
            MakeWindowName(document->JournalDoc->WindowName, QStringLiteral("DOCUMENT"), QString::number(windowId));
    else
        document->WindowName = MakeWindowName(QStringLiteral("DOCUMENT"), QString::number(windowId));
    QWidget* form = nullptr;
    try {
        form = FormDocumentFactory().CreateDocumentForm(key, document, caption, document->WindowIcon,
                                                        document->JournalDoc.data());
    } catch (...) {
        delete document;
        return false;
    }
    if (!form)
        return false;
    form->show();
    return true;
}

void RegisterDocumentForms()
{
    // The manual entry's form is asked for by its key through the window factory.
    MDIFormFactory().Register(QStringLiteral("etEntriesDocForm"), [](const TMDIFormParams& params) -> QWidget* {
        return FormDocumentFactory().CreateDocumentForm(QStringLiteral("etEntriesDocForm"),
                                                        qobject_cast<TCustomDocument*>(params.Owner),
                                                        params.Caption, params.ImageIndex, nullptr);
    });
    // Documents opened by their journal record id (the protocol, links in texts).
    SetDocumentOpener([](int journalId, int mode) {
        auto* document = new TDocument(nullptr, QString(), journalId, true, false);
        if (!document->Loaded || document->JournalRecord->RecordCount() == 0 || !OpenDocumentForm(document, mode))
            delete document;
    });
}
