// Diskette images of a set: each diskette of `zel disks --images` is
// formatted and filled by the host's mtools (mformat, mcopy), run directly,
// never through a shell. The room of a diskette is taken from an empty image
// as mformat lays it out, read back by the control program's image reader
// (control/diskette_image.h), so that the plan fills exactly what the image
// holds.
#ifndef ZEL_TOOLS_ZEL_IMAGE_SET_H
#define ZEL_TOOLS_ZEL_IMAGE_SET_H

#include "control/geometry.h"
#include "diskette_plan.h"

#include <string>
#include <vector>

namespace zeltool {

// Runs a host program with its arguments (no shell); its output and error
// output go to output. true when it ran and ended with 0; false with error
// naming it otherwise ("mformat is not installed ..." when it is missing).
bool runHostTool(const std::vector<std::string>& args, std::string& output, std::string& error);

// Formats image (a new file) as a diskette of geometry g with the label.
bool formatImage(const zel::geometry::Diskette& g, const std::string& label, const std::string& image,
                 std::string& error);

// The room of an empty diskette of geometry g as its formatted image holds
// it (scratch is a folder for the image, which is removed again).
bool formattedRoom(const zel::geometry::Diskette& g, const std::string& scratch, Room& room, std::string& error);

// Writes image: a formatted diskette of geometry g with the label and every
// file and folder below folder (hidden names left out), then reads it back
// whole to check it.
bool writeImage(const zel::geometry::Diskette& g, const std::string& folder, const std::string& label,
                const std::string& image, std::string& error);

}  // namespace zeltool

#endif
