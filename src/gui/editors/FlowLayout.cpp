/*
 * Wraps layout items into rows and sizes them within each row. Both measuring and placing go
 * through arrange(): heightForWidth() runs it without touching the items, setGeometry() runs it
 * with apply set, so the height asked for and the rows laid out follow the same rules. The items
 * belong to the layout until takeAt() hands one out, and the destructor deletes those that remain.
 */
#include "editors/FlowLayout.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ondrelle::gui {
namespace {

/// Whether the item takes part in the rows: a visible widget or layout, or a stretch (which Qt
/// counts as empty).
bool takesPart(const QLayoutItem& item) {
    // QSpacerItem answers true to isEmpty(), so it has to be recognised by type; hidden widgets
    // fail both tests and leave no gap behind.
    return dynamic_cast<const QSpacerItem*>(&item) != nullptr || !item.isEmpty();
}

} // namespace

FlowLayout::FlowLayout(QWidget* parent)
    : QLayout(parent) {}

FlowLayout::~FlowLayout() {
    // takeAt() answers null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addStretch() {
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void FlowLayout::addGroup(std::initializer_list<QWidget*> widgets) {
    auto* group = new QHBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        group->addWidget(w);
    // Gives the group this layout as its parent, which also brings its widgets under the parent
    // widget; addItem() alone would only store the pointer.
    addChildLayout(group);
    addItem(group);
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // Qt walks a layout by raising the index until it gets null, so an index out of range must
    // answer null.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::horizontalGap() const {
    // An explicit spacing serves both directions; a negative one leaves the gap to the parent
    // widget's style, or to 6 pixels without a parent.
    if (spacing() >= 0) return spacing();
    const QWidget* w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w) : 6;
}

int FlowLayout::verticalGap() const {
    if (spacing() >= 0) return spacing();
    const QWidget* w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, w) : 6;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item; as high as one row (the height for a width comes from
    // heightForWidth).
    QSize size;
    for (const QLayoutItem* item : items_)
        if (takesPart(*item)) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything in one row.
    int width = 0;
    int height = 0;
    int placed = 0;
    for (const QLayoutItem* item : items_) {
        if (!takesPart(*item)) continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (placed++ > 0 ? horizontalGap() : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = horizontalGap();
    const int width = std::max(area.width(), 0);

    // The rows: each takes items while their minimum widths fit.
    std::vector<std::vector<QLayoutItem*>> rows;
    int rowMinimum = 0;
    for (QLayoutItem* item : items_) {
        if (!takesPart(*item)) continue;
        const int minimum = item->minimumSize().width();
        // The first item of a row is taken even when it is wider than the row. With width 200, gap
        // 6 and minimums 80, 80 and 60, the first two need 166 and fit; the third would need 232
        // and starts a new row.
        if (rows.empty() || (!rows.back().empty() && rowMinimum + gap + minimum > width)) {
            rows.emplace_back();
            rowMinimum = minimum;
        } else {
            rowMinimum += gap + minimum;
        }
        rows.back().push_back(item);
    }

    int y = area.top();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // A row holds at least one item, so the subtraction cannot wrap round. The gaps count in
        // both hints and minimums and cancel out in spare.
        int hints = gap * int(row.size() - 1);
        int minimums = hints;
        int expanding = 0;
        int height = 0;
        for (const QLayoutItem* item : row) {
            hints += item->sizeHint().width();
            minimums += item->minimumSize().width();
            if (item->expandingDirections() & Qt::Horizontal) ++expanding;
            height = std::max(height, item->sizeHint().height());
        }
        if (apply) {
            // Short of room, every item gives up the same share of what it can spare; with room
            // over, the expanding items share it.
            const int shortfall = std::max(hints - width, 0);
            // With hints 300, minimums 200 and width 260, shortfall is 40 and spare 100; an item
            // with hint 100 and minimum 50 becomes 100 - 50 * 40 / 100 = 80 wide.
            const int spare = hints - minimums;
            int extra = expanding > 0 ? std::max(width - hints, 0) : 0;
            int extraItems = expanding;
            int x = area.left();
            for (QLayoutItem* item : row) {
                const int hint = item->sizeHint().width();
                const int minimum = item->minimumSize().width();
                int w = hint;
                if (shortfall > 0 && spare > 0)
                    w = hint - (hint - minimum) * std::min(shortfall, spare) / spare;
                if (extra > 0 && (item->expandingDirections() & Qt::Horizontal)) {
                    // Dividing by the items still to be served uses up the rounding remainder: 10
                    // pixels over three items go out as 3, 3 and 4.
                    const int share = extra / extraItems--;
                    w += share;
                    extra -= share;
                }
                // The maximum is applied last and wins over the minimum; width cut off here is not
                // passed on to the other items.
                w = std::min(std::max(w, minimum), item->maximumSize().width());
                const int h = std::min(item->sizeHint().height(), height);
                item->setGeometry(QRect(x, y + (height - h) / 2, w, h));
                x += w + gap;
            }
        }
        y += height + (r + 1 < rows.size() ? verticalGap() : 0);
    }
    const QMargins m = contentsMargins();
    // The result does not depend on where rect starts, and without rows it is just the vertical
    // margins.
    return y - area.top() + m.top() + m.bottom();
}

} // namespace ondrelle::gui
