#include "desktop/desktop_catalogue.h"

#include "desktop/catalogue_rows.h"

// The folder icons lie in ICON of the last selected group's drive.
const FolderSpec toolkitFolder = {"DKFolder", "Toolkit", "<DK_DESKTOP>", nullptr, "OBJECTID=<DK_TOOLKIT>",
                                  "TOOLKIT.ICO"};

const DesktopCatalogueEntry desktopCatalogue[GROUP_COUNT] = {
    {catalogue::sampleObjects, &catalogue::groupFolders[GROUP_SAMPLES]},
    {catalogue::informationObjects, &catalogue::groupFolders[GROUP_INFORMATION]},
    {catalogue::toolObjects, &catalogue::groupFolders[GROUP_TOOLS]},
};
