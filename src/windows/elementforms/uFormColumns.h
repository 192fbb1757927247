#pragma once
// The rows of a card's page laid out side by side: a page of rows and framed groups taller than
// the room the card opens in goes on in a second (third …) column, its rows kept in their order
// and whole, the columns about equally tall. A check box right after a choice of options
// qualifies that choice: no column begins between them.

class QBoxLayout;
class QFormLayout;

namespace FormColumns {

// The rows of the form (an item of the page's column layout) flowed into as few columns as keep
// them within the height, no wider together than the width, each column as wide as its own rows;
// the first column is the form itself, the others take its later rows. A framed group of fields
// taller than the height has put its own rows in columns before (first the options of its
// choices of four or more options in two columns, where the width allows). Nothing changes when
// the rows fit the height already or when two columns would not fit the width. The number of
// columns.
int FlowIntoColumns(QBoxLayout* page, QFormLayout* form, int height, int width);

}  // namespace FormColumns
