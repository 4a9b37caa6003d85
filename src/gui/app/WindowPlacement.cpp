#include "app/WindowPlacement.h"
#include "app/FormerWindowNames.h"
#include "util/SettingsKeys.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include "util/Settings.h"

#include <algorithm>

namespace ondrelle::gui {

QRect placedFrame(QRect frame, const QRect& available, const std::vector<QRect>& others, bool centre) {
    if (available.isEmpty()) return frame;
    // Larger than the screen: as large as the screen.
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    if (centre) frame.moveCenter(available.center());
    const auto covers = [&others](const QRect& r) {
        return std::any_of(others.begin(), others.end(), [&r](const QRect& o) {
            return std::abs(o.left() - r.left()) < WindowPlacer::kCascade / 2 &&
                   std::abs(o.top() - r.top()) < WindowPlacer::kCascade / 2;
        });
    };
    // Down and right from the window it would cover; back to the top left when the steps run out.
    for (int step = 0; step < 64 && covers(frame); ++step) {
        frame.translate(WindowPlacer::kCascade, WindowPlacer::kCascade);
        if (frame.right() > available.right()) frame.moveLeft(available.left());
        if (frame.bottom() > available.bottom()) frame.moveTop(available.top());
    }
    // Wholly on the screen.
    if (frame.right() > available.right()) frame.moveRight(available.right());
    if (frame.bottom() > available.bottom()) frame.moveBottom(available.bottom());
    if (frame.left() < available.left()) frame.moveLeft(available.left());
    if (frame.top() < available.top()) frame.moveTop(available.top());
    return frame;
}

WindowPlacer::WindowPlacer(Settings& settings, QObject* parent)
    : QObject(parent)
    , settings_(settings) {
    qApp->installEventFilter(this);
}

namespace {
// Windows of a kind that keep their frame themselves, and dialogs, which open over their parent.
bool keepsOwnFrame(const QWidget& w) {
    const QString kind = QString::fromLatin1(w.metaObject()->className());
    return qobject_cast<const QDialog*>(&w) || kind.endsWith(QLatin1String("MainWindowView")) ||
           kind.endsWith(QLatin1String("PreviewView")) || kind.endsWith(QLatin1String("ApplicationView"));
}
} // namespace

std::string WindowPlacer::frameKey(const QWidget& window) {
    return std::string(keys::framePrefix) + window.metaObject()->className();
}

namespace {
// The frame stored for the window, under its former class name when the current one has none.
const Value* storedFrame(Settings& settings, const QWidget& window) {
    if (const Value* v = settings.objectForKey(WindowPlacer::frameKey(window))) return v;
    const std::string_view former = formerWindowName(window.metaObject()->className());
    return former.empty() ? nullptr
                          : settings.objectForKey(std::string(keys::framePrefix) + std::string(former));
}
} // namespace

void WindowPlacer::remember(const QWidget& window) {
    if (keepsOwnFrame(window)) return;
    const QByteArray g = window.saveGeometry();
    settings_.setObject(frameKey(window), Value(Value::Data(g.begin(), g.end())));
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const bool window = w->isWindow() && !qobject_cast<QMenu*>(w) &&
                            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
        if (window && event->type() == QEvent::Hide && w->property("odPlaced").toBool()) remember(*w);
        if (window && event->type() == QEvent::Show && !w->property("odPlaced").toBool()) {
            w->setProperty("odPlaced", true);
            place(*w);
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacer::place(QWidget& window) {
    // A dialog stays where Qt puts it (over its parent), only kept on the screen.
    const bool dialog = qobject_cast<QDialog*>(&window) != nullptr;
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    std::vector<QRect> others;
    if (!dialog)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window && top->isVisible() && top->metaObject() == window.metaObject())
                others.push_back(top->geometry());
    // The size and place the last window of this kind had.
    if (!keepsOwnFrame(window) && !window.testAttribute(Qt::WA_Moved))
        if (const Value* v = storedFrame(settings_, window); v && v->type() == Value::Type::Data) {
            const auto& bytes = v->asData();
            (void)window.restoreGeometry(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size())));
        }
    // A window nobody placed sits at the screen's corner (Qt's default position).
    const bool unplaced = !window.testAttribute(Qt::WA_Moved) && !dialog;
    // The window manager's frame goes around the window: room for it, as far as it is known yet.
    QMargins frameMargins(window.geometry().left() - window.frameGeometry().left(),
                          window.geometry().top() - window.frameGeometry().top(),
                          window.frameGeometry().right() - window.geometry().right(),
                          window.frameGeometry().bottom() - window.geometry().bottom());
    if (frameMargins.isNull()) frameMargins = QMargins(4, 32, 4, 4);
    const QRect available = screen->availableGeometry().marginsRemoved(frameMargins);
    const QRect frame = placedFrame(window.geometry(), available, others, unplaced);
    if (frame != window.geometry()) window.setGeometry(frame);
}

} // namespace ondrelle::gui
