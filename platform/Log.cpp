/*
 * Both entry points share one writer that appends a newline and flushes, so each line appears
 * whole and at once.
 */
#include "platform/Log.h"

#include <cstdio>

namespace vantelo::platform {

namespace {
void writeLine(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
}  // namespace

void printLine(std::string_view text) { writeLine(stdout, text); }
void logLine(std::string_view text) { writeLine(stderr, text); }

}  // namespace vantelo::platform
