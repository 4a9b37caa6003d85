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
class MidiTabPresenter;
} // namespace ondrelle

namespace ondrelle::gui {

/// The MIDI tab: a view of MidiTabPresenter (the synth and keyboard pop-ups and the MIDI switch).
class MidiTabView final : public QWidget {
    Q_OBJECT
public:
    MidiTabView(Context& context, MidiTabPresenter& presenter, QWidget* parent = nullptr);
    ~MidiTabView() override;
    /// Why the lists are empty and what to start (hidden while there are ports).
    [[nodiscard]] QLabel* serviceNote() const { return serviceNote_; }

private:
    void changed();

    std::unique_ptr<Ui::MidiTabView> ui_;
    MidiTabPresenter& presenter_;
    Settings::Observation midiOn_;
    QLabel* serviceNote_ = nullptr;
};

} // namespace ondrelle::gui
