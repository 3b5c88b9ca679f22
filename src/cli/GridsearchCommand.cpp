#include <filesystem>
#include <vector>

#include "cli/gridsearch/GridSearch.h"
#include "cli/gridsearch/GridSearchTables.h"
#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"

namespace koTerminal {

void gridsearchCommand(const tCommandLineOptions& options) {
    runHandler([&] {
        const std::filesystem::path gridFile(options.gridSearchSettingsFile);
        const std::vector<std::filesystem::path> datasetSettingsFiles(options.datasetSettingsFiles.begin(),
                                                                      options.datasetSettingsFiles.end());
        // The points go to -o when given; the summary always goes beside the grid file.
        const std::filesystem::path gridFolder = koML::summaryFolder(gridFile);
        const std::filesystem::path outputFolder =
            options.gridSearchFolderGiven() ? std::filesystem::path(options.gridSearchFolder) : gridFolder;
        // The summary goes into the grid file's folder as the search opened it when it started.
        koML::GridSearch search(gridFile, datasetSettingsFiles, outputFolder, !options.noAuc, options.continueSearch);
        koML::writeGridSearchSummary(search.run(), search.summaryFolder());
    });
}

} // namespace koTerminal
