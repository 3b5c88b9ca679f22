#include "core/OutputPaths.h"

#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
