#pragma once
#include <QObject>
#include <QRect>

#include <vector>

class QWidget;

namespace ondrelle {
class Settings;
}

namespace ondrelle::gui {

/// Where a window goes when it first shows: wholly on the screen it is on (a size or place kept
/// from another screen setup, or a layout's default, may leave it partly off), centred when
/// nothing placed it, and moved down and right from a window of its kind it would cover exactly.
[[nodiscard]] QRect placedFrame(QRect frame, const QRect& available, const std::vector<QRect>& others,
                                bool centre);

/// Applies placedFrame to every top-level window of the application the first time it shows, and
/// keeps the size and place of each kind of window in the settings ("OD_frame <kind>") when it
/// hides, for the next one of its kind. Windows that keep their own frame (the main and preview
/// windows) are placed but not stored here.
class WindowPlacer final : public QObject {
    Q_OBJECT
public:
    explicit WindowPlacer(Settings& settings, QObject* parent = nullptr);
    /// The settings key of a kind of window.
    [[nodiscard]] static std::string frameKey(const QWidget& window);
    /// The offset of one cascade step.
    static constexpr int kCascade = 28;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget& window);
    void remember(const QWidget& window);

    Settings& settings_;
};

} // namespace ondrelle::gui
