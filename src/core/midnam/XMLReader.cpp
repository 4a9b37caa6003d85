#include "midnam/XMLReader.h"

#include "ui/UserInterface.h"
#include "util/Log.h"
#include "util/StringExtensions.h"

#include <expat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace ondrelle {

namespace {

// Character data is cleaned as `clean` does (leading blanks dropped, runs of blanks made one,
// control characters inside words dropped), except that characters outside ASCII are kept:
// `clean` drops them inside words, which would cut letters out of a Manufacturer or Model text.
void cleanText(std::string_view s, std::string& out) {
    out.clear();
    bool inWord = false;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (!inWord) {
            if (c == ' ') continue;
            out.push_back(ch);
            inWord = true;
        } else if ((c >= 32 && c <= 126) || c >= 0x80) {
            out.push_back(ch);
            if (c == ' ') inWord = false;
        }
    }
}

} // namespace

// ---- XMLElement ----

std::optional<std::string> XMLElement::textAt(std::size_t n) const {
    settleText();
    if (n >= text_.size()) return std::nullopt;
    return text_[n];
}

const std::string* XMLElement::raw(std::string_view attribute) const {
    settle();
    for (const auto& [k, v] : attributes_)
        if (k == attribute) return &v;
    return nullptr;
}

std::optional<std::string> XMLElement::sField(std::string_view attribute) const {
    const std::string* v = raw(attribute);
    if (!v) return std::nullopt;
    return contractAmps(*v);
}

int XMLElement::iField(std::string_view attribute) const {
    const std::string* v = raw(attribute);
    return v ? intValue(*v) : 0;
}

bool XMLElement::bField(std::string_view attribute) const {
    const std::string* v = raw(attribute);
    return v && boolValue(*v);
}

std::string XMLElement::description() const {
    settle();
    std::string d = name_ + ": (";
    bool first = true;
    for (const auto& [k, v] : attributes_) {
        if (!first) d += ", ";
        first = false;
        d += k;
        d += "=\"";
        d += v;
        d += '"';
    }
    d += ')';
    return d;
}

void XMLElement::settleText() const {
    for (; breaks_ > 0; --breaks_)
        text_.emplace_back(1, '\n');
}

void XMLElement::addText(std::string_view piece) {
    settleText();
    if (containsChar(piece, '&'))
        text_.push_back(contractAmps(piece));
    else
        text_.emplace_back(piece);
}

// ---- handlers ----

void XMLElement::reset(const char* name, int index, const char** atts) {
    if (name_ != name) name_.assign(name);
    index_ = index;
    text_.clear();
    breaks_ = 0;
    static const char* none[2] = {nullptr, nullptr};
    pending_ = atts ? atts : none;
}

void XMLElement::settle() const {
    if (!pending_) return;
    const char** atts = pending_;
    pending_ = nullptr;
    std::size_t n = 0;
    while (atts[2 * n] && atts[2 * n + 1])
        ++n;
    // Assigning into the pairs already there keeps their strings' buffers.
    if (attributes_.size() > n) attributes_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < attributes_.size()) {
            // A recycled element mostly had the same attribute names: those need no copy. The
            // value goes into the buffer the string has (clear and append, without assign's
            // checks for overlapping text).
            auto& [key, value] = attributes_[i];
            const std::string_view k(atts[2 * i]), v(atts[2 * i + 1]);
            if (key.size() != k.size() || key.compare(0, k.size(), k) != 0) key.assign(k);
            value.clear();
            value.append(v);
        } else {
            attributes_.emplace_back(atts[2 * i], atts[2 * i + 1]);
        }
    }
}

void XMLHandler::startingElem(XMLElement&, XMLReader&) {}
void XMLHandler::endingElem(XMLElement&, XMLReader&) {}

std::shared_ptr<ODXMLCallback> ODXMLCallback::mCTOC(Method method, std::shared_ptr<void> caller, int tag,
                                                    bool open, bool close) {
    auto cb = std::make_shared<ODXMLCallback>();
    cb->method_ = std::move(method);
    cb->caller_ = std::move(caller);
    cb->tag_ = tag;
    cb->open_ = open;
    cb->close_ = close;
    return cb;
}

