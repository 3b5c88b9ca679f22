#include "core/OutputPaths.h"

#include "support/ExitTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// Paths written in different ways name the same place; only files below the folder are refused,
// not the folder's siblings that share its name as a prefix.
TEST(RefuseOutputInside, RefusesFilesBelowTheFolderOnly) {
    struct tCase {
        const char* output;
        const char* folder;
        bool refused;
    };
    const tCase cases[] = {
        {"model/summary.json", "model", true},
        {"model/tree-store/a.json", "model/", true},
        {"./model/../model/x.csv", "model", true},
        {"/absent/model/x.csv", "/absent/model", true},
        {"model.csv", "model", false},
        {"modelx/summary.json", "model", false},
        {"predictions.csv", "model", false},
        {"model", "model", false},
        {"other/model/x.csv", "model", false},
    };
    for (const tCase& c : cases) {
        const tovanTest::tExitOutcome outcome =
            tovanTest::runCatchingExit([&] { koML::refuseOutputInside(c.output, c.folder); });
        EXPECT_EQ(outcome.exited, c.refused) << c.output << " in " << c.folder;
        if (c.refused) {
            EXPECT_EQ(outcome.message, std::string("Refusing to write into the model folder: ") + c.output);
        }
    }
}

// Files the program names beside the user's data may be absent or regular files; anything else is
// refused, a link without following it (here to a regular file).
TEST(RefuseSpecialSideFiles, OnlyAbsentOrRegularFilesPass) {
    tovanTest::TempFolder folder;
    const auto regular = folder.write("clean-a.csv", "x");
    std::filesystem::create_symlink("clean-a.csv", folder / "clean-b.csv");
    std::filesystem::create_directory(folder / "clean-c.csv");
    ASSERT_EQ(::mkfifo((folder / "clean-d.csv").c_str(), 0600), 0);
    koML::refuseSpecialSideFiles({regular, folder / "absent.csv"});
    const struct {
        const char* name;
        const char* kind;
    } cases[] = {{"clean-b.csv", "a symbolic link"}, {"clean-c.csv", "a folder"}, {"clean-d.csv", "a FIFO"}};
    for (const auto& c : cases) {
        const auto file = folder / c.name;
        EXPECT_EXIT_MESSAGE(koML::refuseSpecialSideFiles({regular, file}),
                            "Refusing to write " + file.string() + " beside the data file: it exists and is " + c.kind +
                                ", not a regular file; remove or rename it and run again.");
    }
}

} // namespace
