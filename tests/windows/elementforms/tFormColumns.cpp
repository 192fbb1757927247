// The rows of a card's page put in columns: a check box that qualifies a choice stays beside it,
// and a framed group taller than the room puts a choice of many options in two columns before
// it splits its rows.

#include "windows/elementforms/uFormColumns.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace tFormColumns {

// A choice framed as a group, its options in one column as the card builds it.
QGroupBox* Choice(const QString& title, int options, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* column = new QVBoxLayout(box);
    for (int i = 0; i < options; ++i)
        column->addWidget(new QRadioButton(QStringLiteral("%1: вариант %2").arg(title).arg(i + 1), box));
    return box;
}

// The form of the page's layouts that holds the widget as a row.
QFormLayout* FormOf(QWidget* page, QWidget* w)
{
    for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(w, &row, &role);
        if (row >= 0)
            return form;
    }
    return nullptr;
}

// The column of the choice's layout each option stands in, in the options' order.
QList<int> OptionColumns(QGroupBox* choice)
{
    QList<int> columns;
    const auto* grid = qobject_cast<QGridLayout*>(choice->layout());
    for (QRadioButton* option : choice->findChildren<QRadioButton*>()) {
        int row = 0, column = 0, rows = 0, spanned = 0;
        if (grid)
            grid->getItemPosition(grid->indexOf(option), &row, &column, &rows, &spanned);
        columns << column;
    }
    return columns;
}

// Two choices of eight options, each followed by the check box that qualifies it, then other
// check boxes: at half the page's height and at the height of one choice, each qualifying check
// box is in the column of its choice.
TEST(FormColumns, ACheckBoxAfterAChoiceStaysInItsColumn)
{
    for (const bool low : {false, true}) {
        SCOPED_TRACE(low ? "the height of a choice" : "half the page");
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* form = new QFormLayout;
        column->addLayout(form);
        QGroupBox* materials = Choice(QStringLiteral("Метод расчета себестоимости ТМЦ"), 8, &page);
        auto* materialsNoTime = new QCheckBox(QStringLiteral("Ср.скользящая без учета времени"), &page);
        QGroupBox* goods = Choice(QStringLiteral("Метод списания товаров"), 8, &page);
        auto* goodsNoTime = new QCheckBox(QStringLiteral("Ср.скользящая без учета времени"), &page);
        form->addRow(materials);
        form->addRow(materialsNoTime);
        form->addRow(goods);
        form->addRow(goodsNoTime);
        for (int i = 0; i < 8; ++i)
            form->addRow(new QCheckBox(QStringLiteral("Флажок %1").arg(i + 1), &page));
        // the choice alone fills a column of that height: without the rule its check box would
        // begin the next one
        const int height = low ? materials->sizeHint().height() + 20 : form->sizeHint().height() / 2 + 10;
        const int total = FormColumns::FlowIntoColumns(column, form, height, 4000);
        EXPECT_GE(total, 2);
        EXPECT_EQ(FormOf(&page, materialsNoTime), FormOf(&page, materials)) << "the materials' check box begins another column";
        EXPECT_EQ(FormOf(&page, goodsNoTime), FormOf(&page, goods)) << "the goods' check box begins another column";
    }
}

// A framed group of fields with a choice of six options, a little taller than the room: where
// the width allows, the choice puts its options in two columns, in their order down the first
// and then down the second, and the group keeps its rows in one column within the height; where
// the width does not allow it, the options stay in one column.
TEST(FormColumns, ATallGroupPutsAChoiceOfManyOptionsInTwoColumnsFirst)
{
    struct TCase
    {
        const char* Name;
        int ExtraWidth;   // the room's width beyond the group's own
        QList<int> Columns;
    };
    for (const TCase& c : {TCase{"wide", 1000, {0, 0, 0, 1, 1, 1}}, TCase{"narrow", 20, {0, 0, 0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.Name);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* form = new QFormLayout;
        column->addLayout(form);
        auto* group = new QGroupBox(QStringLiteral(" Бухгалтерский учет "), &page);
        auto* rows = new QFormLayout(group);
        rows->addRow(QStringLiteral("Способ амортизации:"), new QComboBox(group));
        QGroupBox* methods = Choice(QStringLiteral("Способ амортизации (списания)"), 6, group);
        rows->addRow(methods);
        for (const char* label : {"Счет начисления амортизации:", "Срок пол.исп.(мес.):", "Счет учета за балансом:", "% износа:", "МПЗ:"})
            rows->addRow(QString::fromUtf8(label), new QLineEdit(group));
        form->addRow(group);
        const int height = group->sizeHint().height() - methods->sizeHint().height() / 4;
        const int width = group->sizeHint().width() + c.ExtraWidth;
        FormColumns::FlowIntoColumns(column, form, height, width);
        EXPECT_EQ(OptionColumns(methods), c.Columns);
        if (c.ExtraWidth > 100) {
            EXPECT_EQ(rows->rowCount(), 7) << "the group's rows were split though its choice brought it within the height";
            EXPECT_LE(group->sizeHint().height(), height);
        }
        EXPECT_LE(group->sizeHint().width(), width);
    }
}

}  // namespace tFormColumns
