#pragma once

#include <string>
#include <vector>

namespace CLI {
class Option;
}

namespace koTerminal {

// Every option and positional value of the eleven subcommands. The values live for the
// whole parse, so the handler of the chosen subcommand reads them while it runs. Options of
// different subcommands that mean the same thing share one member; only one subcommand runs.
struct tCommandLineOptions {
    std::vector<std::string> dataFiles;
    // "-o,--output" of each subcommand: the defaults differ, so each has its own value.
    std::string metadataSettingsOutput;
    std::string metadataOutput;
    std::string settingsOutput;
    std::string generatedFolder;
    std::string modelFolder;
    std::string predictionsOutput;
    std::string gridSearchSettingsOutput;
    std::string gridSearchFolder;
    bool noHeader = false;
    bool noAuc = false;
    bool explain = false;
    bool continueSearch = false;
    std::string validation;
    std::string mode;
    std::string nominalStrategy;
    std::string numericalStrategy;
    std::string metadataSettings;
    std::string featureStatsFile;
    std::string metadataFile;
    std::string settingsFile;
    std::string dataStatsFile;
    std::string predictionModel;
    std::string dataFile;
    std::string gridSearchSettingsFile;
    std::vector<std::string> datasetSettingsFiles;

    // Options the handlers ask whether they were given. Only the chosen subcommand's
    // options can have been given, so one flag per meaning serves every subcommand.
    std::vector<const CLI::Option*> validationOptions;
    std::vector<const CLI::Option*> modeOptions;
    std::vector<const CLI::Option*> modelFolderOptions;
    std::vector<const CLI::Option*> gridSearchFolderOptions;

    bool validationGiven() const { return anyGiven(validationOptions); }
    bool modeGiven() const { return anyGiven(modeOptions); }
    bool modelFolderGiven() const { return anyGiven(modelFolderOptions); }
    bool gridSearchFolderGiven() const { return anyGiven(gridSearchFolderOptions); }

private:
    static bool anyGiven(const std::vector<const CLI::Option*>& options);
};

// Builds the application, parses the arguments (running the chosen handler inside the
// parse) and returns the process's exit status.
int runCommandLine(int argc, char** argv);

} // namespace koTerminal
