// The install build's records from its heap: the group labels as copies of
// their text, the drive nodes of 13 bytes in a list, and both given back.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "engine/drive_table.h"
#include "installer_fixture.h"
#include "resources/resources.h"
#include "shell/group_labels.h"
#include "shell/initialization.h"
#include "shell/install_state.h"

using namespace installer_test;

namespace {

static_assert(sizeof(DriveNode) == 13, "letter, free bytes, required bytes, far link");

class HeapRecordsTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        installState.heap = WinCreateHeap(0, 0, 0, 0, 0, 0);
        ASSERT_NE(installState.heap, 0u);
    }
    void TearDown() override {
        WinDestroyHeap(installState.heap);
        installState.heap = 0;
        InstallerTest::TearDown();
    }
    // True when the whole heap (after its header) can be had in one piece:
    // everything allocated earlier has been given back.
    bool HeapIsEmpty() {
        const USHORT whole = 65535 - 16 - 7;  // after the header, in 8-byte blocks
        NPBYTE all = WinAllocMem(installState.heap, whole);
        if (!all) return false;
        WinFreeMem(installState.heap, all, whole);
        return true;
    }
};

TEST_F(HeapRecordsTest, LabelsAreHeapCopiesOfTheirText) {
    RegisterProgramResources();
    installState.anchorBlock = WinInitialize(0);
    ASSERT_TRUE(BuildGroupLabels());
    EXPECT_STREQ(GroupLabel(0), "Sample Programs  (7.7MB)");
    EXPECT_STREQ(GroupLabel(1), "Online Information  (7.3MB)");
    EXPECT_STREQ(GroupLabel(2), "Development Tools  (8.9MB)");
    EXPECT_EQ(SELECTOROF16(installState.groups[0].label), SELECTOROF16(installState.heap));
    ASSERT_TRUE(StoreGroupLabel(1, "replaced"));
    EXPECT_STREQ(GroupLabel(1), "replaced");
    FreeGroupLabels();
    EXPECT_STREQ(GroupLabel(0), "");
    EXPECT_TRUE(HeapIsEmpty());
    WinTerminate(installState.anchorBlock);
}

TEST_F(HeapRecordsTest, DriveNodesFormAListInLetterOrder) {
    ASSERT_NE(AddDrive('C', 100), nullptr);
    ASSERT_NE(AddDrive('E', 300), nullptr);
    ASSERT_NE(AddDrive('F', 400), nullptr);
    std::string letters;
    FARPTR16 at = installState.drives;
    while (at) {
        const DriveNode* node = static_cast<const DriveNode*>(ZelFarToFlat(at));
        ASSERT_NE(node, nullptr);
        letters += node->letter;
        at = node->next;
    }
    EXPECT_EQ(letters, "CEF");
    ULONG free = FindDrive('E')->freeBytes;  // a packed field: read by value
    EXPECT_EQ(free, 300u);
    EXPECT_EQ(FindDrive('D'), nullptr);
    FreeDriveTable();
    EXPECT_EQ(installState.drives, 0u);
    EXPECT_EQ(FirstDrive(), nullptr);
    EXPECT_TRUE(HeapIsEmpty());
}

TEST_F(HeapRecordsTest, AFullHeapRefusesARecord) {
    WinDestroyHeap(installState.heap);
    installState.heap = WinCreateHeap(0, 16 + 16, 0, 0, 0, 0);  // room for one node
    ASSERT_NE(installState.heap, 0u);
    EXPECT_NE(AddDrive('C', 1), nullptr);
    EXPECT_EQ(AddDrive('D', 2), nullptr);
    EXPECT_FALSE(StoreGroupLabel(0, "no room"));
    FreeDriveTable();
}

}  // namespace
