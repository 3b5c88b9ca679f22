#include "prep/PathRules.h"

#include <map>
#include <system_error>

#include "core/Terminal.h"

namespace fs = std::filesystem;

namespace koPrep {

fs::path headerCopyPath(const fs::path& dataFile) {
    std::string name = dataFile.stem().string() + "-w-header.csv";
    if (!dataFile.has_parent_path())
        return fs::path(name);
    return fs::path(dataFile.parent_path().string() + "/" + name);
}

fs::path cleanCopyPath(const fs::path& file) {
    std::string name = "clean-" + file.filename().string();
    std::string parent = file.parent_path().string();
    if (parent.empty() || parent.back() == '/' || name.front() == '/')
        return fs::path(parent + name);
    return fs::path(parent + "/" + name);
}

namespace {

fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        result = fs::absolute(path, error).lexically_normal();
    return result;
}

} // namespace

void refuseOverwrites(const std::vector<fs::path>& inputs, const std::vector<fs::path>& outputs) {
    std::map<fs::path, const fs::path*> inputSet;
    for (const fs::path& input : inputs)
        inputSet.emplace(resolved(input), &input);
    std::map<fs::path, const fs::path*> outputSet;
    for (const fs::path& output : outputs) {
        fs::path key = resolved(output);
        if (inputSet.count(key) != 0)
            koTerminal::exitProgram("Refusing to overwrite the input file: " +
                                    koTerminal::escapeControl(output.string()));
        if (!outputSet.emplace(key, &output).second)
            koTerminal::exitProgram("Two outputs of this run would be written to the same file: " +
                                    koTerminal::escapeControl(output.string()));
    }
}

std::string folderText(const fs::path& folder) {
    return folder.empty() ? std::string("the current directory") : folder.string();
}

} // namespace koPrep

fs::path relativePathTo(const fs::path& target, const fs::path& base) {
    const fs::path absoluteTarget = koPrep::resolved(target);
    const fs::path absoluteBase = koPrep::resolved(base);
    if (absoluteTarget.root_path() != absoluteBase.root_path())
        return absoluteTarget;

    auto t = absoluteTarget.begin();
    auto b = absoluteBase.begin();
    while (t != absoluteTarget.end() && b != absoluteBase.end() && *t == *b) {
        ++t;
        ++b;
    }
    fs::path result;
    if (b != absoluteBase.end()) {
        // The base's last component is its file name: the result starts at its folder.
        for (++b; b != absoluteBase.end(); ++b)
            result /= "..";
    }
    for (; t != absoluteTarget.end(); ++t)
        result /= *t;
    return result;
}
