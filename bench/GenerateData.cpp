// Writes a synthetic classification problem for the comparison benchmark (bench/compare):
//   train.csv, test.csv   header x00,x01,..,class; features as f32 text, the class as its code
//   metadata.json         one numerical f32 attribute per feature (bounds = the range over both
//                         files), the class as a nominal attribute whose value names are the codes
//   settings.json         train-and-test learn settings: ClassicForest of GreedyNarrow1D trees
//
// Usage: bench_generate_data ROWS FEATURES CLASSES OUTPUT_FOLDER [TEST_ROWS] [TREES] [SEED]
// TEST_ROWS defaults to ROWS, TREES to 100, SEED to 1 (the same arguments write the same files).
//
// Each class has a centre in the first min(FEATURES, 8) "informative" features; a row is its
// class's centre plus unit Gaussian noise there, and the other features are noisy mixtures of the
// informative ones (half of them) or pure noise (the rest), so that a forest has something to learn
// from every feature but no feature alone separates the classes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct tProblem {
    std::size_t features;
    std::size_t classes;
    std::size_t informative;
    std::vector<double> centres; // classes x informative
    std::vector<double> mixing;  // features x informative (rows of informative features unused)
};

tProblem makeProblem(std::size_t features, std::size_t classes, std::mt19937_64& engine) {
    tProblem problem{features, classes, std::min<std::size_t>(features, 8), {}, {}};
    std::normal_distribution<double> normal(0.0, 1.0);
    problem.centres.resize(classes * problem.informative);
    for (double& centre : problem.centres) centre = 1.1 * normal(engine);
    problem.mixing.resize(features * problem.informative);
    for (double& weight : problem.mixing) weight = normal(engine) / std::sqrt(double(problem.informative));
    return problem;
}

// One row: feature values (as floats, the precision written) and the class code.
void drawRow(const tProblem& problem, std::mt19937_64& engine, std::vector<float>& row, std::size_t& label) {
    std::normal_distribution<double> normal(0.0, 1.0);
    label = std::uniform_int_distribution<std::size_t>(0, problem.classes - 1)(engine);
    std::vector<double> base(problem.informative);
    for (std::size_t j = 0; j < problem.informative; ++j)
        base[j] = problem.centres[label * problem.informative + j] + normal(engine);
    for (std::size_t j = 0; j < problem.features; ++j) {
        double value;
        if (j < problem.informative) {
            value = base[j];
        } else if (j % 2 == 0) {
            value = normal(engine);
            for (std::size_t i = 0; i < problem.informative; ++i)
                value += problem.mixing[j * problem.informative + i] * base[i];
        } else {
            value = 2.0 * normal(engine);
        }
        // Written with 6 significant digits: the values read back are exactly these floats.
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", value);
        row[j] = std::strtof(text, nullptr);
    }
}

std::string featureName(std::size_t j, std::size_t features) {
    const std::size_t width = std::to_string(features - 1).size();
    std::string digits = std::to_string(j);
    return "x" + std::string(width - std::min(width, digits.size()), '0') + digits;
}

void writeCsv(const std::filesystem::path& path, const tProblem& problem, std::size_t rows, std::mt19937_64& engine,
              std::vector<float>& minimum, std::vector<float>& maximum) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write " + path.string());
    for (std::size_t j = 0; j < problem.features; ++j) std::fprintf(file, "%s,", featureName(j, problem.features).c_str());
    std::fprintf(file, "class\n");
    std::vector<float> row(problem.features);
    std::size_t label = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        drawRow(problem, engine, row, label);
        for (std::size_t j = 0; j < problem.features; ++j) {
            std::fprintf(file, "%.6g,", static_cast<double>(row[j]));
            minimum[j] = std::min(minimum[j], row[j]);
            maximum[j] = std::max(maximum[j], row[j]);
        }
        std::fprintf(file, "%zu\n", label);
    }
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path.string());
}