// ---- XMLReader ----

struct XMLReader::Impl {
    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts) {
        static_cast<XMLReader*>(user)->startElement(name, atts);
    }
    static void XMLCALL onEnd(void* user, const XML_Char*) { static_cast<XMLReader*>(user)->endElement(); }
    static void XMLCALL onText(void* user, const XML_Char* s, int len) {
        static_cast<XMLReader*>(user)->pendingText_.append(s, static_cast<std::size_t>(len));
    }
    // expat knows UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself; Windows-1252, which files written
    // on Windows declare, is added here. It is a one-byte encoding, so a table of 256 code points
    // is all expat needs. The five bytes Windows-1252 leaves free stand for the C1 controls of the
    // same number, as browsers read them, so no byte of such a file stops the read.
    static int XMLCALL onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
        if (!isWindows1252(name)) return XML_STATUS_ERROR;
        static constexpr char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        for (int i = 0; i < 256; ++i)
            info->map[i] = (i >= 0x80 && i < 0xA0) ? k80[i - 0x80] : i;
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }
    static bool isWindows1252(const XML_Char* name) {
        std::string n;
        for (const XML_Char* p = name; p && *p; ++p)
            n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
        return n == "windows-1252" || n == "cp1252" || n == "x-cp1252";
    }
    // Any external entity reference is refused without being opened.
    static int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                        const XML_Char*) {
        return XML_STATUS_OK;
    }
};

XMLReader::XMLReader(const XMLElementTable& table)
    : table_(&table)
    , handlers_(static_cast<std::size_t>(table.size())) {}

std::unique_ptr<XMLReader> XMLReader::initFromPlist(std::string_view tableName) {
    const XMLElementTable* t = XMLElementTable::named(tableName);
    if (!t) return nullptr;
    return std::make_unique<XMLReader>(*t);
}

XMLReader::~XMLReader() {
    finishedReading();
}

void XMLReader::registerHandler(XMLHandler& handler, int element) {
    if (element < 0 || element >= table_->size() || table_->keyAt(element).empty()) return;
    handlers_[static_cast<std::size_t>(element)] = &handler;
}

void XMLReader::setHandlerForElement(std::shared_ptr<XMLHandler> handler, int element) {
    if (!handler || element < 0 || element >= table_->size() || table_->keyAt(element).empty()) return;
    handlers_[static_cast<std::size_t>(element)] = std::move(handler);
}

void XMLReader::removeHandlerForElement(int element) {
    if (element < 0 || element >= table_->size()) return;
    handlers_[static_cast<std::size_t>(element)] = std::monostate{};
}

void XMLReader::setCallbackCallerForElementOpenClose(ODXMLCallback::Method method,
                                                     std::shared_ptr<void> caller, int element, bool open,
                                                     bool close) {
    if (element < 0 || element >= table_->size() || table_->keyAt(element).empty()) return;
    handlers_[static_cast<std::size_t>(element)] =
        ODXMLCallback::mCTOC(std::move(method), std::move(caller), element, open, close);
}

bool XMLReader::hasHandlerForElement(int element) const {
    if (element < 0 || element >= table_->size()) return false;
    return !std::holds_alternative<std::monostate>(handlers_[static_cast<std::size_t>(element)]);
}

void XMLReader::finishedReading() {
    stack_.clear();
    stack_.shrink_to_fit();
    depth_ = 0;
    pendingText_.clear();
    for (auto& h : handlers_)
        h = std::monostate{};
}

void XMLReader::flushText() {
    if (pendingText_.empty()) return;
    if (depth_ > 0) {
        // A line break alone, between two tags, is the usual run: cleaning leaves it as it is.
        if (pendingText_.size() == 1 && pendingText_[0] == '\n') {
            stack_[depth_ - 1].addLineBreak();
        } else {
            cleanText(pendingText_, cleaned_);
            if (!cleaned_.empty()) stack_[depth_ - 1].addText(cleaned_);
        }
    }
    pendingText_.clear();
}

