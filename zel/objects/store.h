// The object store of the desktop shell: one file on the boot drive,
//
//   X:\ZEL\DESKTOP\OBJECTS.DAT      (X = the machine's boot drive)
//
// a text file of one record a line; texts stand in double quotes with C
// escapes (\\ \" \n \r \t \xHH), as in the transcript:
//
//   # ZEL desktop object store
//   class "DKSample" "E:\\ZOROZA20\\DLL\\DESKCLS.DLL"
//   object 1 "DKFolder" "Toolkit" "<DK_DESKTOP>" "<DK_TOOLKIT>" "OBJECTID=<DK_TOOLKIT>;"
//
//   class  NAME MODULE                           a registered class
//   object HANDLE CLASS TITLE LOCATION ID SETUP  an object; ID is "" when the
//                                                object has none; LOCATION is
//                                                the id of its folder
//
// Objects stand in the order they were created; a replaced object keeps its
// place and handle. Lines starting with "#" and empty lines are ignored.
//
// Changes go to a journal beside the store file, one line each,
//
//   X:\ZEL\DESKTOP\OBJECTS.JNL
//
//   journal 12                                   the first line: the store
//                                                file's generation it follows
//   class NAME MODULE                            a class registered or given
//                                                another module
//   object HANDLE CLASS TITLE LOCATION ID SETUP  an object created or replaced
//   remove class NAME                            a class deregistered
//   remove object HANDLE                         an object removed
//
// and the store file names its generation in its first line:
//
//   # ZEL desktop object store, journal 12
//
// The store is the store file with the journal's records applied in order
// when both carry the same generation. A class or object the store holds
// already (by name, by handle) is changed where it stands, a new one goes
// to the end, so objects keep the order they were created in and a replaced
// object its place and handle. A journal of another generation is left over
// from before the store file was last written, and holds nothing the file
// lacks; it is passed by. A journal's last line without its line feed is a
// record whose writer died halfway: it is dropped (and cut off by the next
// writer), and every line before it counts.
//
// Every change runs under an exclusive lock on the store's folder (flock):
// the store is read, changed, and the change goes to the journal in one
// write, or, when it takes more than one record, when the store file has no
// generation yet, or when the journal would pass 64 KB, the whole store is
// written as a new store file of the next generation that replaces the old
// by rename, and then the journal is removed. So processes and threads that
// change the store at the same time each see the others' changes, and a
// process killed at any point leaves the store as it was before or after
// its change. Readers take no lock: one that finds the store file replaced
// after it read it reads again.
//
// A store file without the generation (as written before the journal
// existed, or by hand) is read as it is, without a journal; the first
// change writes it whole. A program that knows only the store file sees
// the store as of the last time it was written whole: changes since then
// are in the journal only. When such a program writes the store file, it
// writes no generation, and the journal is passed by from then on.
#ifndef ZEL_OBJECTS_STORE_H
#define ZEL_OBJECTS_STORE_H

#include <zel/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zel {
struct MachineConfig;
}

namespace zel::objects {

inline constexpr const char* STORE_FOLDER = "\\ZEL\\DESKTOP";
inline constexpr const char* STORE_FILE = "OBJECTS.DAT";
inline constexpr const char* STORE_JOURNAL = "OBJECTS.JNL";

struct ClassRecord {
    std::string name;
    std::string module;
};

struct ObjectRecord {
    ULONG handle = 0;
    std::string className;
    std::string title;
    std::string location;
    std::string objectId;  // "" when the object has none
    std::string setup;
};

struct Store {
    std::vector<ClassRecord> classes;
    std::vector<ObjectRecord> objects;
};

// The store file's text (without a generation) and back. parse() returns
// nullopt on a malformed line and sets error to "line N: ...".
std::string format(const Store& store);
std::optional<Store> parse(const std::string& text, std::string& error);

// Host path of the store file of a machine ("" when the boot drive is not
// usable).
std::string storePath(const MachineConfig& machine);

// Reads the store of a machine (the store file and its journal): an absent
// store file is an empty store. nullopt with error set when either file
// cannot be read or parsed.
std::optional<Store> readStore(const MachineConfig& machine, std::string& error);

// One change of the store of the attached machine: reads it under the lock,
// calls change, and writes the result when change returns true. Creates the
// store's folder when missing. Returns false (error set) when the store
// cannot be read or written, or when change returned false.
bool updateStore(const std::function<bool(Store&)>& change, std::string& error);

// The built-in classes.
bool builtInClass(const std::string& name);

}  // namespace zel::objects

#endif
