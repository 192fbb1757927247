#include "CdsTestUtil.h"

#include "platform/cds/uCdsTableModel.h"

using namespace cdstest;

// ---------------------------------------------------------------------------------------
// collation

TEST(CdsCollation, RussianOrderIndependentOfTheLocale) {
    // each text sorts before the next one
    const char *ordered[] = {" ",    "-",    "0",    "9",     "a",    "A",     "b",    "z",    "Z",
                             "а",    "А",    "б",    "е",     "Е",    "ё",     "Ё",    "еа",   "ёа",
                             "еб",   "ж",    "Ж",    "я",     "Я",    "яя"};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const QString a = QString::fromUtf8(ordered[i]), b = QString::fromUtf8(ordered[i + 1]);
        SCOPED_TRACE((a + " < " + b).toStdString());
        EXPECT_LT(CompareText(a, b), 0);
        EXPECT_GT(CompareText(b, a), 0);
    }
    struct Case {
        const char *a, *b;
        unsigned flags;
        int sign;
    };
    const Case cases[] = {
        {"ёлка", "ЁЛКА", CompareCaseInsensitive, 0},
        {"ёлка", "елка", CompareCaseInsensitive, 1},
        {"Ёлка", "ель", CompareCaseInsensitive, -1},  // the letters decide before the mark
        {"Ромашка", "ромашка", CompareDefault, 1},
        {"ром", "Ромашка", CompareCaseInsensitive | ComparePartial, 0},
        {"ром", "Ромашка", CompareCaseInsensitive, -1},
        {"Ромашка", "ром", CompareCaseInsensitive | ComparePartial, 1},
        {"", "", CompareDefault, 0},
        {"Straße", "STRASSE", CompareCaseInsensitive, 1},  // no expansions: compared by letters
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " ? " + c.b);
        const int r = CompareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.flags);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST(CdsValue, ConversionsAndComparisons) {
    bool ok = false;
    EXPECT_EQ(Value(" 12,5 ").toDouble(&ok), 12.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Value(2.5).toInt(), 3);
    EXPECT_EQ(Value(-2.5).toInt(), -3);
    EXPECT_EQ(Value("31.01.2008").toDate(), QDate(2008, 1, 31));
    EXPECT_EQ(Value("2008-01-31").toDate(), QDate(2008, 1, 31));
    Value("31.13.2008").toDate(&ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Value("да").toBool());
    Value("может").toBool(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(), Value(""));
    EXPECT_EQ(Value(QDate(2008, 1, 1)), Value(QDateTime(QDate(2008, 1, 1), QTime(0, 0))));
    EXPECT_LT(CompareValues(Value(), Value(0)), 0);
    EXPECT_EQ(Value::fromVariant(QVariant(QStringLiteral("x"))).toString(), "x");
    EXPECT_TRUE(Value::fromVariant(QVariant()).isNull());
    EXPECT_EQ(Value(QDate(2008, 2, 3)).toVariant().toDate(), QDate(2008, 2, 3));
}

// The day of a date-time value is the day it was made of, at either end of the day and far from
// today.
TEST(CdsValue, ADateTimesDayIsItsOwn) {
    const QDateTime cases[] = {
        QDateTime(QDate(2024, 3, 31), QTime(0, 0)),           QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2024, 10, 27), QTime(2, 30)),          QDateTime(QDate(1899, 12, 30), QTime(12, 0)),
        QDateTime(QDate(1601, 1, 1), QTime(0, 0, 0, 1)),        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
    };
    for (const QDateTime &dt : cases) {
        SCOPED_TRACE(dt.toString(Qt::ISODateWithMs).toStdString());
        bool ok = false;
        EXPECT_EQ(Value(dt).toDate(&ok), dt.date());
        EXPECT_TRUE(ok);
        EXPECT_EQ(Value(dt).toDateTime().date(), dt.date());
    }
}

// ---------------------------------------------------------------------------------------
// field objects

