#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class Note;
class ODNoteList;

/// The note window of a note name list, as the list sees it. The editors give it a real window;
/// tests record the calls.
class NoteWindow {
public:
    virtual ~NoteWindow() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void redraw() = 0;
    virtual void setNotes(const std::vector<std::shared_ptr<Note>>& notes) = 0;
    /// Makes the window key and brings it to the front.
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderFront() = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
};

/// Makes note windows. The window belongs to the active device's document (the factory adds it
/// to its windows); the list only refers to it.
class NoteWindowFactory {
public:
    virtual ~NoteWindowFactory() = default;
    /// A window for the list on the MIDI channel (0-based); null when none can be made.
    virtual std::shared_ptr<NoteWindow> makeNoteWindow(const std::shared_ptr<ODNoteList>& list,
                                                       int channel) = 0;
};

/// The process-wide slot for the note window factory (empty in the command-line tool).
class NoteWindowPort {
public:
    explicit NoteWindowPort(Context&) {}
    static NoteWindowPort& sharedInstance();

    void setFactory(std::shared_ptr<NoteWindowFactory> factory) { factory_ = std::move(factory); }
    [[nodiscard]] NoteWindowFactory* factory() const { return factory_.get(); }

private:
    std::shared_ptr<NoteWindowFactory> factory_;
};

} // namespace ondrelle
