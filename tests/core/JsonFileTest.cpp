#include "core/AtomicFile.h"
#include "core/FileSystem.h"
#include "core/FileReading.h"
#include "core/JsonFile.h"
#include "core/OwnEntries.h"
#include "CoreSchemaFolder.h"
#include "support/ExitTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using tovanTest::TempFolder;

using coreTest::SchemaFolder;

std::string files(const std::filesystem::path& folder) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names += entry.path().filename().string() + ";";
    return names;
}

TEST(LoadJson, ParseErrorsNameTheFile) {
    TempFolder folder;
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "The document is empty."},
        {"{} {}", "The document root must not be followed by other values."},
        {"{\"a\": 1 // note\n}", "Missing a comma or '}' after an object member."},
        {"[1,]", "Invalid value."},
        {"[NaN]", "Invalid value."},
    };
    for (const auto& c : cases) {
        const auto file = folder.write("bad.json", c.text);
        EXPECT_EXIT_MESSAGE(koML::loadJson(file), file.string() + " is not a valid JSON: " + c.error) << c.text;
    }
    EXPECT_EXIT_MESSAGE(koML::loadJson(folder / "missing.json"),
                        "Could not open file: " + (folder / "missing.json").string() + ", errno:2");
    // A member named twice: the file and the name (control characters escaped).
    const auto twice = folder.write("twice.json", R"({"a": {"b\u0007": 1, "b\u0007": 2}})");
    EXPECT_EXIT_MESSAGE(koML::loadJson(twice), twice.string() + ": an object names the member \"b\\x07\" twice; JSON "
                                                                "readers differ on which of the two they take. Remove "
                                                                "one of them.");
}

// No NUL can stand in JSON text: the reading stops at the first one, wherever it stands, and the
// refusal gives its offset in the file (a byte-order mark counts).
TEST(LoadJson, RefusesTheFirstNul) {
    using namespace std::string_literals;
    TempFolder folder;
    const struct {
        std::string text;
        std::size_t offset;
    } cases[] = {
        {"\0{}"s, 0},
        {"[1]\0"s + std::string(1 << 20, 'x'), 3},
        {"{\"a\0b\": 1}\0"s, 3},
        {"\xEF\xBB\xBF[1,\0 2]"s, 6},
        {"[\"x\"" + std::string(70000, ' ') + "\0]\0"s, 70004}, // beyond the first read
    };
    for (const auto& c : cases) {
        const auto file = folder.write("nul.json", c.text);
        EXPECT_EXIT_MESSAGE(koML::loadJson(file), file.string() +
                                                      " is not a valid JSON: the file holds a NUL byte at offset " +
                                                      std::to_string(c.offset) +
                                                      " (counting from 0), which no JSON text holds.")
            << c.offset;
    }
}