TEST(CdsFields, NumberFormats) {
    SetThousandSeparator(QChar(' '));
    struct Case {
        double v;
        const char *format;
        const char *text;
    };
    const Case cases[] = {
        {1234567.891, "###,###,###,##0.00", "1 234 567.89"},
        {0, "###,###,###,##0.00", "0.00"},
        {0, "###,###,###,###.00", ".00"},
        {-1234.5, "###,###,###,##0.00", "-1 234.50"},
        {100.005, "0.00", "100.01"},  // half away from zero
        {-0.004, "0.00", "0.00"},     // rounds to zero: no sign
        {12.5, "0.##", "12.5"},
        {12, "0.##", "12"},
        {5, "0 шт", "5 шт"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);ноль", "ноль"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatNumber(c.v, QString::fromUtf8(c.format)), QString::fromUtf8(c.text));
    }
    SetThousandSeparator(QChar(0x00A0));
}

TEST(CdsFields, DisplayAndEditTextsWithFormatsAndHooks) {
    SetThousandSeparator(QChar(' '));
    auto set = MakeSet({{1, "1", ""}});
    Field *sum = set->FieldByName(u"SUM_");
    sum->displayFormat = "###,###,###,##0.00";
    sum->editFormat = "###,###,###,###.00";
    set->Edit();
    sum->SetText("1 234,5");  // thousand separators dropped, comma taken as the point
    EXPECT_EQ(sum->AsFloat(), 1234.5);
    EXPECT_EQ(sum->DisplayText(), "1 234.50");
    EXPECT_EQ(sum->EditText(), "1 234.50");
    sum->SetText("  ");
    EXPECT_TRUE(sum->IsNull());
    EXPECT_THROW(sum->SetText("abc"), Error);

    sum->displayFormat.clear();
    set->Edit();
    sum->SetValue(1234.5);
    sum->precision = 2;
    EXPECT_EQ(sum->DisplayText(), "1234.50");  // decimals without a format
    sum->precision = 15;
    EXPECT_EQ(sum->DisplayText(), "1234.5");

    Field *del = set->FieldByName(u"DEL_");
    del->OnGetText = [](const Field &f, bool display) {
        if (f.IsNull()) return QStringLiteral("null");
        if (!display) return f.AsString();
        return f.AsString() == "1" ? QStringLiteral("[ x ]") : QStringLiteral("[   ]");
    };
    del->SetValue("1");
    EXPECT_EQ(del->DisplayText(), "[ x ]");
    EXPECT_EQ(del->EditText(), "1");
    EXPECT_EQ(del->AsString(), "1");  // the value itself is untouched

    Field *code = set->FieldByName(u"CODE_");
    code->OnSetText = [](Field &f, const QString &text) {
        f.SetValue(text.trimmed().left(f.Size()).rightJustified(f.Size(), ' '));
    };
    code->SetText(" 7 ");
    EXPECT_EQ(code->AsString(), "         7");

    Field *date = set->FieldByName(u"DOCDATE_");
    date->SetText("05.01.2008");
    EXPECT_EQ(date->DisplayText(), "05.01.2008");
    EXPECT_THROW(date->SetText("32.01.2008"), Error);
    date->SetText("");
    EXPECT_TRUE(date->IsNull());
    set->Post();
    SetThousandSeparator(QChar(0x00A0));
}

TEST(CdsFields, ValidCharsForEditors) {
    auto set = MakeSet();
    Field *id = set->FieldByName(u"ID_");
    EXPECT_TRUE(id->IsValidChar(u'x'));
    id->validChars = "-0123456789";
    EXPECT_TRUE(id->IsValidChar(u'7'));
    EXPECT_FALSE(id->IsValidChar(u'.'));
}

TEST(CdsFields, CalculatedFieldsComputeForEachRecord) {
    ClientDataSet set;
    set.AddDataField({"QTY_", FieldType::Integer});
    set.AddDataField({"PRICE_", FieldType::Float});
    set.AddCalculatedField("CALC_TOTAL", FieldType::Float);
    int calls = 0;
    set.OnCalcFields = [&](ClientDataSet &s) {
        ++calls;
        s.FieldByName(u"CALC_TOTAL")->SetValue(s.FieldByName(u"QTY_")->AsInteger() * s.FieldByName(u"PRICE_")->AsFloat());
    };
    set.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        set.Append();
        set.FieldByName(u"QTY_")->SetValue(i);
        set.FieldByName(u"PRICE_")->SetValue(1.5);
        set.Post();
    }
    QStringList totals;
    for (set.First(); !set.Eof(); set.Next()) totals << set.FieldByName(u"CALC_TOTAL")->AsString();
    EXPECT_EQ(totals, (QStringList{"1.5", "3", "4.5"}));
    EXPECT_THROW(set.FieldByName(u"CALC_TOTAL")->SetValue(1), Error);
    set.Edit();
    set.FieldByName(u"QTY_")->SetValue(10);
    EXPECT_EQ(set.FieldByName(u"CALC_TOTAL")->AsFloat(), 15.0);  // follows the edit
    set.Post();
    // a filter may name calculated fields
    set.SetFilter("CALC_TOTAL > 5");
    set.SetFiltered(true);
    EXPECT_EQ(set.RecordCount(), 1);
}

