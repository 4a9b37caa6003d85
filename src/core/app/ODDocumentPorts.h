#pragma once

namespace ondrelle {

class Context;

/// What the documents of one context share (their windows come through the context's
/// WindowPorts).
class ODDocumentPorts {
public:
    explicit ODDocumentPorts(Context&) {}

    /// The save format of the save in progress.
    int saveFormat = 0;
};

} // namespace ondrelle
