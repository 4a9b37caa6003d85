// Bytes in a file -> the document chooses the reader by content and opens it -> every save text.
#include "FormatsFuzzSupport.h"
#include "app/ODDeviceDocument.h"
#include "util/FileUtil.h"

#include <unistd.h>

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::context();
    // The process ID in the folder name keeps fuzzers running side by side from overwriting each
    // other's input. The file name has no extension that could hint at a format.
    static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                              ("ondrelle-fuzz-sniff-" + std::to_string(getpid())) /
                                              "Fuzz Device";
    static const bool made = [] {
        std::filesystem::create_directories(path.parent_path());
        return true;
    }();
    (void)made;
    // A failed write says nothing about the readers, so the input is skipped.
    if (!writeFileAtomically(path, fuzzing::bytesOf(data, size))) return 0;
    auto doc = ODDeviceDocument::initWithContentsOfFileOfType(Context::current(), path, "");
    // Even bytes that no reader accepts must leave the document with a synth.
    if (!doc->synth()) __builtin_trap();
    for (int format : {2, 3})
        (void)doc->textForFormat(format);
    return 0;
}
