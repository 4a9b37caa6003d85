// Feeds arbitrary bytes to the XML reader with a handler on every element number that reads
// every field kind and hands elements over the way the model readers do.
#include "midnam/XMLReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace ondrelle;

namespace {
struct Everything : XMLHandler {
    std::size_t seen = 0;
    void startingElem(XMLElement& e, XMLReader& r) override {
        seen += e.hasField("Name") + static_cast<std::size_t>(e.iField("Number") & 1) + e.bField("ROM");
        if (auto s = e.sField("Name")) seen += s->size();
        seen += e.description().size();
        // Re-register for the element, as owners take their children back.
        if (e.index() != kXMLNotFound) r.setHandlerForElement(*this, e.index());
    }
    void endingElem(XMLElement& e, XMLReader&) override {
        for (std::size_t i = 0; auto t = e.textAt(i); ++i)
            seen += t->size();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Everything handler;
    XMLReader reader(ODXMLRead());
    reader.setShowsAlerts(false);
    for (int i = 0; i < ODXMLRead().size(); ++i)
        reader.setHandlerForElement(handler, i);
    (void)reader.readData(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