TEST(CdsFields, LookupFieldsWithAndWithoutTheCachedList) {
    auto books = MakeSet({{10, "01", "Рубль"}, {20, "02", "Доллар"}});
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        ClientDataSet docs;
        docs.AddDataField({"ID_", FieldType::Integer});
        docs.AddDataField({"IDCUR_", FieldType::Integer});
        Field *name = docs.AddLookupField("IDDESCR_IDCUR_", "IDCUR_", books.get(), "ID_", "DESCR_", 96);
        name->lookupCache = cached;
        docs.CreateDataSet();
        for (int cur : {10, 20, 30}) {
            docs.Append();
            docs.FieldByName(u"ID_")->SetValue(cur / 10);
            docs.FieldByName(u"IDCUR_")->SetValue(cur);
            docs.Post();
        }
        docs.Append();
        docs.FieldByName(u"ID_")->SetValue(4);  // no currency
        docs.Post();
        EXPECT_EQ(Column(docs, "IDDESCR_IDCUR_"), (QStringList{"Рубль", "Доллар", "", ""}));
        // the book changes: an uncached field sees it at once, a cached one after a refresh
        books->Locate("ID_", {Value(20)});
        books->Edit();
        books->FieldByName(u"DESCR_")->SetValue("Евро");
        books->Post();
        docs.First();
        docs.Next();
        EXPECT_EQ(name->AsString(), cached ? "Доллар" : "Евро");
        name->RefreshLookupList();
        EXPECT_EQ(name->AsString(), "Евро");
        docs.Edit();
        EXPECT_THROW(name->SetValue("x"), Error);
        docs.Cancel();
        books->CancelUpdates();
    }
}

// ---------------------------------------------------------------------------------------
// table model

TEST(CdsModel, ShowsEditsAndSortsThroughTheSet) {
    auto set = MakeSet({{1, "В", "Третий"}, {2, "А", "Первый"}, {3, "Б", "Второй"}});
    set->FieldByName(u"DESCR_")->displayLabel = "Наименование";
    set->FieldByName(u"SUM_")->visible = false;
    TableModel model(set.get());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 5);
    const int descr = model.ColumnOfField(set->FieldByName(u"DESCR_"));
    EXPECT_EQ(model.headerData(descr, Qt::Horizontal).toString(), "Наименование");
    EXPECT_EQ(model.data(model.index(1, descr)).toString(), "Первый");

    model.sort(model.ColumnOfField(set->FieldByName(u"CODE_")), Qt::AscendingOrder);
    EXPECT_EQ(set->IndexFieldNames(), "CODE_");
    EXPECT_EQ(model.data(model.index(0, descr)).toString(), "Первый");
    model.sort(model.ColumnOfField(set->FieldByName(u"CODE_")), Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, descr)).toString(), "Третий");

    EXPECT_TRUE(model.flags(model.index(0, descr)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(0, descr), QStringLiteral("Изменён")));
    EXPECT_EQ(set->ChangeCount(), 1);
    EXPECT_EQ(model.data(model.index(0, descr)).toString(), "Изменён");
    const int id = model.ColumnOfField(set->FieldByName(u"ID_"));
    EXPECT_FALSE(model.setData(model.index(0, id), QStringLiteral("не число")));
    EXPECT_FALSE(model.LastError().isEmpty());
    EXPECT_EQ(set->State(), DataSetState::Browse);

    // hooks answer for the row asked, not for the current record
    Field *del = set->FieldByName(u"DEL_");
    del->OnGetText = [](const Field &f, bool display) {
        return display ? (f.AsString() == "1" ? QStringLiteral("[ x ]") : QStringLiteral("[   ]")) : f.AsString();
    };
    set->SetRecNo(1);
    set->Edit();
    del->SetValue("1");
    set->Post();
    set->SetRecNo(1);
    const int delCol = model.ColumnOfField(del);
    EXPECT_EQ(model.data(model.index(2, delCol)).toString(), "[   ]");
    EXPECT_EQ(model.data(model.index(2, delCol), Qt::EditRole).toString(), "0");
    EXPECT_EQ(model.data(model.index(0, delCol)).toString(), "[ x ]");

    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    set->SetFilter("CODE_ = 'А'");
    set->SetFiltered(true);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(CdsModel, EditingACellChangesThatRowOnly) {
    auto set = MakeSet({{1, "б", "x"}, {2, "а", "y"}});
    set->SetIndexFieldNames("CODE_");
    TableModel model(set.get());
    int resets = 0, changes = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    const int descr = model.ColumnOfField(set->FieldByName(u"DESCR_"));
    ASSERT_TRUE(model.setData(model.index(1, descr), QStringLiteral("новое")));
    EXPECT_EQ(resets, 0);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(model.data(model.index(1, descr)).toString(), "новое");
    // a key change reorders: the view re-reads
    ASSERT_TRUE(model.setData(model.index(0, model.ColumnOfField(set->FieldByName(u"CODE_"))), QStringLiteral("в")));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.data(model.index(1, descr)).toString(), "y");
}

