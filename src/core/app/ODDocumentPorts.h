#pragma once

namespace ondrelle {

class Context;

/// The flags documents share, one per context (their windows come through the context's
/// WindowPorts). The flags exist because a document is made before it is known whether a file
/// will be read into it.
class ODDocumentPorts {
public:
    explicit ODDocumentPorts(Context&) {}

    /// A document is being made from a file.
    bool readingFile = false;
    /// The next document's window is the setup assistant.
    bool useWizard = false;
    /// The save format of the save in progress.
    int saveFormat = 0;
};

} // namespace ondrelle
