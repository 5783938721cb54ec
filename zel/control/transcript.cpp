#include "transcript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace zel::transcript {
namespace {

std::mutex nameLock;
std::string programName = "ZEL";
// Held from reading the clock to the end of the write, so that the lines of
// one process are in the order of their times; it also guards the open file.
std::mutex writeLock;

// The run's start from the environment; false when the run is not timed
// (or the variable is not a number of microseconds).
bool runStart(long long& start) {
    const char* s = std::getenv(ZEL_TRANSCRIPT_START_ENV);
    if (!s || !*s) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (errno != 0 || *end != '\0' || v < 0) return false;
    start = v;
    return true;
}

// The transcript stays open between lines: a program that writes a line per
// file it copies would otherwise open and close the file for each. Each line
// is still one append of its own, in the file as soon as the write returns,
// so a reader sees it before the event that follows. The file is opened
// again when the variable names another one, and when the open one has lost
// its name (removed, or another file put in its place), so that lines go on
// to the file of that name as they did with an open per line.
struct OpenTranscript {
    std::string path;
    int fd = -1;
};
OpenTranscript openTranscript;

// writeLock held.
void append(const char* path, const std::string& text) {
    OpenTranscript& t = openTranscript;
    struct stat st;
    if (t.fd >= 0 && (t.path != path || ::fstat(t.fd, &st) != 0 || st.st_nlink == 0)) {
        ::close(t.fd);
        t.fd = -1;
    }
    if (t.fd < 0) {
        t.fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (t.fd >= 0 && t.fd < 3) {
            // Kept open, it must not hold one of the host's standard numbers.
            int high = ::fcntl(t.fd, F_DUPFD_CLOEXEC, 3);
            ::close(t.fd);
            t.fd = high;
        }
        if (t.fd < 0) return;
        t.path = path;
    }
    ssize_t ignored = ::write(t.fd, text.data(), text.size());
    (void)ignored;
}

}  // namespace

std::string programNameOf(std::string_view argv0) {
    size_t cut = argv0.find_last_of("\\/:");
    std::string_view base = cut == std::string_view::npos ? argv0 : argv0.substr(cut + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    std::string out;
    for (char c : base) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out.empty() ? std::string("ZEL") : out;
}

void setProgram(std::string_view argv0) {
    std::lock_guard<std::mutex> g(nameLock);
    programName = programNameOf(argv0);
}

std::string program() {
    std::lock_guard<std::mutex> g(nameLock);
    return programName;
}

std::string quote(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c >= 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

bool unquote(std::string_view in, std::string& out, size_t& used) {
    out.clear();
    if (in.empty() || in[0] != '"') return false;
    size_t i = 1;
    while (i < in.size()) {
        char c = in[i];
        if (c == '"') {
            used = i + 1;
            return true;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) return false;
        char e = in[i + 1];
        i += 2;
        switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                auto hex = [](char h) -> int {
                    if (h >= '0' && h <= '9') return h - '0';
                    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                    return -1;
                };
                if (i + 1 >= in.size() || hex(in[i]) < 0 || hex(in[i + 1]) < 0) return false;
                out += static_cast<char>(hex(in[i]) * 16 + hex(in[i + 1]));
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return false;
}

long long monotonicMicros() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::string timePrefix(long long micros) {
    if (micros < 0) micros = 0;  // a start given from another clock: never a negative time
    char buf[32];
    std::snprintf(buf, sizeof buf, "+%lld.%03lld ", micros / 1000, micros % 1000);
    return buf;
}

std::string_view stripTime(std::string_view line) {
    if (line.empty() || line[0] != '+') return line;
    size_t i = 1;
    while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == '.')) ++i;
    if (i == 1 || i >= line.size() || line[i] != ' ') return line;
    return line.substr(i + 1);
}

bool enabled() {
    const char* path = std::getenv(ZEL_TRANSCRIPT_ENV);
    return path && *path;
}

void line(std::string_view event) {
    const char* path = std::getenv(ZEL_TRANSCRIPT_ENV);
    if (!path || !*path) return;
    std::string text = program();
    text += ' ';
    text += event;
    text += '\n';
    long long start = 0;
    bool timed = runStart(start);
    std::lock_guard<std::mutex> g(writeLock);
    append(path, timed ? timePrefix(monotonicMicros() - start) + text : text);
}

}  // namespace zel::transcript