TEST(CdsModel, LargeSetsAreReadOnDemand) {
    auto set = MakeSet();
    set->DisableControls();
    for (int i = 0; i < 100000; ++i) {
        set->Append();
        set->FieldByName(u"ID_")->SetValue(i);
        set->FieldByName(u"CODE_")->SetValue(QString::number(i));
        set->Post();
    }
    set->EnableControls();
    int displayCalls = 0;
    set->FieldByName(u"CODE_")->OnGetText = [&](const Field &f, bool) {
        ++displayCalls;
        return f.AsString();
    };
    TableModel model(set.get());
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(displayCalls, 0);  // nothing is read before it is shown
    const int code = model.ColumnOfField(set->FieldByName(u"CODE_"));
    EXPECT_EQ(model.data(model.index(99999, code)).toString(), "99999");
    EXPECT_EQ(displayCalls, 1);
}

TEST(CdsModel, FetchesPacketsAsTheViewScrolls) {
    TestProvider p;
    p.defs = {{"ID_", FieldType::Integer}};
    for (int i = 0; i < 25; ++i) p.table.push_back({Value(i)});
    ClientDataSet set;
    set.SetProvider(&p);
    set.SetPacketRecords(10);
    set.Open();
    TableModel model(&set);
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_FALSE(model.canFetchMore({}));
}

