#pragma once
#include <QObject>
#include <QRect>

#include <vector>

class QWidget;

namespace ondrelle::gui {

/// Where a window goes when it first shows: wholly on the screen it is on (a size or place kept
/// from another screen setup, or a layout's default, may leave it partly off), centred when
/// nothing placed it, and moved down and right from a window of its kind it would cover exactly.
[[nodiscard]] QRect placedFrame(QRect frame, const QRect& available, const std::vector<QRect>& others,
                                bool centre);

/// Applies placedFrame to every top-level window of the application the first time it shows.
class WindowPlacer final : public QObject {
    Q_OBJECT
public:
    explicit WindowPlacer(QObject* parent = nullptr);
    /// The offset of one cascade step.
    static constexpr int kCascade = 28;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget& window);
};

} // namespace ondrelle::gui
