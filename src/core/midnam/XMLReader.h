#pragma once
#include "midnam/MidnamElements.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ondrelle {

class UserInterface;
class XMLReader;

/// One element while it is open: its name, its attributes as the parser delivered them, and its
/// text pieces (the runs of character data between its child tags, cleaned).
class XMLElement {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    XMLElement(std::string name, int index)
        : name_(std::move(name))
        , index_(index) {}
    // A copy holds its own attributes: the parser's array does not outlive the handler's call.
    XMLElement(const XMLElement& o)
        : name_(o.name_)
        , index_(o.index_)
        , attributes_((o.settle(), o.attributes_))
        , text_(o.text_)
        , breaks_(o.breaks_) {}
    XMLElement(XMLElement&& o) noexcept
        : name_(std::move(o.name_))
        , index_(o.index_)
        , pending_(std::exchange(o.pending_, nullptr))
        , attributes_(std::move(o.attributes_))
        , text_(std::move(o.text_))
        , breaks_(std::exchange(o.breaks_, 0)) {}
    XMLElement& operator=(const XMLElement& o) {
        if (this != &o) *this = XMLElement(o);
        return *this;
    }
    XMLElement& operator=(XMLElement&& o) noexcept {
        name_ = std::move(o.name_);
        index_ = o.index_;
        pending_ = std::exchange(o.pending_, nullptr);
        attributes_ = std::move(o.attributes_);
        text_ = std::move(o.text_);
        breaks_ = std::exchange(o.breaks_, 0);
        return *this;
    }
    ~XMLElement() = default;

    [[nodiscard]] const std::string& name() const { return name_; }
    /// The attributes in document order; empty when the element has none.
    [[nodiscard]] const Attributes& attributes() const {
        settle();
        return attributes_;
    }
    /// Calls f(name, value) for each attribute in document order, without copying them (the
    /// views are valid during the handler's call).
    template <class F> void forEachAttribute(F&& f) const {
        if (pending_) {
            for (const char** a = pending_; a[0] && a[1]; a += 2)
                f(std::string_view(a[0]), std::string_view(a[1]));
            return;
        }
        for (const auto& [k, v] : attributes_)
            f(std::string_view(k), std::string_view(v));
    }
    [[nodiscard]] const std::vector<std::string>& textArr() const {
        settleText();
        return text_;
    }

    /// The element's number in the reader's table, or kXMLNotFound.
    [[nodiscard]] int index() const { return index_; }
    /// The first text piece, or nothing.
    [[nodiscard]] std::optional<std::string> text() const { return textAt(0); }
    /// The n-th text piece (from 0), or nothing when there are not that many.
    [[nodiscard]] std::optional<std::string> textAt(std::size_t n) const;

    [[nodiscard]] bool hasField(std::string_view attribute) const { return raw(attribute) != nullptr; }
    /// The value with entities contracted, or nothing when absent.
    [[nodiscard]] std::optional<std::string> sField(std::string_view attribute) const;
    /// The value as a decimal integer ("%d"-style: blanks, sign, digits); 0 without digits.
    [[nodiscard]] int iField(std::string_view attribute) const;
    /// True exactly for "TRUE", "true", "YES" and "yes".
    [[nodiscard]] bool bField(std::string_view attribute) const;
    /// The raw value as the parser delivered it, or nullptr.
    [[nodiscard]] const std::string* raw(std::string_view attribute) const;

    /// "Name: (attr="value", ...)", used in the parse-error alert.
    [[nodiscard]] std::string description() const;

    /// Appends a piece after contracting its entities.
    void addText(std::string_view piece);
    /// Appends a piece that is a line break alone, the usual run between two tags. Such pieces
    /// are counted, and made strings only when the text is asked for.
    void addLineBreak() { ++breaks_; }
    void setAttributes(Attributes a) {
        pending_ = nullptr;
        attributes_ = std::move(a);
    }
    /// Makes this element the one named, with expat's attribute array (name, value, ..., null).
    /// The array is only referred to until settle() or forget(): the attributes are copied when
    /// first asked for, or by settle(), into the storage the element already holds, so a recycled
    /// element needs no new blocks.
    void reset(const char* name, int index, const char** atts);
    /// Copies the attributes out of the parser's array, which is about to go.
    void settle() const;
    /// Drops the parser's array without copying it: the element has ended.
    void forget() { pending_ = nullptr; }

private:
    std::string name_;
    int index_;
    mutable const char** pending_ = nullptr; ///< the parser's attributes, not copied yet
    mutable Attributes attributes_;
    void settleText() const;
    mutable std::vector<std::string> text_;
    mutable std::size_t breaks_ = 0; ///< line-break pieces after text_, not made strings yet
};

/// Receives the elements it is registered for. Both calls default to doing nothing, so an
/// object answers only what it reads. The reader is passed so a handler can register the
/// handlers of its children.
class XMLHandler {
public:
    virtual ~XMLHandler() = default;
    virtual void startingElem(XMLElement& element, XMLReader& reader);
    virtual void endingElem(XMLElement& element, XMLReader& reader);
};

/// A registration by function instead of by handler object. `method` gets the element and, at
/// the start, the reader (nullptr at the end).
class ODXMLCallback {
public:
    using Method = std::function<void(XMLElement&, XMLReader*)>;

    /// A new record (method, caller, tag, open, close).
    [[nodiscard]] static std::shared_ptr<ODXMLCallback> mCTOC(Method method, std::shared_ptr<void> caller,
                                                              int tag, bool open, bool close);