// A set of declared fields opened again and again (as a kept document set is, by another key)
// reads each field from its own column: with the same columns, with the columns in another
// order, and after its fields were made anew in another order.
TEST(CdsFields, DeclaredFieldsReadTheirColumnsOnEveryOpening) {
    TestProvider p;
    p.defs = {{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 20}, {"SUM_", FieldType::Float}};
    p.table = {{Value(1), Value(QStringLiteral("один")), Value(1.5)}};
    ClientDataSet set;
    set.SetProvider(&p);
    auto declare = [&set](const std::vector<FieldDef> &defs) {
        for (const FieldDef &d : defs) set.AddDataField(d);
    };
    declare({{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 20}, {"SUM_", FieldType::Float}});
    auto expectRow = [&set](int id, const QString &name, double sum) {
        EXPECT_EQ(set.FieldByName(QStringLiteral("ID_"))->AsInteger(), id);
        EXPECT_EQ(set.FieldByName(QStringLiteral("NAME_"))->AsString(), name);
        EXPECT_DOUBLE_EQ(set.FieldByName(QStringLiteral("SUM_"))->AsFloat(), sum);
    };
    set.Open();
    expectRow(1, QStringLiteral("один"), 1.5);

    set.Close();
    p.table = {{Value(2), Value(QStringLiteral("два")), Value(2.5)}};
    set.Open();
    expectRow(2, QStringLiteral("два"), 2.5);

    set.Close();
    p.defs = {{"SUM_", FieldType::Float}, {"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 20}};
    p.table = {{Value(3.5), Value(3), Value(QStringLiteral("три"))}};
    set.Open();
    expectRow(3, QStringLiteral("три"), 3.5);

    set.Close();
    set.ClearFields();
    declare({{"NAME_", FieldType::String, 20}, {"SUM_", FieldType::Float}, {"ID_", FieldType::Integer}});
    set.Open();
    expectRow(3, QStringLiteral("три"), 3.5);
    EXPECT_EQ(set.Fields(0)->FieldName(), QStringLiteral("NAME_"));
}

// A set of declared fields opened again (or refreshed) with the same columns reads only the rows
// of that reading, whatever the reading before left in its columns: texts beyond the one-byte
// code, integers beyond 32 bits, a text too long for a short length, more rows, nulls.
TEST(CdsFields, DeclaredFieldsOpenedAgainKeepNothingOfTheRowsBefore) {
    const QString longText(70000, QLatin1Char('x'));
    const Value null;
    struct Reading {
        const char *name;
        std::vector<std::vector<Value>> before, after;
    };
    const Reading cases[] = {
        {"wide texts and integers, then plain ones",
         {{Value(qint64(1) << 40), Value(QStringLiteral("日本")), Value(1.5)},
          {Value(2), Value(QStringLiteral("два")), Value(2.5)}},
         {{Value(3), Value(QStringLiteral("три")), Value(3.5)}}},
        {"a long text and many rows, then nulls",
         {{Value(1), Value(longText), Value(1.0)}, {Value(2), null, Value(2.0)}, {Value(4), Value(QStringLiteral("а")), null}},
         {{null, null, null}, {Value(5), Value(QString()), Value(0.25)}}},
        {"nulls, then wide values",
         {{null, null, null}},
         {{Value(qint64(-1) << 35), Value(longText + QStringLiteral("日")), Value(-7.0)}}},
    };
    for (const Reading &c : cases) {
        for (const bool refresh : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (refresh ? ", refreshed" : ", opened again"));
            TestProvider p;
            p.defs = {{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 0}, {"SUM_", FieldType::Float}};
            p.table = c.before;
            ClientDataSet set;
            set.SetProvider(&p);
            for (const FieldDef &d : p.defs) set.AddDataField(d);
            set.Open();
            ASSERT_EQ(set.RecordCount(), int(c.before.size()));
            p.table = c.after;
            if (refresh) {
                set.Refresh();
            } else {
                set.Close();
                set.Open();
            }
            ASSERT_EQ(set.RecordCount(), int(c.after.size()));
            std::size_t r = 0;
            for (set.First(); !set.Eof(); set.Next(), ++r)
                for (int f = 0; f < 3; ++f) {
                    SCOPED_TRACE(testing::Message() << "row " << r << ", field " << f);
                    const Value &expected = c.after[r][std::size_t(f)];
                    const Field *field = set.Fields(f);
                    ASSERT_EQ(field->IsNull(), expected.isNull());
                    if (!expected.isNull()) EXPECT_EQ(field->AsString(), expected.toString());
                }
            EXPECT_EQ(r, c.after.size());
        }
    }
}

TEST(CdsFields, FieldsAreFoundByNameWhateverTheirListWentThrough) {
    // Each step changes the set's list of fields; every name asked afterwards finds the field at
    // the position given (-1: none), without regard to case, with ё a letter of its own.
    ClientDataSet set;
    struct Lookup {
        const char *name;
        int index;
    };
    auto expectFields = [&set](const char *step, std::initializer_list<Lookup> lookups) {
        for (const Lookup &l : lookups) {
            SCOPED_TRACE(std::string(step) + ": " + l.name);
            const QString name = QString::fromUtf8(l.name);
            Field *f = set.FindField(name);
            ASSERT_EQ(f ? f->Index() : -1, l.index);
            if (f) EXPECT_EQ(set.FieldByName(name), f);
            else EXPECT_THROW(set.FieldByName(name), Error);
        }
    };
    expectFields("no fields", {{"ID_", -1}, {"", -1}});

    // columns of the definitions, one named twice (the first one counts)
    set.SetFieldDefs({{"ID_", FieldType::Integer}, {"Ёмкость_", FieldType::Float}, {"код_", FieldType::String, 10},
                      {"КОД_", FieldType::String, 20}, {"Емкость", FieldType::Float}});
    set.CreateDataSet();
    expectFields("created", {{"id_", 0}, {"ЁМКОСТЬ_", 1}, {"емкость_", -1}, {"Код_", 2}, {"ЕМКОСТЬ", 4},
                             {"ёмкость", -1}, {"ID", -1}, {"ID__", -1}});
    set.Append();
    set.FieldByName(u"код_")->SetValue(QStringLiteral("А1"));
    set.Post();
    EXPECT_EQ(set.Fields(2)->AsString(), QStringLiteral("А1"));

    // closing forgets the fields made from the columns
    set.Close();
    expectFields("closed", {{"ID_", -1}, {"КОД_", -1}});

    // declared fields, then others added one by one
    set.SetFieldDefs({{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 20}});
    set.AddDataField({"NAME_", FieldType::String, 20});
    set.AddCalculatedField(QStringLiteral("ИТОГ_"), FieldType::Float);
    EXPECT_THROW(set.AddDataField({"итог_", FieldType::Float}), Error);
    expectFields("declared", {{"name_", 0}, {"итог_", 1}, {"ID_", -1}});
    set.AddDataField({"ID_", FieldType::Integer});
    set.CreateDataSet();
    expectFields("opened with declared fields", {{"Name_", 0}, {"Итог_", 1}, {"id_", 2}});

    // the list emptied and declared anew in another order
    set.Close();
    set.ClearFields();
    expectFields("cleared", {{"NAME_", -1}, {"ИТОГ_", -1}});
    set.AddDataField({"ID_", FieldType::Integer});
    set.AddDataField({"NAME_", FieldType::String, 20});
    set.CreateDataSet();
    expectFields("declared again", {{"ID_", 0}, {"NAME_", 1}, {"ИТОГ_", -1}});

    // many fields: each found at its own place
    set.Close();
    set.ClearFields();
    FieldDefs many;
    for (int i = 0; i < 500; ++i) many.push_back({QStringLiteral("F%1").arg(i), FieldType::Float});
    set.SetFieldDefs(many);
    set.CreateDataSet();
    for (int i = 0; i < 500; ++i) ASSERT_EQ(set.FieldByName(QStringLiteral("f%1").arg(i))->Index(), i);
    expectFields("many", {{"F500", -1}, {"F", -1}});
}

// The straight reads of a stored field's cell (ReadFloat, ReadInteger, ReadText, HoldsText) give
// what AsValue gives, the same on a column's first read after a step and on the reads after it,
// and read nothing where no cell is read: a record edited or inserted, no record, a closed set.
// Inside OnCalcFields of a record other than the current one they read that record, even where
// the current row read the same column just before.
TEST(CdsFields, StraightReadsOfACellGiveWhatAsValueGivesInEveryState) {
    enum class Act { Browse, ReadTwice, StepOn, Edit, Insert, Empty, Closed, CalcOfAnother };
    struct Case {
        const char *name;
        Act act;
        bool reads;  // whether a cell is read
    };
    const Case cases[] = {
        {"first read after a step", Act::Browse, true},
        {"the same columns read again", Act::ReadTwice, true},
        {"the next row after the columns were read", Act::StepOn, true},
        {"record edited", Act::Edit, false},
        {"record inserted", Act::Insert, false},
        {"no record", Act::Empty, false},
        {"set closed", Act::Closed, false},
        {"calculating another record", Act::CalcOfAnother, true},
    };
    const QString wide = QString::fromUtf8("Ωмега");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet set;
        set.AddDataField({"F", FieldType::Float});
        set.AddDataField({"I", FieldType::Integer});
        set.AddDataField({"D", FieldType::Date});
        set.AddDataField({"S", FieldType::String, 20});
        set.AddDataField({"W", FieldType::String, 20});
        set.AddDataField({"C", FieldType::String, 1});
        Field *calc = set.AddCalculatedField("CALC", FieldType::String, 200);
        std::function<void(ClientDataSet &)> inCalc;
        set.OnCalcFields = [&](ClientDataSet &s) {
            if (inCalc) inCalc(s);
        };
        set.CreateDataSet();
        const Value rows[][6] = {
            {Value(1.25), Value(7), Value(QDate(2024, 3, 1)), Value(QString::fromUtf8("Сахар")), Value(wide), Value(QString("1"))},
            {Value(), Value(), Value(), Value(), Value(), Value()},
            {Value(-3.5), Value(-40), Value(QDate(1999, 12, 31)), Value(QString("")), Value(wide + "2"), Value(QString("0"))},
        };
        if (c.act != Act::Empty) {
            for (const auto &row : rows) {
                set.Append();
                for (int f = 0; f < 6; ++f) set.Fields(f)->SetValue(row[f]);
                set.Post();
            }
            set.First();
        }
        // what each field's straight read gives, as a text, and whether it read a cell; the texts
        // are asked first whether they hold what the record `row` holds (the columns' first reads
        // on a row where nothing read them yet)
        const auto readAll = [&](bool &read, int row) {
            for (int f : {3, 4, 5}) {
                const Value &v = rows[row][f];
                EXPECT_EQ(set.Fields(f)->HoldsText(v.toString()), c.reads && !v.isNull()) << f;
            }
            QString out;
            double number = 0;
            qint64 integer = 0;
            bool isNull = false;
            read = set.Fields(0)->ReadFloat(number, isNull);
            out += isNull ? QString("null;") : QString::number(number) + ";";
            for (int f : {1, 2}) {
                const bool r = set.Fields(f)->ReadInteger(integer, isNull);
                EXPECT_EQ(r, read) << f;
                out += isNull ? QString("null;") : QString::number(integer) + ";";
            }
            QVarLengthArray<char16_t, 128> buffer;
            for (int f : {3, 4, 5}) {
                QStringView text;
                const bool r = set.Fields(f)->ReadText(text, isNull, buffer);
                EXPECT_EQ(r, read) << f;
                const QString t = text.toString();
                out += isNull ? QString("null;") : "'" + t + "';";
                // the cell as its column keeps it reads the same where ReadText reads
                StoredText cell;
                EXPECT_EQ(set.Fields(f)->ReadStored(cell), r) << f;
                if (r) {
                    EXPECT_EQ(cell.isNull, isNull) << f;
                    QVarLengthArray<char16_t, 128> decoded;
                    if (!isNull) EXPECT_EQ(StoredView(cell, cell.size, decoded).toString(), t) << f;
                }
                if (r && !isNull) {
                    EXPECT_TRUE(set.Fields(f)->HoldsText(t)) << f;
                    EXPECT_FALSE(set.Fields(f)->HoldsText(t + "x")) << f;
                }
            }
            return out;
        };
        // the same from AsValue, the model
        const auto asValues = [&] {
            QString out;
            for (int f = 0; f < 6; ++f) {
                const Value v = set.Fields(f)->AsValue();
                if (v.isNull()) out += "null;";
                else if (f == 0) out += QString::number(v.toDouble()) + ";";
                else if (f == 1) out += QString::number(v.toInt()) + ";";
                else if (f == 2) out += QString::number(v.toDate().toJulianDay()) + ";";
                else out += "'" + v.toString() + "';";
            }
            return out;
        };
        bool read = false;
        switch (c.act) {
        case Act::Browse: break;
        case Act::ReadTwice: readAll(read, 0); break;
        case Act::StepOn:
            readAll(read, 0);
            set.Next();
            break;
        case Act::Edit:
            set.Edit();
            set.Fields(0)->SetValue(Value(9.0));
            break;
        case Act::Insert: set.Insert(); break;
        case Act::Empty: break;
        case Act::Closed: set.Close(); break;
        case Act::CalcOfAnother: {
            // the current row's columns read, then the third record's calculated field asked for
            readAll(read, 0);
            QString inside, model;
            bool readInside = false;
            inCalc = [&](ClientDataSet &) {
                inside = readAll(readInside, 2);
                model = asValues();
            };
            set.Last();
            const qint64 third = set.GetBookmark().recordId;
            set.First();
            readAll(read, 0);
            calc->ValueOfRecord(third);
            inCalc = nullptr;
            EXPECT_TRUE(readInside);
            EXPECT_EQ(inside, model);
            EXPECT_TRUE(model.startsWith("-3.5;")) << model.toStdString();
            break;
        }
        }
        const QString straight = readAll(read, c.act == Act::StepOn ? 1 : 0);
        EXPECT_EQ(read, c.reads);
        if (c.reads) EXPECT_EQ(straight, asValues());
    }
}