void XMLReader::startElement(const char* name, const char** atts) {
    flushText();
    if (static_cast<int>(depth_) >= kMaxDepth) {
        // A hostile document must not drive the handlers' recursion without bound.
        depthExceeded_ = true;
        XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
        return;
    }
    // Documents repeat one element name many times over (Patch after Patch): the last name found
    // is tried before the table.
    int index = kXMLNotFound;
    if (lastIndex_ != kXMLNotFound && table_->keyAt(lastIndex_) == name) {
        index = lastIndex_;
    } else {
        index = table_->indexOf(name);
        if (index != kXMLNotFound) lastIndex_ = index;
    }
    // The handler is looked up before the element is pushed, so a handler that registers for its
    // own element during this call only gets later ones.
    // A plain handler is taken as a pointer; only a shared one is copied, to keep it alive.
    XMLHandler* plain = nullptr;
    Handler handler;
    if (index != kXMLNotFound) {
        const Handler& registered = handlers_[static_cast<std::size_t>(index)];
        if (auto* raw = std::get_if<XMLHandler*>(&registered))
            plain = *raw;
        else if (!std::holds_alternative<std::monostate>(registered))
            handler = registered;
    }

    // The element is built in the slot past the open ones, which keeps the storage of the last
    // element closed at this depth; it counts as open once its handler has seen it.
    if (depth_ == stack_.size()) stack_.emplace_back(std::string(), kXMLNotFound);
    XMLElement& element = stack_[depth_];
    element.reset(name, index, atts);
    if (plain) {
        plain->startingElem(element, *this);
    } else if (auto* cb = std::get_if<std::shared_ptr<ODXMLCallback>>(&handler)) {
        if ((*cb)->open() && (*cb)->method()) (*cb)->method()(element, this);
    } else if (auto* shared = std::get_if<std::shared_ptr<XMLHandler>>(&handler)) {
        (*shared)->startingElem(element, *this);
    }
    // expat's attribute array lasts until the element's end when the tag is empty ("<Patch .../>",
    // whose end comes next); any other element keeps a copy for its children's time.
    if (!startTagIsEmpty()) element.settle();
    ++depth_;
}

bool XMLReader::startTagIsEmpty() const {
    auto* parser = static_cast<XML_Parser>(parser_);
    if (!parser) return false;
    int offset = 0, size = 0;
    const char* context = XML_GetInputContext(parser, &offset, &size);
    const int count = XML_GetCurrentByteCount(parser);
    // In a one-byte encoding or UTF-8 the tag ends with "/>"; UTF-16 never shows '/' there, so
    // such an element is copied as any other.
    return context && count >= 2 && offset >= 0 && offset + count <= size &&
           context[offset + count - 2] == '/';
}

void XMLReader::endElement() {
    flushText();
    if (depth_ == 0) return;
    XMLElement& element = stack_[depth_ - 1];
    // Looked up afresh: the registration may have changed since the element started.
    XMLHandler* plain = nullptr;
    Handler handler;
    if (element.index() != kXMLNotFound) {
        const Handler& registered = handlers_[static_cast<std::size_t>(element.index())];
        if (auto* raw = std::get_if<XMLHandler*>(&registered))
            plain = *raw;
        else if (!std::holds_alternative<std::monostate>(registered))
            handler = registered;
    }
    if (plain) {
        plain->endingElem(element, *this);
    } else if (auto* cb = std::get_if<std::shared_ptr<ODXMLCallback>>(&handler)) {
        if ((*cb)->close() && (*cb)->method()) (*cb)->method()(element, nullptr);
    } else if (auto* shared = std::get_if<std::shared_ptr<XMLHandler>>(&handler)) {
        (*shared)->endingElem(element, *this);
    }
    element.forget();
    --depth_; // the element's storage stays for the next one at this depth
}

void XMLReader::reportSyntaxError(std::string_view detail) {
    lastError_ = std::string(detail);
    ODLogf("XML error in %s: %s", fileName_.c_str(), lastError_.c_str());
    if (!showsAlerts_ || !ui_) return;
    const std::string last = depth_ == 0 ? std::string() : stack_[depth_ - 1].description();
    ui_->alert1(xmlalerts::syntaxErrorMessage(fileName_), xmlalerts::syntaxErrorInfo(last));
}

