#include "app/FrameAutosave.h"

#include "util/Settings.h"

#include <QByteArray>
#include <QWidget>

namespace ondrelle::gui {

void restoreFrame(QWidget& window, const Settings& settings, const std::string& name) {
    const Value* v = settings.objectForKey(name);
    if (!v || v->type() != Value::Type::Data) return;
    const auto& bytes = v->asData();
    // A frame from another screen setup that no longer fits is ignored by Qt itself.
    (void)window.restoreGeometry(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

void saveFrame(const QWidget& window, Settings& settings, const std::string& name) {
    const QByteArray g = window.saveGeometry();
    settings.setObject(name, Value(Value::Data(g.begin(), g.end())));
}

} // namespace ondrelle::gui