void writeMetadata(const std::filesystem::path& path, const tProblem& problem, const std::vector<float>& minimum,
                   const std::vector<float>& maximum) {
    std::ofstream out(path);
    out << "{\n    \"attributes\": [\n";
    char bound[64];
    for (std::size_t j = 0; j < problem.features; ++j) {
        out << "        {\"type\": \"numerical\", \"name\": \"" << featureName(j, problem.features)
            << "\", \"data-type\": \"f32\", \"bounds\": {";
        // Floating literals (never integers, which an f32 bound does not accept), exact for floats.
        std::snprintf(bound, sizeof bound, "\"min\": %.9e, ", static_cast<double>(minimum[j]));
        out << bound;
        std::snprintf(bound, sizeof bound, "\"max\": %.9e}},\n", static_cast<double>(maximum[j]));
        out << bound;
    }
    const char* labelType = problem.classes <= 256 ? "u8" : "u16";
    out << "        {\"type\": \"nominal\", \"name\": \"class\", \"ordered\": false, \"data-type\": \"" << labelType
        << "\", \"values\": [";
    for (std::size_t c = 0; c < problem.classes; ++c) out << (c ? ", " : "") << '"' << c << '"';
    out << "]}\n    ],\n    \"features\": [\n";
    for (std::size_t j = 0; j < problem.features; ++j)
        out << "        {\"feature-name\": \"" << featureName(j, problem.features) << "\", \"attribute-name\": \""
            << featureName(j, problem.features) << "\"},\n";
    out << "        {\"feature-name\": \"class\", \"attribute-name\": \"class\"}\n    ]\n}\n";
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeSettings(const std::filesystem::path& path, std::size_t trees) {
    std::ofstream out(path);
    out << R"({
    "metadata-file": "metadata.json",
    "output-feature": "class",
    "ignored-features": [],
    "learner-settings": {
        "mode": "classification",
        "reduction-strategy": "none",
        "grower-settings": {
            "forest-settings": {
                "type": "ClassicForest",
                "number-of-trees": )"
        << trees << R"(,
                "sampling-proportion": 1.0,
                "oob-proportion": 0.05
            },
            "tree-settings": {
                "type": "GreedyNarrow1D",
                "feature-proportion": "sqrt",
                "max-depth": 64,
                "desired-leaf-size": 1
            }
        }
    },
    "training-dataset": {"type": "CSV", "path": "train.csv"},
    "validation-settings": {
        "type": "TT",
        "testing-dataset": {"type": "CSV", "path": "test.csv"}
    }
}
)";
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::size_t argument(char** argv, int index, int argc, std::size_t fallback) {
    if (index >= argc) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(argv[index], &end, 10);
    if (end == argv[index] || *end != '\0') throw std::runtime_error(std::string("not a count: ") + argv[index]);
    return static_cast<std::size_t>(value);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 8) {
        std::cerr << "usage: " << argv[0] << " ROWS FEATURES CLASSES OUTPUT_FOLDER [TEST_ROWS] [TREES] [SEED]\n";
        return 2;
    }
    try {
        const std::size_t rows = argument(argv, 1, argc, 0);
        const std::size_t features = argument(argv, 2, argc, 0);
        const std::size_t classes = argument(argv, 3, argc, 0);
        const std::filesystem::path folder = argv[4];
        const std::size_t testRows = argument(argv, 5, argc, rows);
        const std::size_t trees = argument(argv, 6, argc, 100);
        const std::size_t seed = argument(argv, 7, argc, 1);
        if (rows == 0 || testRows == 0 || features == 0 || classes < 2 || classes > 65536)
            throw std::runtime_error("need rows >= 1, features >= 1 and 2 to 65536 classes");
        std::filesystem::create_directories(folder);
        std::mt19937_64 engine(seed);
        const tProblem problem = makeProblem(features, classes, engine);
        std::vector<float> minimum(features, std::numeric_limits<float>::max());
        std::vector<float> maximum(features, std::numeric_limits<float>::lowest());
        writeCsv(folder / "train.csv", problem, rows, engine, minimum, maximum);
        writeCsv(folder / "test.csv", problem, testRows, engine, minimum, maximum);
        writeMetadata(folder / "metadata.json", problem, minimum, maximum);
        writeSettings(folder / "settings.json", trees);
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