    [[nodiscard]] const Method& method() const { return method_; }
    /// The object the method acts on; kept alive while the callback is registered.
    [[nodiscard]] const std::shared_ptr<void>& caller() const { return caller_; }
    [[nodiscard]] int tag() const { return tag_; }
    [[nodiscard]] bool open() const { return open_; }
    [[nodiscard]] bool close() const { return close_; }

private:
    Method method_;
    std::shared_ptr<void> caller_;
    int tag_ = kXMLNotFound;
    bool open_ = false;
    bool close_ = false;
};

/// Event-driven XML reading on expat. Objects register as the handler of an element number
/// of the reader's table; each matching element is handed to them as it starts and ends.
///
/// Encoding: the document's declaration is honoured (UTF-8, UTF-16, ISO-8859-1, US-ASCII and
/// Windows-1252); a document declaring another encoding is read as UTF-8. Handlers always
/// receive UTF-8.
///
/// Safety: no external entity or external DTD is ever loaded; expat's entity-amplification
/// limits stay on; element nesting deeper than kMaxDepth ends the read as a syntax error.
/// Parse errors show the "contains XML errors" alert through the UserInterface port the reader
/// was given (none: no alert) and make the read return false; what handlers built stays.
class XMLReader {
public:
    static constexpr int kMaxDepth = 256;

    /// A reader numbering elements by the given table (ODXMLRead() or ODmiddevRead()).
    explicit XMLReader(const XMLElementTable& table);
    /// A reader for the table of that name; nullptr for an unknown name.
    [[nodiscard]] static std::unique_ptr<XMLReader> initFromPlist(std::string_view tableName);
    ~XMLReader();
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    /// Registers a handler the caller keeps alive for the whole read. A new registration for an
    /// element replaces the old one. Numbers outside the table are ignored.
    void setHandlerForElement(XMLHandler& handler, int element) {
        // Readers hand the same elements to the same handler for every patch: that costs no more.
        if (element >= 0 && static_cast<std::size_t>(element) < handlers_.size())
            if (auto* held = std::get_if<XMLHandler*>(&handlers_[static_cast<std::size_t>(element)]);
                held && *held == &handler)
                return;
        registerHandler(handler, element);
    }
    /// Registers a shared handler; the reader keeps it alive while it is registered.
    void setHandlerForElement(std::shared_ptr<XMLHandler> handler, int element);
    void removeHandlerForElement(int element);
    void setCallbackCallerForElementOpenClose(ODXMLCallback::Method method, std::shared_ptr<void> caller,
                                              int element, bool open, bool close);
    /// Whether something is registered for the element number.
    [[nodiscard]] bool hasHandlerForElement(int element) const;

    /// Parses the file at the path; the alert names its last path component. False when the file
    /// cannot be read (no alert: the caller reports that) or on a parse error.
    [[nodiscard]] bool readFile(const std::filesystem::path& path);
    /// Parses bytes held in memory; the file name shown in an error alert stays as set.
    [[nodiscard]] bool readData(std::string_view data);

    /// The name the error alert shows (set by readFile; defaults to "The document").
    void setFileName(std::string name) { fileName_ = std::move(name); }
    [[nodiscard]] const std::string& fileName() const { return fileName_; }
    [[nodiscard]] const XMLElementTable& table() const { return *table_; }
    /// The open elements, innermost last (valid during a read).
    [[nodiscard]] std::span<const XMLElement> elementStack() const { return {stack_.data(), depth_}; }
    /// Where parse errors show the alert; none (the default) shows none.
    void setUserInterface(UserInterface* ui) { ui_ = ui; }
    /// When set (the default), parse errors show the alert; the fuzz target turns it off.
    void setShowsAlerts(bool on) { showsAlerts_ = on; }
    /// The text of the last parse error ("line 3, column 7: mismatched tag"), empty after a good read.
    [[nodiscard]] const std::string& lastError() const { return lastError_; }

    /// Releases the stack and the registrations (also done when the reader is destroyed).
    void finishedReading();

    struct Impl; // the expat callbacks reach the reader's state through it

private:
    using Handler = std::variant<std::monostate, XMLHandler*, std::shared_ptr<XMLHandler>,
                                 std::shared_ptr<ODXMLCallback>>;

    bool parse(std::string_view data, const std::filesystem::path* path);
    void registerHandler(XMLHandler& handler, int element);
    void startElement(const char* name, const char** atts);
    void endElement();
    /// Whether the start tag being reported ends with "/>".
    [[nodiscard]] bool startTagIsEmpty() const;
    void flushText();
    void reportSyntaxError(std::string_view detail);

    const XMLElementTable* table_;
    std::vector<Handler> handlers_; ///< by element number (element name = table key)
    /// The open elements are the first depth_; those after them are closed ones kept for their
    /// storage (the next element at that depth reuses it).
    std::vector<XMLElement> stack_;
    std::size_t depth_ = 0;
    std::string pendingText_;      ///< one run of character data, joined across expat's events
    std::string cleaned_;          ///< that run cleaned (kept for its buffer)
    int lastIndex_ = kXMLNotFound; ///< the number of the last element name found in the table
    std::string fileName_ = "The document";
    std::string lastError_;
    UserInterface* ui_ = nullptr;
    bool showsAlerts_ = true;
    bool parsing_ = false;
    bool depthExceeded_ = false;
    bool utf8Forced_ = false; ///< the second try of a document declaring an unknown encoding
    void* parser_ = nullptr;  ///< the XML_Parser of the parse in progress
};

/// The alert texts of a failed read (the informative text is shown literally).
namespace xmlalerts {
[[nodiscard]] std::string syntaxErrorMessage(std::string_view fileName);
[[nodiscard]] std::string syntaxErrorInfo(std::string_view lastElement);
} // namespace xmlalerts

} // namespace ondrelle
