/*
 * Answers --version with the version on stdout; otherwise prints the usage to stderr, returning 2.
 */
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("ondrelle-cli %s\n", OD_VERSION);
        return 0;
    }
    std::fprintf(stderr, "usage: ondrelle-cli --help\n");
    return 2;
}
