/*
 * Writes the classification report tables to standard output. Private helpers centre and colour
 * fixed-width cells, and the public functions print the box rule, the per-class lines and the
 * overall lines. The train-and-test report prints them as rule, class lines, rule, then overall
 * lines.
 */
#include "learning/ClassificationReport.h"

#include "core/RunningStatistics.h"
#include "core/Terminal.h"

#include <iomanip>
#include <iostream>

namespace koML {

namespace {

using koTerminal::colourGreen;
using koTerminal::colourRed;
using koTerminal::colourReset;
using koTerminal::colourYellow;
using koTerminal::tCentred;

// Cell widths in characters. The overall figures sit in a wider column after an 18-character label
// field.
constexpr int cellWidth = 10;
constexpr int labelWidth = 18;
constexpr int overallWidth = 16;

void printCell(const std::string& text, int width) { std::cout << std::setw(width) << tCentred(text); }

// The class's share of test rows predicted right. For example, 45 correct and 5 wrong give 45 / 50
// = 0.9.
float classAccuracy(std::uint64_t correct, std::uint64_t wrong) {
    return static_cast<float>(correct) / static_cast<float>(correct + wrong);
}

void printOverallFigure(const char* label, float figure) {
    std::cout << std::right << std::setw(labelWidth) << label << colourGreen;
    printCell(formatFigure(figure), overallWidth);
    std::cout << colourReset << std::endl;
}

} // namespace

void printReportRule() {
    std::cout << "   ───────────────────────────────────────────────" << std::endl;
}

void printClassLines(const std::vector<std::string>& classNames, const tClassificationFigures& figures,
                     bool withRocAuc) {
    // A blank first cell makes the headings stand above the count columns rather than above the
    // class names.
    std::cout << std::setw(cellWidth) << "";
    for (const char* heading : {"Positive", "Negative", "Accuracy"}) printCell(heading, cellWidth);
    if (withRocAuc) printCell("ROC-AUC", cellWidth);
    std::cout << std::endl;
    for (std::size_t c = 0; c < classNames.size(); ++c) {
        // setw sets only a minimum width, so a class name longer than ten characters pushes the
        // rest of its line to the right.
        std::cout << std::right << std::setw(cellWidth) << classNames[c] << colourGreen;
        printCell(std::to_string(figures.correct[c]), cellWidth);
        std::cout << colourRed;
        printCell(std::to_string(figures.wrong[c]), cellWidth);
        std::cout << colourYellow;
        printCell(formatFigure(classAccuracy(figures.correct[c], figures.wrong[c])), cellWidth);
        // This column appears only with ROC-AUC, matching the extra heading printed above.
        if (withRocAuc) {
            std::cout << colourYellow;
            printCell(formatFigure(figures.classRocAuc[c]), cellWidth);
        }
        std::cout << colourReset << std::endl;
    }
}

void printOverallLines(const tClassificationFigures& figures, bool withRocAuc) {
    std::cout << std::fixed << std::setw(labelWidth) << "";
    // An empty label field comes first, so "Overall" is centred over the same column as the
    // figures printed below it.
    printCell("Overall", overallWidth);
    std::cout << std::endl;
    printOverallFigure("Accuracy", figures.accuracy);
    if (withRocAuc) printOverallFigure("(M)ROC-AUC", figures.rocAuc);
}

} // namespace koML