bool XMLReader::readFile(const std::filesystem::path& path) {
    fileName_ = path.filename().string();
    return parse({}, &path);
}

bool XMLReader::readData(std::string_view data) {
    return parse(data, nullptr);
}

bool XMLReader::parse(std::string_view data, const std::filesystem::path* path) {
    if (parsing_) return false; // a handler may not start a second read on the same reader
    parsing_ = true;
    lastError_.clear();
    depthExceeded_ = false;
    depth_ = 0;
    pendingText_.clear();

    // No encoding is imposed: the document's declaration (or its byte order mark) decides, UTF-8
    // without either. A declaration naming an encoding nobody here knows was read as UTF-8 before
    // the declaration counted, so such a file is read that way again rather than refused.
    XML_Parser parser = XML_ParserCreate(utf8Forced_ ? "UTF-8" : nullptr);
    if (!parser) {
        parsing_ = false;
        return false;
    }
    parser_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Impl::onStart, &Impl::onEnd);
    XML_SetCharacterDataHandler(parser, &Impl::onText);
    XML_SetUnknownEncodingHandler(parser, &Impl::onUnknownEncoding, nullptr);
    // The DOCTYPE's system identifier is never fetched and no external entity is opened; the
    // amplification limits of expat stay at their defaults.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(parser, &Impl::onExternalEntity);

    bool ok = true;
    std::FILE* file = nullptr;
    if (path) {
        file = std::fopen(path->c_str(), "rb");
        if (!file) {
            lastError_ = "cannot open file";
            ODLogf("Cannot open %s", path->c_str());
            ok = false;
        }
    }
    bool retryAsUtf8 = false;
    auto fail = [&] {
        if (!utf8Forced_ && XML_GetErrorCode(parser) == XML_ERROR_UNKNOWN_ENCODING) {
            retryAsUtf8 = true; // stopped at the declaration: no handler has seen anything yet
            ok = false;
            return;
        }
        std::string detail;
        if (depthExceeded_) {
            detail = "elements nested deeper than " + std::to_string(kMaxDepth);
        } else {
            detail = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                     std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ": " +
                     XML_ErrorString(XML_GetErrorCode(parser));
        }
        reportSyntaxError(detail);
        ok = false;
    };
    if (ok && file) {
        // Read in blocks so a large file costs memory for what it holds, not for its bytes.
        constexpr int kBlock = 64 * 1024;
        for (;;) {
            void* buf = XML_GetBuffer(parser, kBlock);
            if (!buf) {
                fail();
                break;
            }
            const std::size_t n = std::fread(buf, 1, kBlock, file);
            const bool last = n < static_cast<std::size_t>(kBlock);
            if (last && std::ferror(file)) {
                lastError_ = "read error";
                ok = false;
                break;
            }
            if (XML_ParseBuffer(parser, static_cast<int>(n), last) != XML_STATUS_OK) {
                fail();
                break;
            }
            if (last) break;
        }
    } else if (ok) {
        // expat takes an int length; feed large buffers in pieces.
        constexpr std::size_t kPiece = 1u << 30;
        std::size_t at = 0;
        do {
            const std::size_t n = std::min(kPiece, data.size() - at);
            const bool last = at + n == data.size();
            if (XML_Parse(parser, data.data() + at, static_cast<int>(n), last) != XML_STATUS_OK) {
                fail();
                break;
            }
            at += n;
        } while (at < data.size());
    }
    if (file) std::fclose(file);
    XML_ParserFree(parser);
    parser_ = nullptr;
    depth_ = 0;
    pendingText_.clear();
    parsing_ = false;
    if (retryAsUtf8) {
        utf8Forced_ = true;
        const bool again = parse(data, path);
        utf8Forced_ = false;
        return again;
    }
    return ok;
}

namespace xmlalerts {
std::string syntaxErrorMessage(std::string_view fileName) {
    return std::string(fileName) + " contains XML errors";
}
std::string syntaxErrorInfo(std::string_view lastElement) {
    return "Last element parsed before error: " + std::string(lastElement) +
           "\r\rUse a text editor to fix this file";
}
} // namespace xmlalerts

} // namespace ondrelle