// A file reached through a folder held open is read from that folder wherever it stands now, and only
// when it is a regular file: a pipe or a folder is refused without waiting, and a folder removed is
// said to be; messages keep the path as given.
TEST(HeldInputFile, ReadThroughItsFolder) {
    TempFolder root;
    const std::filesystem::path given = root / "data";
    std::filesystem::create_directory(given);
    std::ofstream(given / "x.json") << "{\"from\": \"held\"}";
    std::ofstream(given / "x.csv") << "a\n1\n";
    const koML::OwnFolder held = koML::OwnFolder::open(given);
    // The folder moved away, and another put in its place.
    std::filesystem::rename(given, root / "moved");
    std::filesystem::create_directory(given);
    std::ofstream(given / "x.json") << "{\"from\": \"other\"}";
    std::ofstream(given / "x.csv") << "b\n2\n";
    ASSERT_EQ(::mkfifo((root / "moved" / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(root / "moved" / "sub");
    const auto at = [&](const char* name) { return koML::tInputFile(given / name, held.descriptor(), name); };

    EXPECT_EQ(koML::loadJson(at("x.json"))["from"], "held");
    EXPECT_EQ(koML::readWholeFile(at("x.csv")), "a\n1\n");
    const std::string shown = (given / "pipe").string();
    EXPECT_EXIT_MESSAGE(koML::loadJson(at("pipe")), "Could not open file: " + shown + ": it is a FIFO, not a regular file.");
    EXPECT_EXIT_MESSAGE(koML::readWholeFile(at("pipe")),
                        "Could not open file: " + shown + ": it is a FIFO, not a regular file.");
    EXPECT_EXIT_MESSAGE(koML::refuseIrregularFile(at("sub")),
                        "Could not open file: " + (given / "sub").string() + ": it is a folder, not a file.");
    EXPECT_EXIT_MESSAGE(koML::loadJson(at("none.json")),
                        "Could not open file: " + (given / "none.json").string() + ", errno:2");
    EXPECT_EXIT_MESSAGE(koML::readWholeFile(at("none.csv")), "Could not open file: " + (given / "none.csv").string());
    std::filesystem::remove_all(root / "moved");
    EXPECT_EXIT_MESSAGE(koML::loadJson(at("x.json")), "Could not open file: " + (given / "x.json").string() +
                                                          ": its folder was removed while the program read from it.");
}

TEST(LoadJson, DeepNestingIsSafe) {
    TempFolder folder;
    const std::size_t depth = 200000;
    const auto file = folder.write("deep.json", std::string(depth, '[') + std::string(depth, ']'));
    const rapidjson::Document document = koML::loadJson(file);
    EXPECT_TRUE(document.IsArray());
    // Writing it back is iterative too.
    koML::writeJsonCompact(document, folder / "copy.json");
    EXPECT_EQ(tovanTest::readFile(folder / "copy.json").size(), 2 * depth);
}

TEST(LoadValidatedJson, ValidDocumentWithReferencesBetweenSchemaFiles) {
    SchemaFolder schemas;
    const auto file = schemas.files().write(
        "metadata.json", R"({"attributes": [{"type": "numerical", "data-type": "f32", "name": "w"}], "features": []})");
    const rapidjson::Document document = koML::loadValidatedJson(file, "metadata-schema.json");
    EXPECT_EQ(document["attributes"].Size(), 1u);
}

TEST(LoadValidatedJson, Failures) {
    SchemaFolder schemas;
    const TempFolder& folder = schemas.files();
    const auto invalid = folder.write("invalid.json", R"({"attributes": [{"type": "numerical", "name": 5}], "features": []})");
    // A missing schema is reported before the data file, which is missing too.
    EXPECT_EXIT_MESSAGE(koML::loadValidatedJson(folder / "nothing.json", "absent-schema.json"),
                        "Could not open file: json-schemata/absent-schema.json, errno:2");
    // A name beginning with '/' is still looked for inside the schema folder.
    EXPECT_EXIT_MESSAGE(koML::loadValidatedJson(invalid, "/absent.json"),
                        "Could not open file: json-schemata//absent.json, errno:2");
    const auto any = folder.write("any.json", "{}");
    EXPECT_EXIT_MESSAGE(koML::loadValidatedJson(any, "no-hash-schema.json"), "Invalid uri: names.json");
    // References resolve inside the schema folder only.
    EXPECT_EXIT_MESSAGE(koML::loadValidatedJson(any, "escaping-schema.json"),
                        "Invalid uri: ../names.json#/definitions/name");
    EXPECT_EXIT_MESSAGE(koML::loadValidatedJson(any, "cycle-schema.json"),
                        "Circular schema reference: cycle-a.json#/definitions/x");
}

// A schema refusal is its one line, whatever the violation: nothing says where the document fails
// or which rule (of this schema file or of "names.json", which it refers to) it breaks.
TEST(LoadValidatedJson, SchemaFailuresAreOneLine) {
    SchemaFolder schemas;
    for (const char* document : {R"({"attributes": 3, "features": []})", "[]", R"({"attributes": []})",
                                 R"({"attributes": [{"type": "numerical"}], "features": []})",
                                 R"({"attributes": [{"type": "numerical", "data-type": "f32", "name": 5}], "features": []})"}) {
        const auto file = schemas.files().write("invalid.json", document);
        const std::string message =
            "Input JSON (" + file.string() + ") is invalid according to the schema: metadata-schema.json";
        EXPECT_EXIT_MESSAGE(koML::loadValidatedJson(file, "metadata-schema.json"), message) << document;
        // The same document in memory, as that file would hold it.
        rapidjson::Document parsed;
        parsed.Parse(document);
        EXPECT_EXIT_MESSAGE(koML::validateJson(parsed, file, "metadata-schema.json"), message) << document;
    }
}

TEST(WriteJson, PrettyAndCompactWholeFiles) {
    TempFolder folder;
    rapidjson::Document document;
    document.Parse(R"({"name": "a,\"b\"", "list": [1, 2.5, -0.0, true, null], "empty": {}})");
    const auto pretty = folder / "pretty.json";
    koML::writeJsonPretty(koML::tJsonOutput{std::move(document), pretty});
    EXPECT_EQ(tovanTest::readFile(pretty), "{\n    \"name\": \"a,\\\"b\\\"\",\n    \"list\": [\n        1,\n        2.5,\n"
                                           "        -0.0,\n        true,\n        null\n    ],\n    \"empty\": {}\n}");
    rapidjson::Document again;
    again.Parse(R"([2.0,{"k":[]}])");
    koML::writeJsonCompact(again, folder / "compact.json");
    EXPECT_EQ(tovanTest::readFile(folder / "compact.json"), "[2.0,{\"k\":[]}]");
    // Only the written files are left: no temporary file beside them.
    EXPECT_EQ(files(folder.path()).size(), std::string("pretty.json;compact.json;").size());
}

TEST(WriteJson, FailuresLeaveThePreviousFile) {
    TempFolder folder;
    const auto target = folder.write("model.json", "previous");
    rapidjson::Document document;
    document.SetArray();
    document.PushBack(std::numeric_limits<double>::quiet_NaN(), document.GetAllocator());
    EXPECT_EXIT_MESSAGE(koML::writeJsonCompact(document, target),
                        "Could not write a NaN or infinite number to JSON file: " + target.string());
    EXPECT_EQ(tovanTest::readFile(target), "previous");
    EXPECT_EQ(files(folder.path()), "model.json;");
    const auto nowhere = folder / "absent" / "x.json";
    EXPECT_EXIT_MESSAGE(koML::writeJsonPretty(document, nowhere),
                        "Could not create/open file: " + nowhere.string() + ", errno:2");
}

// Writes that fail part-way (a full disk, a file-size limit) end the program, keep the previous file
// and leave no temporary file.
TEST(AtomicFile, FailedWriteKeepsThePreviousFile) {
    TempFolder folder;
    const auto target = folder.write("table.csv", "old contents");
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto outcome = tovanTest::runCatchingExit([&] {
        koML::writeFileAtomically(target, std::string(200000, 'x'));
    });
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message.value_or("").rfind("Could not write file: " + target.string() + ", errno:", 0), 0u);
    EXPECT_EQ(tovanTest::readFile(target), "old contents");
    EXPECT_EQ(files(folder.path()), "table.csv;");
}

TEST(AtomicFile, ReplacesWholeAndCleansUpWhenAbandoned) {
    TempFolder folder;
    const auto target = folder.write("out.txt", "old");
    {
        koML::AtomicFile file(target);
        file.write("new ");
        file.put('!');
        EXPECT_EQ(tovanTest::readFile(target), "old"); // nothing visible before the commit
        file.commit();
    }
    EXPECT_EQ(tovanTest::readFile(target), "new !");
    {
        koML::AtomicFile abandoned(target);
        abandoned.write("half");
    }
    EXPECT_EQ(tovanTest::readFile(target), "new !");
    EXPECT_EQ(files(folder.path()), "out.txt;");
}

// A process id that no process holds: one above the largest the kernel hands out.
long endedProcess() {
    long largest = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> largest;
    return largest + 1;
}

std::set<std::string> entryNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Temporary files of the same target that killed runs left are swept before a new one is made;
// those of live processes, of other targets, of other names and of other kinds stay.
TEST(AtomicFile, RemovesLeftoversOfEndedRunsOnly) {
    TempFolder folder;
    const std::string ended = std::to_string(endedProcess());
    const std::string live = std::to_string(::getpid());
    std::set<std::string> kept{".out.csv.tmp-" + live + "-0-7",  ".other.csv.tmp-" + ended + "-0-7",
                               ".out.csv.tmp-x" + ended + "-0-7", "out.csv.tmp-" + ended + "-0-7",
                               ".out.csv.tmp-" + ended + "-a.b", "out.csv"};
    for (const std::string& name : kept) folder.write(name, "kept");
    kept.insert(".out.csv.tmp-" + ended + "-4-1");
    std::filesystem::create_directory(folder / (".out.csv.tmp-" + ended + "-4-1"));
    folder.write(".out.csv.tmp-" + ended + "-3-12345", "left by a killed run");
    koML::writeFileAtomically(folder / "out.csv", "new");
    EXPECT_EQ(entryNames(folder.path()), kept);
    EXPECT_EQ(tovanTest::readFile(folder / "out.csv"), "new");
}

// A target that exists and is not a regular file is written through: a link stays a link to the
// file it names, a device is written to (and stays a device), a FIFO's reader gets the text.
TEST(AtomicFile, WritesThroughLinksDevicesAndFifos) {
    TempFolder folder;
    const auto real = folder.write("real.csv", "old");
    std::filesystem::create_symlink("real.csv", folder / "link.csv");
    koML::writeFileAtomically(folder / "link.csv", "through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.csv"));
    EXPECT_EQ(tovanTest::readFile(real), "through the link");

    std::filesystem::create_symlink("/dev/null", folder / "null");
    koML::writeFileAtomically(folder / "null", "discarded");
    EXPECT_TRUE(std::filesystem::is_character_file(folder / "null"));

    const auto fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = tovanTest::readFile(fifo); });
    koML::writeFileAtomically(fifo, "to the reader");
    reader.join();
    EXPECT_EQ(received, "to the reader");
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(entryNames(folder.path()), (std::set<std::string>{"fifo", "link.csv", "null", "real.csv"}));

    // A folder is refused before anything is written, also through a link.
    std::filesystem::create_directory(folder / "folder");
    std::filesystem::create_directory_symlink("folder", folder / "folder-link");
    for (const char* name : {"folder", "folder-link"})
        EXPECT_EXIT_MESSAGE(koML::writeFileAtomically(folder / name, "x"),
                            "Could not create/open file: " + (folder / name).string() + ", errno:21");
    EXPECT_EQ(entryNames(folder.path()), (std::set<std::string>{"fifo", "folder", "folder-link", "link.csv", "null", "real.csv"}));
}

