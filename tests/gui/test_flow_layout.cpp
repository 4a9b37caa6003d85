// The wrapping row of controls of the editor windows.
#include "editors/FlowLayout.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using ondrelle::gui::FlowLayout;

namespace {

/// Two fixed 100 px buttons, a field that may shrink from 120 to 40 px, a stretch, and a fixed
/// 60 px button after it; no margins, 10 px apart.
struct Row {
    QWidget host;
    FlowLayout* flow = new FlowLayout(&host);
    QPushButton* a = button(100);
    QPushButton* b = button(100);
    QLineEdit* field = new QLineEdit(&host);
    QPushButton* last = button(60);

    Row() {
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(10);
        field->setMinimumWidth(40);
        field->setFixedHeight(20);
        field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        flow->addWidget(a);
        flow->addWidget(b);
        flow->addWidget(field);
        flow->addStretch();
        flow->addWidget(last);
    }
    QPushButton* button(int width) {
        auto* p = new QPushButton(&host);
        p->setFixedSize(width, 20);
        return p;
    }
    void layOut(int width) { flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width))); }
    int hint() const { return field->sizeHint().width(); }
};

TEST(FlowLayoutTest, ItemsTakeTheirHintsShrinkToTheirMinimumsThenWrap) {
    Row row;
    const int hints = 100 + 10 + 100 + 10 + row.hint() + 10 + 0 + 10 + 60;
    EXPECT_EQ(row.flow->sizeHint().width(), hints);
    EXPECT_EQ(row.flow->minimumSize().width(), 100) << "the widest item";

    // Room over: the stretch takes it, the last button goes to the right end.
    row.layOut(hints + 50);
    EXPECT_EQ(row.field->width(), row.hint());
    EXPECT_EQ(row.last->geometry().right(), hints + 50 - 1);
    EXPECT_EQ(row.last->y(), row.a->y());
    EXPECT_EQ(row.flow->heightForWidth(hints + 50), 20);

    // Short of room but above the minimums: one row, the field gives up width.
    row.layOut(hints - 30);
    EXPECT_EQ(row.field->width(), row.hint() - 30);
    EXPECT_EQ(row.last->y(), row.a->y());
    EXPECT_EQ(row.last->geometry().right(), hints - 30 - 1);

    // Narrower: the items that fit at their minimums stay, the field shrinking to the row's end;
    // the rest start a second row, 10 px down.
    row.layOut(300);
    EXPECT_EQ(row.field->geometry(), QRect(220, 0, 70, 20));
    EXPECT_EQ(row.last->geometry(), QRect(0, 30, 60, 20));
    EXPECT_EQ(row.flow->heightForWidth(300), 50);

    // A hidden item takes no room: the rest fit in one row again, the field 15 px short.
    row.b->hide();
    row.layOut(300);
    EXPECT_EQ(row.field->geometry(), QRect(110, 0, row.hint() - 15, 20));
    EXPECT_EQ(row.last->y(), 0);
}

} // namespace
