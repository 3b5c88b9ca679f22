/*
 * Tests the terminal output layer: exitProgram and refuse with their test-mode capture, trials
 * that absorb faults, refusal headings, colour manipulators, centred fields, the progress bar,
 * escaping of control bytes, and CSV cell quoting and splitting. Tests that check what reaches
 * stdout use death tests: the child redirects descriptor 1 to a temporary file or a
 * pseudo-terminal and ends, and the parent reads the text back afterwards. barLine rebuilds one
 * progress-bar frame, so expected outputs can be put together frame by frame.
 */
#include "core/CsvCell.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"
#include "core/Utf8.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <iomanip>
#include <iostream>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using tovanTest::CaptureStdout;

// A frame starts with a carriage return so it overwrites the previous one, and holds 50 cells. For
// example, barLine(12, "25.00") gives 12 stars and 38 blanks.
std::string barLine(int stars, const char* percent) {
    return "\r[" + std::string(stars, '*') + std::string(50 - stars, ' ') + "] (" + percent + "%)";
}

TEST(ExitProgram, TestModeCarriesMessageAndStatus) {
    // In test mode exitProgram does not end the process, and runCatchingExit reports the status
    // and the message instead.
    auto outcome = tovanTest::runCatchingExit([] { koTerminal::exitProgram("broken"); });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message, "broken");
    // Without an argument the status is 0 and there is no message, while an empty message still
    // gives status 1.
    outcome = tovanTest::runCatchingExit([] { koTerminal::exitProgram(); });
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.message.has_value());
    outcome = tovanTest::runCatchingExit([] { koTerminal::exitProgram(""); });
    EXPECT_EQ(outcome.status, 1);
    // Once runCatchingExit has returned, exits no longer throw, so test mode lasts only for the
    // call.
    EXPECT_FALSE(koTerminal::testing::exitThrows());
}

// A trial runs checks ahead of their place: a fault (an exit, a std::exception) only ends the trial,
// nested trials included, while a refusal ends the program from inside any of them.
TEST(Trial, FaultsEndTheTrialRefusalsEndTheProgram) {
    bool ranThrough = false;
    bool inner = true;
    auto outcome = tovanTest::runCatchingExit([&] {
        // runTrial returns true when its body completes and false when a std::exception escapes
        // it.
        EXPECT_TRUE(koTerminal::runTrial([] {}));
        EXPECT_FALSE(koTerminal::runTrial([] { throw std::runtime_error("bad"); }));
        // The inner trial absorbs its own exit and returns false. The outer body then goes on, and
        // its exit ends only the outer trial.
        ranThrough = !koTerminal::runTrial([&] {
            inner = koTerminal::runTrial([] { koTerminal::exitProgram("inner fault"); });
            koTerminal::exitProgram("outer fault");
        });
    });
    EXPECT_FALSE(outcome.exited);
    EXPECT_TRUE(ranThrough);
    EXPECT_FALSE(inner);
    // A refusal passes through both trials and reaches runCatchingExit as an exit with status 1.
    outcome = tovanTest::runCatchingExit(
        [] { koTerminal::runTrial([] { koTerminal::runTrial([] { koTerminal::refuse("refused"); }); }); });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message, "refused");
    // The trials that the refusal passed are over: an exit ends the program again.
    EXPECT_EQ(tovanTest::exitMessage([] { koTerminal::exitProgram("after"); }), "after");
}

