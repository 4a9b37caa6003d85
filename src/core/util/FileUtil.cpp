/*
 * Reads and writes whole files through POSIX calls and works out the user's folders from the
 * environment. File errors are reported through the return value alone. The folder functions look
 * at their variable on each call and fall back to a path under home(); substitute reaches them
 * through a table of function pointers.
 */
#include "util/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrelle {

std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Opening a directory for reading succeeds, so it has to be turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    // The size is a hint only: the file may grow or shrink while it is read.
    bytes.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t done = 0;
    char chunk[16384];
    for (;;) {
        // Fill the sized buffer directly; past its end (a growing file or one without a size),
        // read in chunks and append.
        const bool direct = done < bytes.size();
        const ssize_t n =
            direct ? ::read(fd, bytes.data() + done, bytes.size() - done) : ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the call before it delivered data, so the same read is
            // repeated.
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (!direct) {
            bytes.resize(done);
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts the unfilled tail of a file that shrank: sized for 100 bytes with 60 read, the result
    // holds 60.
    bytes.resize(done);
    return bytes;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    // The temporary file sits beside the target because rename cannot cross file systems.
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    mode_t mode = 0644;
    struct stat st {};
    // mkstemp creates the file readable and writable by its owner only, so the mode is set
    // explicitly below: the target's own bits, or 0644 for a new file.
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fchmod(fd, mode) == 0;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure; its own error counts too.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

std::string expandTilde(std::string_view path) {
    if (path == "~") return xdg::home();
    // "~/Music" becomes the home folder plus "/Music"; a form such as "~name" falls through
    // unchanged.
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/')
        return xdg::home() + std::string(path.substr(1));
    return std::string(path);
}

namespace xdg {
namespace {
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
std::string orDefault(const char* var, const char* fallback) {
    std::string v = env(var);
    // The XDG rules ignore relative values.
    if (!v.empty() && v[0] == '/') return v;
    return home() + fallback;
}
} // namespace

std::string home() {
    std::string h = env("HOME");
    // An unset and an empty HOME are treated alike.
    return h.empty() ? std::string("/tmp") : h;
}
std::string configHome() {
    return orDefault("XDG_CONFIG_HOME", "/.config");
}
std::string dataHome() {
    return orDefault("XDG_DATA_HOME", "/.local/share");
}
std::string cacheHome() {
    return orDefault("XDG_CACHE_HOME", "/.cache");
}
std::string documentsDir() {
    return orDefault("XDG_DOCUMENTS_DIR", "/Documents");
}

std::string substitute(std::string_view text) {
    struct Var {
        std::string_view name;
        std::string (*value)();
    };
    static const Var vars[] = {{"${HOME}", home},
                               {"${XDG_CONFIG_HOME}", configHome},
                               {"${XDG_DATA_HOME}", dataHome},
                               {"${XDG_CACHE_HOME}", cacheHome},
                               {"${XDG_DOCUMENTS_DIR}", documentsDir}};
    std::string out(text);
    for (const auto& var : vars) {
        for (std::size_t pos = out.find(var.name); pos != std::string::npos; pos = out.find(var.name, pos)) {
            const std::string v = var.value();
            out.replace(pos, var.name.size(), v);
            // Skips the inserted text, since a value containing its own placeholder would
            // otherwise be replaced without end. Placeholders later in the table are still
            // expanded inside it.
            pos += v.size();
        }
    }
    return out;
}
} // namespace xdg

} // namespace ondrelle