// A file the program names itself is replaced whole, never written through: a link is replaced by
// the file (the file it led to stays as it was), and so is a FIFO.
TEST(AtomicFile, ReplacingNeverFollowsALink) {
    TempFolder folder;
    const auto real = folder.write("real.csv", "old");
    std::filesystem::create_symlink("real.csv", folder / "link.csv");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const char* name : {"link.csv", "fifo"}) {
        koML::AtomicFile file(folder / name, koML::tOutputFolder::existing, koML::tExistingTarget::replace);
        file.write("new");
        file.commit();
        EXPECT_EQ(std::filesystem::symlink_status(folder / name).type(), std::filesystem::file_type::regular) << name;
        EXPECT_EQ(tovanTest::readFile(folder / name), "new");
    }
    EXPECT_EQ(tovanTest::readFile(real), "old");
}

TEST(CreateDirectories, CreatesMissingAncestorsOnly) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "a");
    koML::createDirectories(folder / "a/b/c");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
    koML::createDirectories(folder / "a/b/c");
    koML::createDirectories("");
    const auto file = folder.write("f", "x");
    koML::createDirectories(file); // an existing file is left alone
    EXPECT_EQ(tovanTest::readFile(file), "x");
}

} // namespace

namespace {

TEST(JsonMembers, CheckedAccessNamesFileAndMember) {
    rapidjson::Document document;
    document.Parse(R"({"name": "n", "count": 3, "list": [1, "two"], "flag": true, "ratio": 0.5, "neg": -2})");
    const std::string file = "settings.json";
    EXPECT_EQ(koML::json::stringMember(document, "name", file), "n");
    EXPECT_EQ(koML::json::uint64Member(document, "count", file), 3u);
    EXPECT_EQ(koML::json::int64Member(document, "neg", file), -2);
    EXPECT_EQ(koML::json::numberMember(document, "count", file), 3.0);
    EXPECT_TRUE(koML::json::boolMember(document, "flag", file));
    EXPECT_EQ(koML::json::arrayMember(document, "list", file).Size(), 2u);
    EXPECT_EQ(koML::json::findMember(document, "absent"), nullptr);
    EXPECT_EXIT_MESSAGE(koML::json::stringMember(document, "count", file),
                        "settings.json: member \"count\" is missing or not a string.");
    EXPECT_EXIT_MESSAGE(koML::json::uint64Member(document, "neg", file),
                        "settings.json: member \"neg\" is missing or not an unsigned integer.");
    EXPECT_EXIT_MESSAGE(koML::json::objectMember(document, "absent", file),
                        "settings.json: member \"absent\" is missing or not an object.");
    EXPECT_EXIT_MESSAGE(koML::json::member(document, "absent", file), "settings.json: member \"absent\" is missing.");
    EXPECT_EXIT_MESSAGE(koML::json::asString(document["list"][0], "list[0]", file),
                        "settings.json: member \"list[0]\" is missing or not a string.");
    // A failed RapidJSON assertion ends the program with a message instead of aborting.
    EXPECT_EQ(tovanTest::runCatchingExit([&] { (void)document["name"].GetInt(); }).status, 1);
}

} // namespace
