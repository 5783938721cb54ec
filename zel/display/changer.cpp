/*
 * Turns the attached machine's configuration into a plain snapshot, writes a change of one drive
 * back to it, and paints the snapshot as a strip. Nothing is cached here: readChanger() and
 * changeDiskette() both fetch the machine anew. drawStrip() works from the snapshot alone and
 * returns rectangles whose indexes point into that snapshot, so a click must be resolved against
 * the same Changer that was drawn. The drawing goes top to bottom with one running y, and each
 * rectangle is recorded where its part is painted.
 */
#include "changer.h"

#include "control/machine.h"
#include "control/shelf.h"
#include "graphics/colors.h"
#include "graphics/font.h"
#include "graphics/text.h"

namespace zel::display {

// Compares element by element, so a new label or another shelf order makes two snapshots differ
// even when the same diskettes are present.
bool Changer::operator==(const Changer& o) const { return drives == o.drives && shelf == o.shelf; }

Changer readChanger() {
    Changer ch;
    if (!machineAttached()) return ch;
    MachineConfig m = currentMachine();
    for (int d = 0; d < 26; ++d) {
        // Skipping other kinds makes a slot's index differ from its drive number: with diskette
        // drives A and C, C is slot 1.
        if (m.drives[d].kind != DriveKind::Diskette) continue;
        DriveSlot s;
        s.letter = static_cast<char>('A' + d);
        s.folder = m.drives[d].diskette;
        s.label = shelf::labelOf(m, s.folder);
        ch.drives.push_back(s);
    }
    for (const shelf::Disk& disk : shelf::ordered(m)) ch.shelf.push_back({disk.path, disk.label});
    return ch;
}

bool changeDiskette(char letter, const std::string& folder, std::string& error) {
    if (!machineAttached()) {
        error = "no machine is attached";
        return false;
    }
    MachineConfig m = currentMachine();
    int d = letter - 'A';
    // The range test must come first, since it guards the array index; a lower-case 'a' gives 32
    // and is refused.
    if (d < 0 || d >= 26 || m.drives[d].kind != DriveKind::Diskette) {
        error = std::string(1, letter) + ": is not a diskette drive";
        return false;
    }
    m.drives[d].diskette = folder;
    return saveMachine(m, error);
}

namespace {

uint32_t C(LONG i) { return gfx::sysColor(i); }

void button(gfx::Canvas& c, const gfx::Rect& r, const std::string& t, bool on) {
    c.fill(r, C(on ? SYSCLR_MENUHILITEBGND : SYSCLR_BUTTONMIDDLE));
    c.bevel(r, C(SYSCLR_BUTTONLIGHT), C(SYSCLR_BUTTONSHADOW), 1);
    c.bevel(r.inset(1), C(on ? SYSCLR_MENUHILITEBGND : SYSCLR_BUTTONMIDDLE), C(SYSCLR_BUTTONDARK), 1);
    // The text is clipped inside both bevels, so a long label cannot paint over the edge; the
    // caller's clip is put back afterwards.
    gfx::Rect keep = c.clip();
    c.setClip(gfx::intersect(keep, r.inset(2)));
    gfx::drawText(c, r.x0 + 6, r.y0 + (r.height() - gfx::lineHeight()) / 2, t,
                  C(on ? SYSCLR_MENUHILITE : SYSCLR_WINDOWTEXT));
    c.setClip(keep);
}

// The last name of a diskette's path: "DISK3" or "DISK3.img".
std::string diskName(const std::string& path) {
    // Trailing slashes are dropped first: "/disks/DISK3/" gives end 11 and start 6, hence five
    // characters from 7, "DISK3". A path that is empty or all slashes is returned whole.
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return path;
    size_t start = path.rfind('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

std::vector<StripHit> drawStrip(gfx::Canvas& c, const gfx::Rect& area, const Changer& ch, size_t selected) {
    std::vector<StripHit> hits;
    c.setClip(area);
    c.fill(area, C(SYSCLR_DIALOGBACKGROUND));
    c.vline(area.x0, area.y0, area.y1, C(SYSCLR_BUTTONSHADOW));
    c.vline(area.x0 + 1, area.y0, area.y1, C(SYSCLR_BUTTONLIGHT));
    const int lh = gfx::lineHeight();
    int x0 = area.x0 + 8, x1 = area.x1 - 8, y = area.y0 + 8;
    gfx::drawText(c, x0, y, "Diskette drives", C(SYSCLR_WINDOWTEXT));
    y += lh + 6;
    if (ch.drives.empty()) {
        gfx::drawText(c, x0, y, "(none)", C(SYSCLR_DISABLEDTEXT));
        y += lh + 6;
    }
    for (size_t i = 0; i < ch.drives.size(); ++i) {
        const DriveSlot& d = ch.drives[i];
        bool chosen = i == selected;
        // Covers the whole block of one drive. With a line height of 16 it ends at y + 66, while y
        // advances by 70 in all, so the next panel begins at y + 68 and the two do not touch.
        gfx::Rect panel{x0 - 2, y - 2, x1 + 2, y + 3 * lh + 18};
        if (chosen) {
            // The drive the shelf inserts into: framed twice in the title colour.
            c.outline(panel, C(SYSCLR_ACTIVETITLE));
            c.outline(panel.inset(1), C(SYSCLR_ACTIVETITLE));
        }
        // The Eject rectangle added below lies inside this panel, so a lookup must prefer the
        // later hit; taking the first match would turn an eject into a selection.
        hits.push_back({panel, StripHit::SelectDrive, i, 0});
        // Its letter, shown like a selected title when chosen.
        gfx::Rect letter{x0, y - 1, x0 + 18, y + lh + 3};
        if (chosen) c.fill(letter, C(SYSCLR_ACTIVETITLE));
        gfx::drawText(c, x0 + 2, y, std::string(1, d.letter) + ":",
                      C(chosen ? SYSCLR_ACTIVETITLETEXT : SYSCLR_WINDOWTEXT));
        gfx::Rect field{x0 + 22, y - 1, x1, y + lh + 3};
        c.fill(field, C(SYSCLR_ENTRYFIELD));
        c.bevel(field, C(SYSCLR_BUTTONDARK), C(SYSCLR_BUTTONLIGHT), 1);
        gfx::Rect keep = c.clip();
        c.setClip(gfx::intersect(keep, field.inset(1)));
        if (d.folder.empty())
            gfx::drawText(c, field.x0 + 4, y + 1, "(empty)", C(SYSCLR_DISABLEDTEXT));
        else
            gfx::drawText(c, field.x0 + 4, y + 1, d.label.empty() ? "(no label)" : d.label, C(SYSCLR_WINDOWTEXT));
        c.setClip(keep);
        y += lh + 8;
        gfx::Rect ej{x1 - 60, y, x1, y + lh + 6};
        // Which diskette it holds: the folder's or the image file's name.
        if (!d.folder.empty()) {
            c.setClip(gfx::intersect(keep, gfx::Rect{x0 + 2, y, ej.x0 - 4, y + lh + 6}));
            gfx::drawText(c, x0 + 2, y + 3, diskName(d.folder), C(SYSCLR_WINDOWTEXT));
            c.setClip(keep);
        }
        if (chosen) {
            c.setClip(gfx::intersect(keep, gfx::Rect{x0 + 2, y + lh + 8, x1, y + 2 * lh + 10}));
            gfx::drawText(c, x0 + 2, y + lh + 8, "The shelf inserts here", C(SYSCLR_ACTIVETITLE));
            c.setClip(keep);
        }
        button(c, ej, "Eject", false);
        hits.push_back({ej, StripHit::Eject, i, 0});
        y += 2 * lh + 14;
    }
    // An index past the last drive means that none is chosen: the heading stays plain and the
    // shelf buttons get no hits.
    std::string into = selected < ch.drives.size() ? std::string(1, ch.drives[selected].letter) + ":" : "";
    gfx::drawText(c, x0, y, into.empty() ? "Shelf" : "Shelf (click: into " + into + ")", C(SYSCLR_WINDOWTEXT));
    y += lh + 6;
    // Stops while four text lines are still free at the bottom, where the key hints go. Disks that
    // do not fit are neither drawn nor clickable.
    for (size_t k = 0; k < ch.shelf.size() && y + lh + 6 < area.y1 - 4 * lh; ++k) {
        const ShelfDisk& s = ch.shelf[k];
        bool inChosen = selected < ch.drives.size() && ch.drives[selected].folder == s.folder;
        // The first nine carry the digit of their insert key; later ones are indented instead.
        std::string t =
            (k < 9 ? std::to_string(k + 1) + "  " : "   ") + (s.label.empty() ? diskName(s.folder) : s.label);
        gfx::Rect b{x0, y, x1, y + lh + 6};
        button(c, b, t, inChosen);
        if (selected < ch.drives.size()) hits.push_back({b, StripHit::Insert, selected, k});
        y += lh + 10;
    }
    int hy = area.y1 - 3 * lh - 8;
    for (const char* line : {"Ctrl+Shift+1..9: insert", "Ctrl+Shift+0: eject", "Ctrl+Shift+D: next drive"}) {
        gfx::drawText(c, x0, hy, line, C(SYSCLR_DISABLEDTEXT));
        hy += lh;
    }
    c.resetClip();
    return hits;
}

}  // namespace zel::display
