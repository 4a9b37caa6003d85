#pragma once
#include <QLayout>
#include <QList>

#include <initializer_list>

namespace ondrelle::gui {

/// A row of controls that wraps when its width is short: items go left to right, and an item
/// that does not fit beside the others (at its minimum width) starts a new row. Within a row each
/// item gets its size hint when there is room and gives up width down to its minimum when there
/// is not; room left over goes to the items that expand horizontally (a stretch among them).
/// Rows are as high as their tallest item; the layout asks for the height its width needs.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    /// An empty item that takes the room left over in its row (right-aligns what follows it).
    void addStretch();
    /// Widgets that stay side by side in one row (a label and its control, a field and its
    /// button); they share the group's width as a row of a box layout does.
    void addGroup(std::initializer_list<QWidget*> widgets);

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return int(items_.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    /// Lays the items out in `rect` (when `apply`) and answers the height used.
    int arrange(const QRect& rect, bool apply) const;
    [[nodiscard]] int horizontalGap() const;
    [[nodiscard]] int verticalGap() const;

    QList<QLayoutItem*> items_;
};

} // namespace ondrelle::gui
