// The recorder (zel run --record FILE): while a person uses the program in
// its window, writes what they do as a robot script that replays it.
//
// The display shows it each input before posting it (drive::PersonInput:
// what the input means in a script's words). Before each command it writes
// what a replay has to wait for first: a `wait gone` for each window that
// was there at the last command and is not now, a `wait text` for each
// static whose text changed since in a window that stayed, a `wait` for each
// window shown since; then the diskettes changed since (from the changer's strip
// or `zel insert`: the machine file says so) as `insert` and `eject`, after
// the waits, since a diskette changed while the program still reads the
// last one would change what it reads.
// Ctrl+F12 is the recorder's own: it writes a `screenshot` line (the file
// beside the script, numbered) and never reaches the program.
//
// The script is written whole after every command, so that it is complete
// however the program ends; commands are formatted by script.h, so that the
// robot reads exactly what was written.
#include "control/machine.h"
#include "control/transcript.h"
#include "runtime/robot/script.h"
#include "window/drive.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace zel::win {

namespace {

using Clock = std::chrono::steady_clock;
using robot::Command;
using robot::Op;

class Recorder {
public:
    explicit Recorder(std::string path) : path_(std::move(path)) {
        diskettes_ = diskettes();
        last_ = Clock::now();
        write();
    }

    bool input(const drive::PersonInput& in) {
        using What = drive::PersonInput::What;
        std::lock_guard<std::mutex> g(mutex_);
        Command c;
        switch (in.what) {
            case What::None: return false;
            case What::Key:
                // its release too, whether Ctrl is still held or not
                if (isScreenshotKey(in) || (shotKeyDown_ && (in.flags & KC_KEYUP) && in.vk == VK_F12)) {
                    shotKeyDown_ = !(in.flags & KC_KEYUP);
                    if (shotKeyDown_ && !(in.flags & KC_PREVDOWN)) {
                        c.op = Op::Screenshot;
                        c.text = screenshotName();
                        add(c);
                    }
                    return true;
                }
                if (!robot::keyName(in.flags, in.ch, in.vk, c.text)) return false;
                c.op = Op::Key;
                break;
            case What::Click: c.op = Op::Click, c.control = in.control; break;
            case What::DblClick:
                // the second press of a double click: the click already
                // written becomes a double click
                if (!commands_.empty() && commands_.back().op == Op::Click &&
                    sameControl(commands_.back().control, in.control)) {
                    commands_.back().op = Op::DblClick;
                    write();
                    return false;
                }
                c.op = Op::Click, c.control = in.control;
                break;
            case What::Answer:
                c.op = Op::Answer;
                c.button = in.id;
                if (std::string(robot::buttonName(in.id)) == "?") return false;
                break;
            case What::Menu: c.op = Op::Menu, c.item.id = in.id; break;
            case What::Select: c.op = Op::Select, c.control = in.control, c.text = in.text; break;
        }
        add(c);
        return false;
    }

private:
    static bool sameControl(const drive::ControlName& a, const drive::ControlName& b) {
        return a.window == b.window && a.cls == b.cls && a.id == b.id;
    }

    static bool isScreenshotKey(const drive::PersonInput& in) {
        return (in.flags & KC_VIRTUALKEY) && in.vk == VK_F12 && (in.flags & KC_CTRL);
    }

    std::string screenshotName() {
        std::string base = path_;
        size_t slash = base.rfind('/');
        size_t dot = base.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
        return base + "-" + std::to_string(++shots_) + ".png";
    }

    using Diskettes = std::array<std::string, 26>;
    static Diskettes diskettes() {
        Diskettes d;
        MachineConfig m = zel::currentMachine();
        for (size_t i = 0; i < d.size(); ++i)
            if (m.drives[i].kind == DriveKind::Diskette) d[i] = m.drives[i].diskette;
        return d;
    }

    // A folder as a script names it: relative to the machine when inside it.
    static std::string folderName(const std::string& folder) {
        MachineConfig m = zel::currentMachine();
        std::string prefix = m.folder + "/";
        if (!m.folder.empty() && folder.size() > prefix.size() && folder.compare(0, prefix.size(), prefix) == 0)
            return folder.substr(prefix.size());
        return folder;
    }

