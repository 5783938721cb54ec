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
// Every change is one read-modify-write under an exclusive lock on the
// store's folder (flock), and the new file replaces the old by rename, so
// processes and threads that change the store at the same time each see the
// others' changes, and a reader never sees half a file.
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

// The store's text and back. parse() returns nullopt on a malformed line and
// sets error to "line N: ...".
std::string format(const Store& store);
std::optional<Store> parse(const std::string& text, std::string& error);

// Host path of the store file of a machine ("" when the boot drive is not
// usable).
std::string storePath(const MachineConfig& machine);

// Reads the store of a machine: an absent file is an empty store. nullopt
// with error set when it cannot be read or parsed.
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
