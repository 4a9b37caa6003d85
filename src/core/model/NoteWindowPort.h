#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class Note;

/// The note window of a note name list, as the list sees it (made through the context's
/// WindowPorts). The editors give it a real window; tests record the calls.
class NoteWindowPort {
public:
    virtual ~NoteWindowPort() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void redraw() = 0;
    virtual void setNotes(const std::vector<std::shared_ptr<Note>>& notes) = 0;
    /// Makes the window key and brings it to the front.
    virtual void bringToFront() = 0;
    virtual void raiseWindow() = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
};

} // namespace ondrelle