    // What a replay waits for before command c, then c.
    void add(const Command& c) {
        auto now = Clock::now();
        double waited = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        // A replay may take longer for what the person waited for (a
        // transfer): three times as long, at least the default.
        std::optional<double> secs;
        if (waited * 3 > robot::DEFAULT_WAIT) secs = std::min(robot::MAX_WAIT, std::ceil(waited * 3));

        std::vector<drive::TopWindow> tops = drive::visibleTops();
        auto hasName = [](const std::vector<drive::TopWindow>& v, const drive::WindowName& n) {
            return std::any_of(v.begin(), v.end(), [&](const drive::TopWindow& t) {
                return t.name == n;
            });
        };
        auto hasHandle = [](const std::vector<drive::TopWindow>& v, HWND h) {
            return std::any_of(v.begin(), v.end(), [&](const drive::TopWindow& t) { return t.hwnd == h; });
        };
        // A wait for a window to come or go, as long as this pause asks.
        auto waitFor = [&](Op op, const drive::WindowName& name) {
            Command w;
            w.op = op;
            w.window = name;
            w.seconds = secs;
            commands_.push_back(w);
        };
        for (const drive::TopWindow& t : tops_)
            if (!hasName(tops, t.name)) waitFor(Op::WaitGone, t.name);
        // What the person saw change in the windows that stayed: the text
        // of a static (the result lines at the end of a run, say).
        std::vector<drive::ControlText> texts = drive::visibleTexts();
        for (const drive::ControlText& t : texts) {
            auto before = std::find_if(texts_.begin(), texts_.end(),
                                       [&](const drive::ControlText& b) { return b.hwnd == t.hwnd; });
            if (before == texts_.end() || before->text == t.text) continue;
            Command w;
            w.op = Op::WaitText;
            w.control = t.name;
            w.text = t.text;
            w.seconds = secs;
            commands_.push_back(w);
        }
        texts_ = texts;
        for (const drive::TopWindow& t : tops)
            if (!hasHandle(tops_, t.hwnd)) waitFor(Op::Wait, t.name);
        Diskettes d = diskettes();
        for (size_t i = 0; i < d.size(); ++i) {
            if (d[i] == diskettes_[i]) continue;
            Command dc;
            dc.drive = static_cast<char>('A' + i);
            dc.op = d[i].empty() ? Op::Eject : Op::Insert;
            dc.text = folderName(d[i]);
            commands_.push_back(dc);
        }
        diskettes_ = d;
        tops_ = tops;
        commands_.push_back(c);
        write();
    }

    void write() {
        std::string text = "# recorded by zel run --record\n";
        for (const Command& c : commands_) text += robot::format(c) + "\n";
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush() && !failed_) {
            // zel run made sure it could write the file; say so once if that changed
            std::fprintf(stderr, "%s: cannot write %s\n", zel::transcript::program().c_str(), path_.c_str());
            failed_ = true;
        }
    }

    std::mutex mutex_;
    std::string path_;
    std::vector<Command> commands_;
    std::vector<drive::TopWindow> tops_;
    std::vector<drive::ControlText> texts_;
    Diskettes diskettes_;
    Clock::time_point last_;
    int shots_ = 0;
    bool shotKeyDown_ = false;
    bool failed_ = false;
};

Recorder* recorder = nullptr;

bool recordInput(const drive::PersonInput& in) { return recorder->input(in); }

}  // namespace

void drive::startRecorderIfAsked() {
    static std::atomic<bool> checked{false};
    if (checked.exchange(true)) return;
    const char* env = std::getenv("ZEL_RECORD");
    if (!env || !*env) return;
    std::string path = env;
    ::unsetenv("ZEL_RECORD");       // child programs do not record over it
    recorder = new Recorder(path);  // lives as long as the process: the display may post until the end
    drive::setInputRecorder(recordInput);
}

}  // namespace zel::win
