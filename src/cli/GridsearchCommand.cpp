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
        const koML::tGridSearchResult result =
            koML::gridSearch(gridFile, datasetSettingsFiles, outputFolder, !options.noAuc, options.continueSearch);
        koML::writeGridSearchSummary(result, gridFolder);
    });
}

} // namespace koTerminal
