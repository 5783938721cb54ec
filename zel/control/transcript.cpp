#include "transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace zel::transcript {
namespace {

std::mutex nameLock;
std::string programName = "ZEL";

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
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
    ::close(fd);
}

}  // namespace zel::transcript
