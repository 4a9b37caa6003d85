#pragma once
#include "util/Settings.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class MidiTabView;
}

namespace ondrelle {
class Context;
class MidiVC;
} // namespace ondrelle

namespace ondrelle::gui {

/// The MIDI tab: a view of MidiVC (the synth and keyboard pop-ups and the MIDI switch).
class MidiTabView final : public QWidget {
    Q_OBJECT
public:
    MidiTabView(Context& context, MidiVC& presenter, QWidget* parent = nullptr);
    ~MidiTabView() override;
    /// Why the lists are empty and what to start (hidden while there are ports).
    [[nodiscard]] QLabel* serviceNote() const { return serviceNote_; }

private:
    void changed();

    std::unique_ptr<Ui::MidiTabView> ui_;
    MidiVC& presenter_;
    Settings::Observation midiOn_;
    QLabel* serviceNote_ = nullptr;
};

} // namespace ondrelle::gui
