#pragma once
#include <functional>
#include <string>

namespace ondrelle {

class Context;
class ODSynth;

/// The one preview window of the application: the text of the file a device would be saved as.
/// Closing it closes no document.
class PreviewPresenter {
public:
    /// The texts of the save formats: the MIDNAM writer's Digital Performer form, the Cubase script
    /// and the FreeMIDI file. The program's writers by default; an empty function makes that
    /// preview unavailable.
    struct Writers {
        std::function<std::string(ODSynth&)> midnam;
        std::function<std::string(ODSynth&)> cubase;
        std::function<std::string(ODSynth&)> freeMIDI;
    };

    explicit PreviewPresenter(Context&);

    void setWriters(Writers w) { writers_ = std::move(w); }
    [[nodiscard]] static Writers defaultWriters();
    [[nodiscard]] const Writers& writers() const { return writers_; }

    /// Title, cleared and refilled text, brought to the front (the view is told through onChange).
    void setTitleContents(const std::string& title, const std::string& text);
    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] const std::string& text() const { return text_; }
    /// Whether the window has been shown (it stays until the user closes it).
    [[nodiscard]] bool visible() const { return visible_; }
    void close() { visible_ = false; }
    /// How many times it was brought to the front.
    [[nodiscard]] int shownCount() const { return shown_; }

    static constexpr const char* kFrameAutosaveName = "ODPV";

    void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

private:
    Writers writers_;
    std::string title_;
    std::string text_;
    bool visible_ = false;
    int shown_ = 0;
    std::function<void()> onChange_;
};

} // namespace ondrelle