TEST(ExitProgramDeathTest, EndsTheProcessWithMessageOnStdout) {
    // The child only redirects a descriptor and ends: a plain fork keeps the parent's files.
    GTEST_FLAG_SET(death_test_style, "fast");
    tovanTest::TempFolder folder;
    const std::string file = (folder / "out.txt").string();
    // The text printed before the exit comes ahead of the message in the file, so earlier stdout
    // output is written before the process ends.
    EXPECT_EXIT(
        {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            std::cout << "before ";
            koTerminal::exitProgram("x");
        },
        ::testing::ExitedWithCode(1), "");
    // Not a terminal: no colour codes.
    EXPECT_EQ(tovanTest::readFile(file), "before x\n");
    // A plain exit prints nothing and ends with status 0.
    EXPECT_EXIT(
        {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            koTerminal::exitProgram();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(tovanTest::readFile(file), "");
}

// A message printed while a progress bar is drawn starts on a line of its own; after a bar that
// has ended its line (and after other text) it follows directly.
TEST(ExitProgramDeathTest, AMessageDuringABarStartsOnItsOwnLine) {
    GTEST_FLAG_SET(death_test_style, "fast");
    tovanTest::TempFolder folder;
    const std::string file = (folder / "out.txt").string();
    for (const std::uint64_t done : {1u, 2u}) {
        EXPECT_EXIT(
            {
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(fd, 1);
                koTerminal::ProgressBar bar(2);
                bar.update(done);
                koTerminal::exitProgram("x");
            },
            ::testing::ExitedWithCode(1), "");
        // Both expected outputs put a single newline before x. For the half bar exitProgram
        // supplies it, and for the finished bar it is the bar's own final newline, so no blank
        // line appears.
        EXPECT_EQ(tovanTest::readFile(file), done == 1 ? barLine(25, "50.00") + "\nx\n" : barLine(50, "100.00") + "\nx\n");
    }
}

// The returned writer keeps only the pointer, which string literals outlive.
std::function<void(std::ostream&)> writes(const char* text) {
    return [text](std::ostream& out) { out << text; };
}

// A heading goes above a refusal met while it lives (the innermost one, also from inside a trial),
// and above nothing else: not an exit, not a refusal once it is gone.
TEST(ExitProgramDeathTest, ARefusalHeadingGoesAboveRefusalsAlone) {
    GTEST_FLAG_SET(death_test_style, "fast");
    tovanTest::TempFolder folder;
    const std::string file = (folder / "out.txt").string();
    using koTerminal::RefusalHeading;
    const std::pair<void (*)(), std::string> cases[] = {
        {[] {
             // With both headings alive, only the innermost one is printed, even though the
             // refusal is raised inside a trial.
             const RefusalHeading outer(writes("outer")), inner(writes("inner"));
             koTerminal::runTrial([] { koTerminal::refuse("refused"); });
         },
         "inner\nrefused\n"},
        {[] {
             // Once inner is destroyed, outer is the innermost heading again.
             const RefusalHeading outer(writes("outer"));
             { const RefusalHeading inner(writes("inner")); }
             koTerminal::refuse("refused");
         },
         "outer\nrefused\n"},
        {[] {
             const RefusalHeading outer(writes("outer"));
             koTerminal::exitProgram("failed");
         },
         "failed\n"},
        {[] {
             { const RefusalHeading outer(writes("outer")); }
             // With no heading alive, the refusal prints only its message.
             koTerminal::refuse("refused");
         },
         "refused\n"},
    };
    for (const auto& [end, printed] : cases) {
        EXPECT_EXIT(
            {
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(fd, 1);
                end();
            },
            ::testing::ExitedWithCode(1), "");
        EXPECT_EQ(tovanTest::readFile(file), printed);
    }
}

TEST(ExitProgramDeathTest, ColoursOnATerminal) {
    // The child only redirects a descriptor and ends: a plain fork keeps the parent's files.
    GTEST_FLAG_SET(death_test_style, "fast");
    // A pseudo-terminal makes descriptor 1 a terminal in the child, so colour codes are written.
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_EXIT(
        {
            ::dup2(slave, 1);
            koTerminal::exitProgram("x");
        },
        ::testing::ExitedWithCode(1), "");
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[256];
    // Non-blocking reads drain what the child wrote and stop when nothing is left, instead of
    // waiting for more.
    for (ssize_t got; (got = ::read(master, buffer, sizeof(buffer))) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(slave);
    ::close(master);
    EXPECT_EQ(text, "\x1b[31mx\x1b[00m\r\n"); // the terminal turns "\n" into "\r\n"
}

TEST(Colours, OnlyForTerminalsOrFlaggedStreams) {
    std::ostringstream plain;
    // A string stream is not a terminal, so the manipulators write nothing unless the flag is set.
    plain << koTerminal::colourRed << "a" << koTerminal::colourReset;
    EXPECT_EQ(plain.str(), "a");
    std::ostringstream flagged;
    koTerminal::setColourFlag(flagged, true);
    flagged << koTerminal::colourGreen << "a" << koTerminal::colourYellow << koTerminal::colourBlue << koTerminal::colourReset;
    EXPECT_EQ(flagged.str(), "\x1b[32ma\x1b[33m\x1b[34m\x1b[00m");
    // For the standard streams the choice follows isatty on their descriptors.
    EXPECT_EQ(koTerminal::colourEnabled(std::cout), ::isatty(1) != 0);
    EXPECT_EQ(koTerminal::colourEnabled(std::clog), ::isatty(2) != 0);
    // A pending field width is left for the next item, so columns line up on a terminal and in a file.
    std::ostringstream width;
    koTerminal::setColourFlag(width, true);
    width << std::setw(8) << koTerminal::colourRed << "ab";
    EXPECT_EQ(width.str(), "\x1b[31m      ab");
}

TEST(Centred, PadsBothSidesOddLeftoverRight) {
    std::ostringstream out;
    // Width 10 around "ROC-AUC" (7) leaves 3: one blank to the left and two to the right. A width
    // smaller than the text, or no width at all, prints the text unpadded.
    out << '|' << std::setw(10) << koTerminal::tCentred("ROC-AUC") << '|' << std::setw(10)
        << koTerminal::tCentred("Accuracy") << '|' << std::setw(3) << koTerminal::tCentred("Accuracy") << '|'
        << koTerminal::tCentred("x") << '|';
    EXPECT_EQ(out.str(), "| ROC-AUC  | Accuracy |Accuracy|x|");
    // The width is used up, so later output is unaffected.
    EXPECT_EQ(out.width(), 0);
}

TEST(ProgressBar, DrawsTruncatedStarsAndOneFinalLine) {
    CaptureStdout capture;
    koTerminal::ProgressBar bar(4);
    // Updates 1 to 4 of 4 draw 12, 25, 37 and 50 stars, that is 50 * done / total truncated; for
    // example 50 * 3 / 4 = 37.5 gives 37.
    for (std::uint64_t done = 1; done <= 4; ++done) bar.update(done);
    // Repeating the final count draws no second final line.
    bar.update(4);
    bar.update(3); // late intermediate update after the end: nothing
    EXPECT_EQ(capture.text(), barLine(12, "25.00") + barLine(25, "50.00") + barLine(37, "75.00") +
                                  barLine(50, "100.00") + "\n");
    std::cout << 1.0; // the fixed two-digit format stays
    EXPECT_EQ(capture.text().substr(capture.text().size() - 4), "1.00");
}

TEST(ProgressBar, EmptyTotalIsCompleteAtOnce) {
    CaptureStdout capture;
    // A total of zero draws the full bar on the first update and nothing on later ones.
    koTerminal::ProgressBar bar(0);
    bar.update(0);
    bar.update(0);
    EXPECT_EQ(capture.text(), barLine(50, "100.00") + "\n");
}

TEST(ProgressBar, ManyThreadsEndWithOneFullLine) {
    CaptureStdout capture;
    koTerminal::ProgressBar bar(400);
    std::atomic<std::uint64_t> counter{0};
    bar.update(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The four threads' updates interleave in any order, so only the end of the text is
            // checked.
            for (int i = 0; i < 100; ++i) bar.update(++counter);
        });
    for (auto& thread : threads) thread.join();
    const std::string text = capture.text();
    const std::string last = barLine(50, "100.00") + "\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // find returns the first occurrence, so its equality with the tail position shows the full
    // line was printed only once.
    EXPECT_EQ(text.find(last), text.size() - last.size());
}

TEST(EscapeControl, ControlCharactersBecomeVisible) {
    // Backslashes and quotes are printable and stay as they are.
    EXPECT_EQ(koTerminal::escapeControl("plain text, with \\ and \"quotes\""), "plain text, with \\ and \"quotes\"");
    // Carriage return, newline and tab get their C escapes, and other control bytes such as ESC
    // and DEL become \xNN.
    EXPECT_EQ(koTerminal::escapeControl(std::string("a\rb\n\t\x1b[31m\x7f", 11)), "a\\rb\\n\\t\\x1b[31m\\x7f");
    // The explicit length keeps the leading NUL byte, which is shown as \x00.
    EXPECT_EQ(koTerminal::escapeControl(std::string("\0z", 2)), "\\x00z");
}

TEST(EscapeControl, BytesOutsideWellFormedUtf8BecomeVisible) {
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb8"}, // é € 🌸 stay
        {"caf\xe9", "caf\\xe9"},                   // Latin-1
        {"\xc0\xaf", "\\xc0\\xaf"},                 // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},         // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xe2\x82", "\\xe2\\x82"},                 // cut short
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(koTerminal::escapeControl(text), shown);
        // A text is left unchanged exactly when isValidUtf8 accepts it, so the two functions must
        // agree on what well-formed UTF-8 is.
        EXPECT_EQ(koML::isValidUtf8(text), text == shown);
    }
}

TEST(CsvCell, QuotesOnlyWhereNeeded) {
    // A cell is quoted only when it holds a comma, a quote, a newline or a carriage return, and
    // quotes inside it are doubled; leading and trailing blanks alone do not cause quoting.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},       {"", ""},
        {"a,b", "\"a,b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""},
        {" spaced ", " spaced "},
    };
    for (const auto& [text, cell] : cases) EXPECT_EQ(koML::csvCell(text), cell) << text;
    std::string line = "x,";
    // appendCsvCell adds the cell, quoted as needed, to the end of the existing line.
    koML::appendCsvCell(line, "1,5");
    EXPECT_EQ(line, "x,\"1,5\"");
}

TEST(CsvCell, SplitsAtEveryCommaAndRemovesQuotesAndCarriageReturns) {
    std::vector<std::string> cells;
    // A trailing comma gives a trailing empty cell, and false here means nothing was removed.
    EXPECT_FALSE(koML::splitCleanCells("a,b,", cells));
    EXPECT_EQ(cells, (std::vector<std::string>{"a", "b", ""}));
    // An empty line gives one empty cell, and cells is replaced rather than appended to.
    EXPECT_FALSE(koML::splitCleanCells("", cells));
    EXPECT_EQ(cells, (std::vector<std::string>{""}));
    // Quotes are dropped rather than honoured, so the comma inside "x,y" still splits. The
    // carriage return is removed, the leading blank of " ab" stays, and true reports the removal.
    EXPECT_TRUE(koML::splitCleanCells("\"x,y\", a\"b\r", cells));
    EXPECT_EQ(cells, (std::vector<std::string>{"x", "y", " ab"}));
}

} // namespace
