// Buffered file streams (stream.h) over the control program's file calls.
#include <zel/dos.h>
#include <zel/stream.h>

#include <cstring>
#include <new>

struct ZSTREAM {
    HFILE file = 0;
    bool canRead = false;
    bool canWrite = false;
    bool append = false;
    bool failed = false;  // a write has been lost: the flush and the close say so
    // Written data waits in `out`; read data is taken from `in` at `inAt`.
    char out[4096];
    ULONG outUsed = 0;
    char in[4096];
    ULONG inUsed = 0;
    ULONG inAt = 0;
};

namespace {

// Pushes the write buffer to the file; false when not all of it went.
bool flushOut(ZSTREAM* s, ULONG* written) {
    if (written) *written = 0;
    ULONG done = 0;
    while (done < s->outUsed) {
        ULONG n = 0;
        if (s->append) {
            ULONG at = 0;
            DosSetFilePtr(s->file, 0, FILE_END, &at);
        }
        APIRET rc = DosWrite(s->file, s->out + done, s->outUsed - done, &n);
        if (rc != NO_ERROR || n == 0) break;
        done += n;
    }
    if (written) *written = done;
    if (done != s->outUsed) s->failed = true;
    s->outUsed = 0;
    return !s->failed;
}

// Before a write after reads: the file position goes back to where the
// reader stands.
void dropReadAhead(ZSTREAM* s) {
    if (s->inAt < s->inUsed) {
        ULONG at = 0;
        DosSetFilePtr(s->file, -static_cast<LONG>(s->inUsed - s->inAt), FILE_CURRENT, &at);
    }
    s->inUsed = s->inAt = 0;
}

}  // namespace

extern "C" ZSTREAM* ZelOpenStream(PCSZ path, PCSZ mode, APIRET* perror) {
    if (perror) *perror = ERROR_INVALID_PARAMETER;
    if (!path || !mode) return nullptr;
    char kind = mode[0];
    bool plus = std::strchr(mode + (kind ? 1 : 0), '+') != nullptr;
    for (const char* c = mode + 1; kind && *c; ++c)
        if (*c != '+' && *c != 'b') return nullptr;
    ULONG flags = 0;
    switch (kind) {
        case 'r': flags = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW; break;
        case 'w': flags = OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW; break;
        case 'a': flags = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW; break;
        default: return nullptr;
    }
    ULONG access = plus ? OPEN_ACCESS_READWRITE : (kind == 'r' ? OPEN_ACCESS_READONLY : OPEN_ACCESS_WRITEONLY);
    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(path, &file, &action, 0, FILE_NORMAL, flags, access | OPEN_SHARE_DENYWRITE, nullptr);
    if (rc != NO_ERROR) {
        if (perror) *perror = rc;
        return nullptr;
    }
    ZSTREAM* s = new (std::nothrow) ZSTREAM;
    if (!s) {
        DosClose(file);
        if (perror) *perror = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    s->file = file;
    s->canRead = kind == 'r' || plus;
    s->canWrite = kind != 'r' || plus;
    s->append = kind == 'a';
    if (perror) *perror = NO_ERROR;
    return s;
}

extern "C" LONG ZelPutString(PCSZ text, ZSTREAM* s) {
    if (!s || !text || !s->canWrite) return ZSTREAM_EOF;
    dropReadAhead(s);
    ULONG length = static_cast<ULONG>(std::strlen(text));
    ULONG put = 0;
    while (put < length) {
        // A buffer that cannot be written out is lost: the string counts as
        // written up to what went into the buffer before.
        if (s->outUsed == sizeof s->out && !flushOut(s, nullptr)) return put ? static_cast<LONG>(put) : ZSTREAM_EOF;
        ULONG n = length - put;
        if (n > sizeof s->out - s->outUsed) n = sizeof s->out - s->outUsed;
        std::memcpy(s->out + s->outUsed, text + put, n);
        s->outUsed += n;
        put += n;
    }
    return static_cast<LONG>(length);
}

extern "C" LONG ZelFlushStream(ZSTREAM* s) {
    if (!s) return ZSTREAM_EOF;
    return flushOut(s, nullptr) ? 0 : ZSTREAM_EOF;
}

extern "C" LONG ZelCloseStream(ZSTREAM* s) {
    if (!s) return ZSTREAM_EOF;
    bool ok = flushOut(s, nullptr);
    if (DosClose(s->file) != NO_ERROR) ok = false;
    delete s;
    return ok ? 0 : ZSTREAM_EOF;
}

extern "C" PCHAR ZelGetString(PCHAR buffer, LONG size, ZSTREAM* s) {
    if (!s || !buffer || size < 1 || !s->canRead) return nullptr;
    if (s->outUsed && !flushOut(s, nullptr)) return nullptr;
    LONG n = 0;
    while (n + 1 < size) {
        if (s->inAt == s->inUsed) {
            ULONG got = 0;
            s->inAt = s->inUsed = 0;
            if (DosRead(s->file, s->in, sizeof s->in, &got) != NO_ERROR || got == 0) break;
            s->inUsed = got;
        }
        char c = s->in[s->inAt++];
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = 0;
    return n ? buffer : nullptr;
}
