#pragma once

namespace ondrelle {

class Context;

/// What the documents of one context share while saving: the format of the save in progress,
/// which the save panel's format choice and the document's writer both follow.
class DocumentsSaveState {
public:
    explicit DocumentsSaveState(Context&) {}

    /// The save format of the save in progress.
    int saveFormat = 0;
};

} // namespace ondrelle