// A text compared with stored cells where they are kept (StoredTextProbe) is compared as the
// cell's first characters trimmed, in a column keeping a character a byte, one kept in UTF-16 and
// one of single characters: "ё", "Ё", spaces of other kinds at either end (no-break, tab, a line
// separator with no byte), characters of no byte, fewer characters asked for than the cell has,
// texts longer than eight characters differing at their first or their last.
TEST(CdsFields, AProbedTextIsTheStoredCellsTrimmedText) {
    const QString nbsp(QChar(0x00A0)), line(QChar(0x2028)), next(QChar(0x0085));
    const QStringList cells = {"ёлка", "Ёлка", " ёлка" + nbsp, "\tЁЖ ", nbsp, "", "ё ж", "ёлка\\1", "1", " 1", "12", "я",
                               " ёлка ёлка ёлка ёлка ", "ёлка ёлка ёлка ёлкб"};
    const QStringList texts = {"ёлка", "Ёлка", "ЁЖ", "ё ж", "ёлк", "", "1", "Ω", "ёлка" + nbsp, line + "ё", "ё" + next, "\\",
                               "ёлка ёлка ёлка ёлка", "ёлка ёлка ёлка ёлкб", "Ёлка ёлка ёлка ёлка"};
    const QChar chars[] = {u'ё', u'Ё', u'\\', u' ', QChar(0x00A0), u'Ω', QChar(0x2028), u'1'};
    struct Layout {
        const char *name;
        int size;
        QStringList extra;  // a cell that moves the column to UTF-16
        bool bytes;
    };
    const Layout layouts[] = {{"one byte", 30, {}, true},
                              {"UTF-16", 30, {"Ωмега" + line}, false},
                              {"one character", 1, {}, false}};
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        ClientDataSet set;
        set.AddDataField({"S", FieldType::String, layout.size});
        set.CreateDataSet();
        QStringList stored;
        for (const QString &cell : cells + layout.extra) {
            if (cell.size() > layout.size) continue;
            set.Append();
            set.Fields(0)->SetValue(Value(cell));
            set.Post();
            stored << cell;
        }
        std::vector<StoredTextProbe> probes;
        for (const QString &text : texts) probes.emplace_back(text);
        // one probe set again and again, as a caller asking for a text after another
        StoredTextProbe again;
        set.First();
        for (const QString &cell : stored) {
            StoredText kept;
            ASSERT_TRUE(set.Fields(0)->ReadStored(kept));
            ASSERT_FALSE(kept.isNull);
            EXPECT_EQ(kept.bytes != nullptr, layout.bytes);
            ASSERT_EQ(kept.size, cell.size());
            // the text read is a view as the column's own read gives it: of no characters at all
            // for an empty single character, into the cells or the buffer otherwise
            {
                QStringView text;
                bool isNull = true;
                QVarLengthArray<char16_t, 128> buffer;
                ASSERT_TRUE(set.Fields(0)->ReadText(text, isNull, buffer));
                EXPECT_FALSE(isNull);
                EXPECT_EQ(text.toString(), cell);
                EXPECT_EQ(text.isNull(), layout.size == 1 && cell.isEmpty()) << cell.toStdString();
            }
            for (qsizetype size = 0; size <= cell.size(); ++size) {
                const QString part = cell.left(size);
                for (std::size_t t = 0; t < probes.size(); ++t) {
                    SCOPED_TRACE((part + " / " + texts[int(t)]).toStdString());
                    EXPECT_EQ(probes[t].IsTrimmed(kept, size), part.trimmed() == texts[int(t)]);
                    again.Set(texts[int(t)]);
                    EXPECT_EQ(again.IsTrimmed(kept, size), part.trimmed() == texts[int(t)]);
                }
                for (const QChar c : chars)
                    EXPECT_EQ(StoredTextProbe::Holds(kept, size, c), part.contains(c)) << (part + " / " + c).toStdString();
            }
            set.Next();
        }
    }
}
