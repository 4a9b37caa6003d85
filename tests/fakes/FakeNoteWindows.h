#pragma once
#include "model/NoteWindow.h"
#include "model/ODNoteList.h"
#include "ui/Context.h"

#include <memory>
#include <string>
#include <vector>

namespace ondrelle::fakes {

/// A note window that records what the list asks of it.
class RecordingNoteWindow final : public NoteWindow {
public:
    std::vector<std::string> calls;
    std::string title;
    std::size_t notesGiven = 0;
    bool visible = true;
    int channel = -1;

    void setTitle(const std::string& t) override {
        title = t;
        calls.push_back("setTitle " + t);
    }
    void redraw() override { calls.push_back("redraw"); }
    void setNotes(const std::vector<std::shared_ptr<Note>>& notes) override {
        notesGiven = notes.size();
        calls.push_back("setNotes");
    }
    void makeKeyAndOrderFront() override { calls.push_back("makeKeyAndOrderFront"); }
    void orderFront() override { calls.push_back("orderFront"); }
    [[nodiscard]] bool isVisible() const override { return visible; }
};

/// Makes recording windows and keeps them, as a document keeps its windows.
class RecordingNoteWindowFactory final : public NoteWindowFactory {
public:
    std::vector<std::shared_ptr<RecordingNoteWindow>> windows;

    std::shared_ptr<NoteWindow> makeNoteWindow(const std::shared_ptr<ODNoteList>&, int channel) override {
        auto w = std::make_shared<RecordingNoteWindow>();
        w->channel = channel;
        windows.push_back(w);
        return w;
    }

    /// Installs a new factory in the current context and returns it.
    static std::shared_ptr<RecordingNoteWindowFactory> install() {
        auto f = std::make_shared<RecordingNoteWindowFactory>();
        Context::current().instance<NoteWindowPort>().setFactory(f);
        return f;
    }
};

} // namespace ondrelle::fakes
