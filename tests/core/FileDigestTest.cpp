#include "core/FileDigest.h"
#include "core/FolderLock.h"
#include "core/OwnEntries.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

using tovanTest::TempFolder;

// A file's digest is the digest of its bytes, whatever block they fall in; one byte more or
// changed gives another; anything that is not a regular file has none, and a pipe is never waited on.
TEST(FileDigest, DigestsTheBytesOfRegularFilesOnly) {
    TempFolder folder;
    std::string big((1 << 20) + 17, 'a');
    big[1 << 20] = 'b'; // in the second block of the reading
    const auto file = folder.write("big.csv", big);
    EXPECT_EQ(koML::fileDigest(file), koML::textDigest(big));
    EXPECT_EQ(koML::textDigest(big).size(), 32u);
    std::string changed = big;
    changed[1 << 20] = 'c';
    EXPECT_NE(koML::textDigest(changed), koML::textDigest(big));
    EXPECT_NE(koML::textDigest(big + "\n"), koML::textDigest(big));
    EXPECT_EQ(koML::fileDigest(folder.write("empty.csv", "")), koML::textDigest(""));

    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(koML::fileDigest(folder / "pipe"), std::nullopt);
    EXPECT_EQ(koML::fileDigest(folder.path()), std::nullopt);
    EXPECT_EQ(koML::fileDigest(folder / "missing"), std::nullopt);
    std::filesystem::create_symlink(file, folder / "link");
    EXPECT_EQ(koML::fileDigest(folder / "link"), koML::textDigest(big));
}

// The process that holds a folder holds it again without waiting on itself, under any spelling
// and through any descriptor; a descriptor of no folder cannot be held. (Another process meeting
// the lock is a command test.)
TEST(FolderLock, HeldOncePerProcess) {
    TempFolder folder;
    const koML::OwnFolder first = koML::OwnFolder::open(folder.path());
    EXPECT_EQ(koML::holdFolderLock(first.descriptor()), koML::tFolderLock::held);
    const koML::OwnFolder again = koML::OwnFolder::open(folder.path() / ".");
    EXPECT_EQ(koML::holdFolderLock(again.descriptor()), koML::tFolderLock::held);
    EXPECT_EQ(koML::holdFolderLock(-1), koML::tFolderLock::unavailable);
}

} // namespace
