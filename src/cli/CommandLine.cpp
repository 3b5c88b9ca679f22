/*
 * Builds the command-line parser with CLI11. There is one subcommand per tool command; each binds
 * its options and positionals to fields of a single shared tCommandLineOptions and calls its
 * handler with that object once parsing succeeds. runCommandLine registers every subcommand on a
 * local options object, demands exactly one subcommand, and parses. Lists such as
 * validationOptions keep registered options so anyGiven can later tell whether the user set one.
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include "cli/Handlers.h"

namespace koTerminal {

// True as soon as any listed option was seen at least once on the command line; an empty list
// gives false.
bool tCommandLineOptions::anyGiven(const std::vector<const CLI::Option*>& options) {
    for (const CLI::Option* option : options) {
        if (option->count() > 0) {
            return true;
        }
    }
    return false;
}

namespace {

using Handler = void (*)(const tCommandLineOptions&);

CLI::App* addSubcommand(CLI::App& app, const char* name, const char* description, Handler handler,
                        const tCommandLineOptions& options) {
    // The callback captures the options by reference: CLI11 runs it during parse, while
    // runCommandLine's local object is still alive and already filled.
    CLI::App* sub = app.add_subcommand(name, description);
    sub->callback([handler, &options] { handler(options); });
    return sub;
}

// A text option whose default is shown by the help text.
CLI::Option* addDefaultedOption(CLI::App* sub, const char* name, std::string& value,
                                const char* defaultValue, const char* description) {
    // The default is written before registration so that capture_default_str records it for the
    // help text, and the field keeps it when the option is not given.
    value = defaultValue;
    return sub->add_option(name, value, description)->capture_default_str();
}

// Shared by gen-settings and gen-all; the parser accepts any text for -v.
const char* const validationHelp =
    "Validation mode: cv for cross validation and tt for training and testing. If this option is "
    "not supplied, the validation mode will be deduced from the number of data set files: "
    "cross-validation if only one data set file is supplied, and training and testing if more "
    "than one data set files are supplied, in which case the first file will be used for "
    "training and the second file will be used for testing.";

// Data files must exist at parse time (CLI::ExistingPath); --noheader is a plain flag.
void addGenMetadataSettings(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "gen-metadata-settings",
                                  "Tovan machine learning meta-data settings file generator.",
                                  genMetadataSettingsCommand, o);
    sub->add_flag("--nh,--noheader", o.noHeader, "Specify that the dataset files don't have headers.");
    addDefaultedOption(sub, "-o,--output", o.metadataSettingsOutput, "metadata-settings.json",
                       "Output file path. Default is metadata-settings.json in the current directory");
    sub->add_option("data-files", o.dataFiles, "List of dataset file paths.")
        ->required()
        ->check(CLI::ExistingPath);
}

// Both positionals are required; unlike gen-metadata-settings, no existence check is attached to
// the data files here.
void addGenMetadata(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "gen-metadata", "Tovan machine learning meta-data file generator.",
                                  genMetadataCommand, o);
    addDefaultedOption(sub, "-o,--output", o.metadataOutput, "metadata.json",
                       "Output file path. Default is metadata.json in the current directory.");
    sub->add_option("metadata-settings", o.metadataSettings, "Meta-data settings file paths.")->required();
    sub->add_option("data-files", o.dataFiles, "List of dataset file paths.")->required();
}

void addGenSettings(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "gen-settings", "Tovan machine learning settings file generator.",
                                  genSettingsCommand, o);
    // gen-settings and gen-all both push their -v option into the same validationOptions list;
    // only one subcommand runs, so only that one's option can have a count.
    o.validationOptions.push_back(sub->add_option("-v,--validation", o.validation, validationHelp));
    addDefaultedOption(sub, "-o,--output", o.settingsOutput, "settings.json",
                       "Output file's path. Default is settings.json in the current directory.");
    sub->add_option("metadata-file", o.metadataFile, "Meta-data file path.")->required();
    sub->add_option("data-files", o.dataFiles,
                        "List of dataset file paths. In cross-validation mode, if multiple files are "
                        "supplied, the first file will be used for training and validation. In "
                        "training and testing mode, if multiple are supplied, the first file is for "
                        "training and the second is for testing.")
            ->required();
}

// gen-all writes into the same fields as the single generators (noHeader, validation, dataFiles),
// and its -o fills generatedFolder, a directory.
void addGenAll(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "gen-all", "Tovan machine learning all preparation files generator.",
                                  genAllCommand, o);
    sub->add_flag("--nh,--noheader", o.noHeader, "Specify that the dataset files don't have headers.");
    addDefaultedOption(sub, "-o,--output", o.generatedFolder, "generated-settings",
                       "Output directory. Default is generated-settings.");
    o.validationOptions.push_back(sub->add_option("-v,--validation", o.validation, validationHelp));
    sub->add_option("data-files", o.dataFiles,
                        "List of dataset file paths. In cross-validation mode, if multiple files are "
                        "supplied, the first file will be used for training and validation. In "
                        "training and testing mode, if multiple files are supplied, the first one "
                        "will be used for training and the second one will be used for testing.")
            ->required();
}

void addSanitise(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(
        app, "sanitise",
        "Tovan machine learning data simple sanitiser. Handle missing data according to simple strategies.",
        sanitiseCommand, o);
    // Both strategies have defaults, new and mean, so the handler always receives a strategy text;
    // the choices listed in the help are not checked by the parser.
    addDefaultedOption(
        sub, "-c,--cat", o.nominalStrategy, "new",
        "Categorical feature missing value recovery strategy: \n\tremove -  removes incomplete data "
        "instances\n\tmost-common - substitute missing value place-holders by the most common value "
        "\n\tleast-common - substitute missing value place-holders by the least common value\n\tnew - "
        "substitute missing value place-holders by a new value");
    addDefaultedOption(
        sub, "-n,--num", o.numericalStrategy, "mean",
        "Numeric feature missing value recovery strategy:\n\tremove - removes incomplete data "
        "instances\n\tmean - substitute missing value place-holders by the mean value\n\tmedian - "
        "substitute missing value place-holders by the mean value\n\tnew-above-max - substitute "
        "missing value place-holders by a new value that evaluate to more than the previous maximum "
        "value\n\tnew-under-min - substitute missing value place-holders by a new value that "
        "evaluate to less than the previous minimum value");
    // Four required positionals, matched in this order: settings, stats file, meta-data file, then
    // data files.
    sub->add_option("metadata-settings", o.metadataSettings, "Meta-data settings file path.")->required();
    sub->add_option("feature-type-stats-file", o.featureStatsFile, "Feature type stats file path.")
        ->required();
    sub->add_option("metadata-file", o.metadataFile, "Meta-data file path.")->required();
    sub->add_option("data-files", o.dataFiles, "List of dataset file paths.")->required();
}

void addDraw(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "draw", "Draw data statistics in terminal.", drawCommand, o);
    sub->add_option("data-stats-file", o.dataStatsFile, "Path of the data stats file.")->required();
}

void addLearn(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "learn", "Model learner.", learnCommand, o);
    // --noauc sets noAuc to true; without it the field keeps its initial value.
    sub->add_flag("--na,--noauc", o.noAuc, "Specify whether to compute AUC.");
    // -o is optional with no default; it is kept in modelFolderOptions so that anyGiven can tell
    // an absent option from a given one.
    o.modelFolderOptions.push_back(sub->add_option("-o,--output", o.modelFolder, "Path of the model output folder."));
    sub->add_option("settings-file", o.settingsFile, "Path of the settings file.")->required();
}

void addPredict(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "predict", "Predictor.", predictCommand, o);
    sub->add_flag("-e,--explain", o.explain, "Add explanations for predictions.");
    sub->add_option("prediction_model", o.predictionModel, "Path of the prediction model.")->required();
    sub->add_option("data_file", o.dataFile, "Path of the dataset file.")->required();
    addDefaultedOption(sub, "-o,--output", o.predictionsOutput, "predictions.csv",
                       "Path of the prediction output file.");
}

void addGenGridsearchSettings(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "gen-gridsearch-settings",
                                  "Tovan machine learning grid search settings file generator.",
                                  genGridsearchSettingsCommand, o);
    // -m has no default and is kept in modeOptions for the same presence test as the other
    // recorded options.
    o.modeOptions.push_back(sub->add_option("-m,--mode", o.mode,
                                           "Learning mode: c for classification and r for regression."));
    // The default path has a directory part; this parser neither checks nor creates it.
    addDefaultedOption(sub, "-o,--output", o.gridSearchSettingsOutput, "grid-search/gridsearch-settings.json",
                       "Output file path. Default is grid-search/gridsearch-settings.json.");
}

void addGridsearch(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "gridsearch", "Grid search.", gridsearchCommand, o);
    sub->add_flag("--na,--noauc", o.noAuc, "Specify whether to compute AUC.");
    // -c is a plain flag; where partial results are looked for is left to the handler.
    sub->add_flag("-c,--continue", o.continueSearch,
                  "Specify whether to continue from previously halted grid search. Assume that the "
                  "previous partial search results are stored in the same directory as the grid "
                  "search settings.");
    // With no -o the folder field stays as it was, and the recorded option lets anyGiven report it
    // as absent.
    o.gridSearchFolderOptions.push_back(sub->add_option(
        "-o,--output", o.gridSearchFolder,
        "Path of the grid search output folder. If not specified, the output will be in the same "
        "directory as the grid search settings."));
    sub->add_option("gridsearch-settings-file", o.gridSearchSettingsFile,
                    "Path of the grid search settings file.")
        ->required();
    // Every dataset settings file must exist at parse time.
    sub->add_option("dataset-settings-files", o.datasetSettingsFiles, "List of dataset settings file paths.")
        ->required()
        ->check(CLI::ExistingPath);
}

void addVerify(CLI::App& app, tCommandLineOptions& o) {
    CLI::App* sub = addSubcommand(app, "verify", "Verifier.", verifyCommand, o);
    sub->add_option("prediction_model", o.predictionModel, "Path of the prediction model.")->required();
}

} // namespace

int runCommandLine(int argc, char** argv) {
    tCommandLineOptions options;
    CLI::App app{"Tovan ML Toolkit CLI"};
    // Exactly one subcommand is allowed: none, or two, makes parse throw a ParseError.
    app.require_subcommand(1, 1);
    addGenMetadataSettings(app, options);
    addGenMetadata(app, options);
    addGenSettings(app, options);
    addGenAll(app, options);
    addSanitise(app, options);
    addDraw(app, options);
    addLearn(app, options);
    addPredict(app, options);
    addGenGridsearchSettings(app, options);
    addGridsearch(app, options);
    addVerify(app, options);
    // ParseError also covers --help requests; app.exit prints the message or the help and returns
    // the exit code. Other exceptions, including any from a handler, leave this function.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    // Zero once parsing and the chosen handler have returned.
    return 0;
}

} // namespace koTerminal
